#pragma once

#include <QWidget>

namespace varnek {

// The main window: the innermost view of the root view's gate chain. Its panels, map and
// services are not here yet; it shows the page background and, once shown, starts the
// server-time synchronisation without waiting for it.
class HomeScreen : public QWidget {
    Q_OBJECT
public:
    explicit HomeScreen(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_started = false;
};

}  // namespace varnek
