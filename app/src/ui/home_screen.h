#pragma once

#include <QWidget>

namespace varnek {

// The main window: the innermost view of the root view's gate chain. Its panels, map and
// services are not here yet; it shows the page background.
class HomeScreen : public QWidget {
    Q_OBJECT
public:
    explicit HomeScreen(QWidget* parent = nullptr);
};

}  // namespace varnek
