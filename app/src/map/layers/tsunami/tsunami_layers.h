#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>

#include "map/kit/layers/map_polyline.h"
#include "map/map_layer_view.h"
#include "models/tsunami_alert.h"

namespace varnek {

class ClockTimer;
class StaticLayers;
struct Settings;
struct TsunamiSegment;

// How one coast segment is coloured, and by which bulletin.
struct TsunamiSegmentStyle {
    QColor color;
    int priority = 0;  // 0..4
    QString issueTime;

    friend bool operator==(const TsunamiSegmentStyle&, const TsunamiSegmentStyle&) = default;
};

namespace tsunami_layers {

inline constexpr qint64 kBlinkIntervalMs = 400;

// 4 for a major warning, 3 a warning, 2 an advisory, 1 a forecast, 0 for
// anything else, by the first keyword (Japanese, English grade or Chinese
// colour) the text contains.
int tsunamiWarningPriority(const QString& text);

// Segment key -> the highest style the current bulletins give it. Japanese
// areas match segment names exactly, Chinese regions by containing the
// segment's name; an observation report only fills segments left unstyled
// with the grades of its previous graded bulletin.
QHash<QString, TsunamiSegmentStyle> tsunamiSegmentStyles(
    const QList<TsunamiAlert>& alerts, const Settings& settings,
    const QList<TsunamiSegment>& chinaSegments, const QList<TsunamiSegment>& japanSegments);

// The lines of the styled segments, China first, each of at least two points:
// the style's colour, 13 px wide for a major warning, 9 for a warning, else
// 5, round caps and joins, the segment name as hit value.
QList<MapPolyline> styledCoastLines(const QList<TsunamiSegment>& chinaSegments,
                                    const QList<TsunamiSegment>& japanSegments,
                                    const QHash<QString, TsunamiSegmentStyle>& styles);

}  // namespace tsunami_layers

// The threatened coasts of China and Japan in the colour of their grade,
// blinking 400 ms on and 400 ms off while anything is coloured. The lines are
// made once per change of the styles into one live layer that stays in the
// stack through both phases and draws nothing in the hidden one: a layer that
// came and went between cached ones would split their tiles into two drawings,
// and every blink would rasterise the whole map again.
class TsunamiLayers final : public MapLayerView {
    Q_OBJECT
public:
    explicit TsunamiLayers(const MapLayerContext& context);
    ~TsunamiLayers() override;

    bool isReady() const override;
    bool isBlinking() const;

private:
    void buildLayers() override;
    void syncBlink(bool blinking);
    void setPhase(bool visible);

    StaticLayers& m_geodata;
    std::unique_ptr<ClockTimer> m_blinkTimer;  // none while not blinking
    // The blink's phase, read by the published layer as it paints.
    std::shared_ptr<bool> m_visible = std::make_shared<bool>(true);
    QHash<QString, TsunamiSegmentStyle> m_styles;
    std::shared_ptr<MapLayer> m_lines;
};

}  // namespace varnek
