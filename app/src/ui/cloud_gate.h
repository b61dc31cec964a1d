#pragma once

#include <QWidget>

#include <memory>

namespace varnek {

// The sign-in and client-policy gate in front of the main window. Without the makers'
// service there is no session to wait for, so it shows its child.
class CloudGate : public QWidget {
    Q_OBJECT
public:
    explicit CloudGate(std::unique_ptr<QWidget> child, QWidget* parent = nullptr);
};

}  // namespace varnek
