#pragma once

#include <QList>

#include <memory>
#include <vector>

#include "map/layers/stations/station_label_layers.h"

class QPainter;

namespace varnek {

class StationTextLayout;

// Draws placed station labels in placement order: a faint leader from the
// station to its box, then the card (title and two rows) or the compact line.
// The text layouts are fetched when it is made; painting copies their rasters.
class StationLabelPainter {
public:
    static constexpr double kLeaderGapPx = 4.0;
    static constexpr double kBulletRadius = 2.0;
    static constexpr double kBulletOpacity = 0.9;
    static constexpr double kRowHeight = 15.0;
    static constexpr double kFirstRowTop = 16.0;
    static constexpr double kSecondRowTop = 31.0;
    static constexpr double kCaptionLeft = 9.0;
    static constexpr double kCompactGap = 6.0;

    explicit StationLabelPainter(QList<StationLabel> labels);

    void paint(QPainter& painter) const;
    // Unless the count and every label's box, texts, colour and mode are the same.
    bool shouldRepaint(const StationLabelPainter& previous) const;

    const QList<StationLabel>& labels() const { return m_labels; }

private:
    struct Texts {
        std::shared_ptr<const StationTextLayout> title;
        std::shared_ptr<const StationTextLayout> accel;
        std::shared_ptr<const StationTextLayout> intensity;
    };
    void paintLeader(QPainter& painter, const StationLabel& label) const;
    void paintCard(QPainter& painter, const StationLabel& label, const Texts& texts) const;
    void paintCompact(QPainter& painter, const StationLabel& label, const Texts& texts) const;

    QList<StationLabel> m_labels;
    std::vector<Texts> m_texts;
    std::shared_ptr<const StationTextLayout> m_accelCaption;
    std::shared_ptr<const StationTextLayout> m_intensityCaption;
};

}  // namespace varnek
