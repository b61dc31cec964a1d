#pragma once

#include <QAbstractButton>

#include <functional>

namespace varnek {

// The small round close button of the map cards: the card collapses (its
// setting goes off) when pressed. Its tooltip says so in the interface language.
class CollapseButton : public QAbstractButton {
    Q_OBJECT
public:
    CollapseButton(int diameter, double iconSize, std::function<void()> action,
                   QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void applyTexts();

    double m_iconSize;
};

}  // namespace varnek
