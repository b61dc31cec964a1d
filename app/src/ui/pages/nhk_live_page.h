#pragma once

#include <QWidget>

namespace varnek {

// The live video page of the home screen's main area: its title and, until the player is
// in this build, a note that says so.
class NhkLivePage : public QWidget {
    Q_OBJECT
public:
    explicit NhkLivePage(QWidget* parent = nullptr);
};

}  // namespace varnek
