#pragma once

#include <QString>
#include <QWidget>

class QCheckBox;

namespace varnek {

// A switch with its title and a muted subtitle. It shows what it is told
// (setOn) and reports only the user's flips (flipped); the switch is named by
// its title for assistive tools.
class DrillSwitchRow : public QWidget {
    Q_OBJECT
public:
    DrillSwitchRow(const QString& title, const QString& subtitle, QWidget* parent = nullptr);

    bool isOn() const;
    void setOn(bool on);
    QCheckBox& box() const { return *m_box; }

Q_SIGNALS:
    void flipped(bool on);

private:
    QCheckBox* m_box;
};

}  // namespace varnek
