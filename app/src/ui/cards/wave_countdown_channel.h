#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <chrono>

class QLabel;

namespace varnek {

namespace card_parts {
class ProgressTrack;
class Swatch;
}  // namespace card_parts

// One wave's column of the arrival countdown: its name and arrival clock, the
// seconds still to wait (or the arrived word) and how much of the way it has come.
class WaveCountdownChannel : public QWidget {
    Q_OBJECT
public:
    struct Shown {
        QString label;
        QString clock;
        std::chrono::microseconds remaining{};
        double travelS = 0.0;
        QString arrivedWord;
        QString secondsUnit;
        QColor mutedColor;
        QColor trackColor;
    };

    WaveCountdownChannel(QColor columnColor, const QString& objectPrefix,
                         QWidget* parent = nullptr);

    void display(const Shown& shown);

private:
    QColor m_columnColor;
    card_parts::Swatch* m_bar;
    QLabel* m_label;
    QLabel* m_clock;
    QLabel* m_number;
    QLabel* m_unit;
    card_parts::ProgressTrack* m_progress;
};

}  // namespace varnek
