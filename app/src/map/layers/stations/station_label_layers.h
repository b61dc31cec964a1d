#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "map/map_layer_view.h"
#include "models/station.h"
#include "theme/text_theme.h"

namespace varnek {

class MapCamera;
class StationLabelPainter;
class StationTextLayout;

// A station that may get a label: its screen point and its distance from the view's centre.
struct StationLabelCandidate {
    Station station;
    QPointF anchor;
    double score = 0.0;
};

// One placed label.
struct StationLabel {
    QPointF anchor;
    QRectF box;
    QString title;
    QString accelText;
    QString intensityText;
    QColor color;  // of the row bullets
    bool compact = false;

    friend bool operator==(const StationLabel&, const StationLabel&) = default;
};

// Names and readings beside the live stations at street zoom: name and
// intensity on one line from zoom 8.5, cards with acceleration and intensity
// rows from 9.5. The strongest stations are labelled first; a label never
// covers another label or any station in view. Recomputed on every change of
// the stations, the settings or the camera; frames only copy text rasters.
class StationLabelLayers final : public MapLayerView {
    Q_OBJECT
public:
    static constexpr double kMinZoom = 8.5;
    static constexpr double kCardZoom = 9.5;
    static constexpr qsizetype kMaxLabels = 32;
    static constexpr double kBoundsMarginDegrees = 0.25;
    static constexpr double kAnchorSpacingPx = 12.0;
    static constexpr double kCompactHeight = 15.0;
    static constexpr double kCardHeight = 46.0;
    static constexpr double kCardTitleHeight = 16.0;
    static constexpr double kEdgeInsetPx = 4.0;
    static constexpr double kAnchorGapPx = 14.0;
    static constexpr qsizetype kMaxCachedLayouts = 512;
    static const QColor kNeutralColor;  // #9AA0A6

    explicit StationLabelLayers(const MapLayerContext& context);
    ~StationLabelLayers() override;

    // The placed labels (at most 32) of the stations under the camera; none
    // below zoom 8.5 or for a view without area.
    static QList<StationLabel> buildLabels(const MapCamera& camera, const QList<Station>& stations);
    // The label of the candidate in the first free box of placements, or none.
    static std::optional<StationLabel> place(const StationLabelCandidate& candidate,
                                             const std::vector<QPointF>& anchors, bool compact,
                                             double viewHeight, const QList<QRectF>& placed,
                                             double viewWidth);
    // Right, left, above and below the anchor, kept 4 px inside the view.
    static std::array<QRectF, 4> placements(const QSizeF& block, const QPointF& anchor,
                                            double viewHeight, double viewWidth);
    static QSizeF measureBlock(const QString& accelText, bool compact, const QString& title,
                               const QString& intensityText);
    // The layout of the text in a style under its kind letter ("t" title, "c"
    // compact name, "v" value, "r" caption); cached by kind and text, emptied
    // before a new entry once it holds more than 512.
    static std::shared_ptr<const StationTextLayout> measure(const QString& text,
                                                            const TextStyle& style, QChar kind);
    static qsizetype cachedLayoutCount();
    // "12.3 gal", "245 gal"; negative counts as 0; none when absent or not finite.
    static std::optional<QString> formatAccel(std::optional<double> pga);
    // One decimal; none when absent or not finite.
    static std::optional<QString> formatShindo(std::optional<double> shindo);
    // The wider caption of the card rows plus 5 px.
    static double captionColumn();

    static const TextStyle& titleStyle();
    static const TextStyle& compactNameStyle();
    static const TextStyle& rowStyle();
    static const TextStyle& valueStyle();

private:
    static bool isFree(const QRectF& box, const QPointF& anchor,
                       const std::vector<QPointF>& anchors, const QList<QRectF>& placed);
    void buildLayers() override;

    std::shared_ptr<const StationLabelPainter> m_shown;
};

}  // namespace varnek
