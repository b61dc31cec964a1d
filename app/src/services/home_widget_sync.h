#pragma once

#include <QWidget>

#include <memory>

namespace varnek {

// The wrapper that keeps the home-screen summary in step with the application. It has no
// summary to send yet, so it only shows its child.
class HomeWidgetSync : public QWidget {
    Q_OBJECT
public:
    explicit HomeWidgetSync(std::unique_ptr<QWidget> child, QWidget* parent = nullptr);
};

}  // namespace varnek
