/*
 * Colours coast segments by the tsunami bulletins in force and makes them blink. Bulletins become
 * a style per segment key, styles become polylines, and these sit in one layer that reads a
 * visibility flag shared with TsunamiLayers. A timer flips that flag and asks for a repaint, so
 * blinking neither restyles the coast nor publishes a new layer. The layer is remade only when the
 * styles or the coast geometry change.
 */
#include "map/layers/tsunami/tsunami_layers.h"

#include <array>

#include "clock/clock.h"
#include "config/settings.h"
#include "hazard/tsunami_gate.h"
#include "map/kit/layers/polyline_layer.h"
#include "map/map_style.h"
#include "map/static_layers.h"
#include "models/tsunami_series.h"
#include "state/settings_provider.h"
#include "state/sources/tsunami_alerts_provider.h"

namespace varnek {

namespace {

// The coast lines in the visible phase of the blink, nothing in the hidden one; a tap finds
// a coast in either phase.
class BlinkingCoast final : public MapLayer {
public:
    // Holds the flag read-only; TsunamiLayers writes it through its own pointer, and the next
    // paint sees the new phase.
    BlinkingCoast(std::shared_ptr<PolylineLayer> lines, std::shared_ptr<const bool> visible)
        : MapLayer(MapLayerCaching::Live),
          m_lines(std::move(lines)),
          m_visible(std::move(visible)) {}

    void paint(QPainter& painter, const MapCamera& camera) const override {
        if (*m_visible) {
            m_lines->paint(painter, camera);
        }
    }
    QList<QVariant> hitTest(const MapCamera& camera, const QPointF& screen) const override {
        return m_lines->hitTest(camera, screen);
    }
    bool handlePointer(const MapPointerEvent& event, const MapCamera& camera) override {
        return m_lines->handlePointer(event, camera);
    }
    bool isAnchoredToMap() const override { return true; }

private:
    std::shared_ptr<PolylineLayer> m_lines;
    std::shared_ptr<const bool> m_visible;
};

}  // namespace

namespace tsunami_layers {
namespace {

using SegmentStyles = QHash<QString, TsunamiSegmentStyle>;

// A present style stays unless the offered one is of higher priority, or of
// the same priority and issued later.
void offerSegmentStyle(SegmentStyles& styles, const QString& key,
                       const TsunamiSegmentStyle& offered) {
    // Orders the offers so that list order matters only for ties: with equal priority and equal
    // issue time the first style stays. A present priority 3 withstands a 2, gives way to a 4, and
    // gives way to another 3 only if that was issued later.
    const auto present = styles.constFind(key);
    if (present != styles.constEnd() &&
        (present->priority > offered.priority ||
         (present->priority == offered.priority && !(present->issueTime < offered.issueTime)))) {
        return;
    }
    styles.insert(key, offered);
}

// Decides both which setting applies to a bulletin and which coast it colours; a source that
// matches neither name is handled as a Chinese one.
bool isJmaLikeSource(const QString& source) {
    return source.contains(u"JMA") || source.contains(u"P2PQuake");
}

// Each region text carries its own grade and area, so one bulletin can give its areas different
// colours. The area must equal the segment's name exactly, and all segments of that name are
// styled.
void styleJapaneseAreas(SegmentStyles& styles, const TsunamiAlert& alert,
                        const QList<TsunamiSegment>& japanSegments) {
    for (const QString& region : alert.regions) {
        const QString grade = tsunami_gate::mappableTsunamiGradeOf(region);
        const auto color = MapStyle::tsunamiGradeColors().constFind(grade);
        if (grade.isEmpty() || color == MapStyle::tsunamiGradeColors().constEnd()) {
            continue;
        }
        const QString area = tsunami_gate::tsunamiAreaOf(region);
        const TsunamiSegmentStyle style{*color, tsunamiWarningPriority(grade), alert.issueTime};
        for (const TsunamiSegment& segment : japanSegments) {
            if (segment.name == area) {
                offerSegmentStyle(styles, segment.key(), style);
            }
        }
    }
}

// Here the grade belongs to the whole bulletin, so its regions share one style. An unknown level
// still gets the default colour, and the headline is searched too, so that it can supply the
// priority when the level has no keyword.
void styleChineseRegions(SegmentStyles& styles, const TsunamiAlert& alert,
                         const QList<TsunamiSegment>& chinaSegments) {
    const QString level = alert.level.trimmed();
    const TsunamiSegmentStyle style{
        MapStyle::tsunamiLevelColors().value(level, MapStyle::tsunamiDefault()),
        tsunamiWarningPriority(level + u' ' + alert.headline), alert.issueTime};
    for (const QString& region : alert.regions) {
        for (const TsunamiSegment& segment : chinaSegments) {
            // The region is free text that may contain a segment's name. An empty English name
            // must be left out because every string contains the empty string, which would colour
            // that segment for any region.
            if (region.contains(segment.name) ||
                (!segment.enName.isEmpty() && region.contains(segment.enName))) {
                offerSegmentStyle(styles, segment.key(), style);
            }
        }
    }
}

// Segments no current bulletin coloured take the formal grades of the
// bulletin the observation report follows.
void inheritPreviousGrades(SegmentStyles& styles, const TsunamiAlert& previous,
                           const QList<TsunamiSegment>& japanSegments) {
    for (const QString& region : previous.regions) {
        const QString grade = tsunami_gate::formalTsunamiGradeOf(region);
        const auto color = MapStyle::tsunamiGradeColors().constFind(grade);
        if (grade.isEmpty() || color == MapStyle::tsunamiGradeColors().constEnd()) {
            continue;
        }
        const QString area = tsunami_gate::tsunamiAreaOf(region);
        for (const TsunamiSegment& segment : japanSegments) {
            // Inserted directly and not through offerSegmentStyle: an inherited grade fills a gap
            // but must not replace a current style, even one of lower priority. Among inherited
            // grades the first one found stays.
            if (segment.name == area && !styles.contains(segment.key())) {
                styles.insert(segment.key(),
                              {*color, tsunamiWarningPriority(grade), previous.issueTime});
            }
        }
    }
}

// Priorities 0 to 2 share the thinnest line, so a bulletin without a known keyword is still drawn.
double coastStrokeWidth(int priority) {
    return priority >= 4 ? 13.0 : priority == 3 ? 9.0 : 5.0;
}

void appendStyledLines(QList<MapPolyline>& lines, const QList<TsunamiSegment>& segments,
                       const QHash<QString, TsunamiSegmentStyle>& styles) {
    for (const TsunamiSegment& segment : segments) {
        const auto style = styles.constFind(segment.key());
        if (style == styles.constEnd()) {
            continue;
        }
        // A segment may consist of several separate lines, which share its style and name; a line
        // needs two points to be drawn.
        for (const QList<LatLng>& points : segment.lines) {
            if (points.size() < 2) {
                continue;
            }
            lines.append({points, style->color, coastStrokeWidth(style->priority), Qt::RoundCap,
                          Qt::RoundJoin, segment.name});
        }
    }
}

}  // namespace

// The first match wins, so the rules must run from high to low: 大津波警報 also contains 津波警報, and
// MajorWarning contains Warning, and both would drop from 4 to 3 if the second rule came first.
// The search is case-sensitive, and text without a keyword gives 0.
int tsunamiWarningPriority(const QString& text) {
    struct Rule {
        int priority;
        std::array<const char16_t*, 3> keywords;
    };
    static constexpr std::array<Rule, 4> kRules{{
        {4, {u"大津波", u"MajorWarning", u"红色"}},
        {3, {u"津波警報", u"Warning", u"橙色"}},
        {2, {u"注意", u"Watch", u"黄色"}},
        {1, {u"予報", u"Forecast", u"蓝色"}},
    }};
    for (const Rule& rule : kRules) {
        for (const char16_t* keyword : rule.keywords) {
            if (text.contains(QStringView(keyword))) {
                return rule.priority;
            }
        }
    }
    return 0;
}

// Works in two passes over the latest reports. The first applies the grades of the bulletins
// themselves; the second lets observation reports fill what is left, and has to come after it
// because it skips segments that are already styled.
QHash<QString, TsunamiSegmentStyle> tsunamiSegmentStyles(
    const QList<TsunamiAlert>& alerts, const Settings& settings,
    const QList<TsunamiSegment>& chinaSegments, const QList<TsunamiSegment>& japanSegments) {
    const QList<TsunamiAlert> latest = tsunami_series::latestTsunamiReports(alerts);
    SegmentStyles styles;
    for (const TsunamiAlert& alert : latest) {
        if (alert.cancelled) {
            continue;
        }
        const bool jmaLike = isJmaLikeSource(alert.source);
        const bool switchedOn = jmaLike ? settings.showJmaTsunami : settings.showNmefcTsunami;
        // Drills are styled whatever the source switches say.
        if (!alert.drill && !switchedOn) {
            continue;
        }
        if (jmaLike) {
            styleJapaneseAreas(styles, alert, japanSegments);
        } else {
            styleChineseRegions(styles, alert, chinaSegments);
        }
    }
    for (const TsunamiAlert& alert : latest) {
        if (!tsunami_gate::isTsunamiObservationReport(alert) ||
            !(alert.drill || settings.showJmaTsunami)) {
            continue;
        }
        // Searches all the alerts and not just the latest ones, since the graded report that an
        // observation follows may have been superseded.
        if (const TsunamiAlert* previous = tsunami_gate::previousGradedReport(alert, alerts)) {
            inheritPreviousGrades(styles, *previous, japanSegments);
        }
    }
    return styles;
}

QList<MapPolyline> styledCoastLines(const QList<TsunamiSegment>& chinaSegments,
                                    const QList<TsunamiSegment>& japanSegments,
                                    const QHash<QString, TsunamiSegmentStyle>& styles) {
    QList<MapPolyline> lines;
    appendStyledLines(lines, chinaSegments, styles);
    appendStyledLines(lines, japanSegments, styles);
    return lines;
}

}  // namespace tsunami_layers

TsunamiLayers::TsunamiLayers(const MapLayerContext& context)
    : MapLayerView(context, MapSlot::Tsunami), m_geodata(context.geodata) {
    ProviderScope& scope = context.scope;
    scope.listenSelect(
        settingsProvider, this,
        [](const Settings& settings) {
            return std::array{settings.showTsunamiArea, settings.showJmaTsunami,
                              settings.showNmefcTsunami};
        },
        [this](const auto&) { rebuild(); });
    scope.listen(tsunamiAlertsProvider, this, [this](const auto&) { rebuild(); });
    // Emptying m_styles makes the comparison in buildLayers fail, so lines are made from the new
    // geometry even when the styles come out the same.
    connect(&m_geodata, &StaticLayers::changed, this, [this] {
        m_styles.clear();  // the same styles name other lines now
        rebuild();
    });
    rebuild();
}

TsunamiLayers::~TsunamiLayers() = default;

bool TsunamiLayers::isReady() const {
    return m_geodata.loaded();
}

// The timer exists only while the coast blinks, so its presence is the state.
bool TsunamiLayers::isBlinking() const {
    return m_blinkTimer != nullptr;
}

// Compares the new styles with those of the current layer and keeps that layer if they are equal,
// so a bulletin that changes no colour, width or issue time publishes nothing.
void TsunamiLayers::buildLayers() {
    ProviderScope& scope = context().scope;
    const std::shared_ptr<const Settings> settings = scope.watch(settingsProvider);
    const std::shared_ptr<const QList<TsunamiAlert>> alerts = scope.watch(tsunamiAlertsProvider);
    const bool shown =
        settings->showTsunamiArea && (tsunami_gate::hasActiveTsunamiAlert(*alerts) ||
                                      tsunami_gate::hasInheritedTsunamiGrades(*alerts));
    QHash<QString, TsunamiSegmentStyle> styles;
    if (shown) {
        styles = tsunami_layers::tsunamiSegmentStyles(
            *alerts, *settings, m_geodata.chineseSegments(), m_geodata.japaneseSegments());
    }
    // Holding the old layer until the end allows the comparison below, and keeps a new layer from
    // being created at the same address.
    const std::shared_ptr<MapLayer> published = m_lines;
    if (styles.isEmpty()) {
        m_styles.clear();
        m_lines.reset();
    } else if (!m_lines || styles != m_styles) {
        QList<MapPolyline> lines = tsunami_layers::styledCoastLines(
            m_geodata.chineseSegments(), m_geodata.japaneseSegments(), styles);
        // Moved only after styledCoastLines has read the styles.
        m_styles = std::move(styles);
        m_lines =
            lines.isEmpty()
                ? nullptr
                : std::make_shared<BlinkingCoast>(
                      std::make_shared<PolylineLayer>(
                          std::move(lines), PolylineLayerOptions{.caching = MapLayerCaching::Live}),
                      m_visible);
    }
    // Comes after m_lines is set, so that a phase change asks for a repaint of the current layer,
    // or of none when the coast has gone.
    syncBlink(!m_styles.isEmpty());
    if (m_lines != published) {
        publish(m_lines ? MapLayerList{m_lines} : MapLayerList{});
    }
}

// Stopping returns the flag to visible, so that the next coast begins in its visible phase and not
// wherever the last one stopped.
void TsunamiLayers::syncBlink(bool blinking) {
    if (!blinking) {
        m_blinkTimer.reset();
        setPhase(true);
        return;
    }
    // A running timer is left alone: restarting it at each rebuild would stretch the current
    // phase.
    if (m_blinkTimer) {
        return;
    }
    m_blinkTimer = context().clock.createTimer();
    connect(m_blinkTimer.get(), &ClockTimer::timeout, this, [this] { setPhase(!*m_visible); });
    m_blinkTimer->start(tsunami_layers::kBlinkIntervalMs);
}

void TsunamiLayers::setPhase(bool visible) {
    if (*m_visible == visible) {
        return;
    }
    *m_visible = visible;
    // Without a layer the flag still changes, and a layer made later reads it in its first paint.
    if (m_lines) {
        context().scene.requestRepaint(*m_lines);
    }
}

}  // namespace varnek
