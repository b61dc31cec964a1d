/*
 * Draws NOAA tsunami messages as coloured coast lines, with circles for forecast sites and for the
 * position of the message itself. buildLayers filters the messages, noaaLineDraws resolves their
 * zone codes and country names against the geometry and leaves one draw per coast, and the level
 * then decides colour and width. The geometry arrives later than the view: the constructor starts
 * its load, and the changed signal brings another rebuild. Until then m_awaitingGeometry holds
 * isReady at false, but only while there are messages to draw.
 */
#include "map/layers/bulletins/noaa_tsunami_layers.h"

#include <QHash>

#include <algorithm>

#include "hazard/tsunami_palette.h"
#include "map/geodata_providers.h"
#include "map/kit/layers/circle_layer.h"
#include "map/kit/layers/polyline_layer.h"
#include "map/layers/bulletins/noaa_tsunami_geo.h"
#include "state/settings_provider.h"
#include "state/sources/bulletin_providers.h"

namespace varnek {

namespace noaa_tsunami_layers {
namespace {

constexpr double kSiteRadius = 4.0;
constexpr double kSiteOpacity = 0.85;
constexpr double kSiteBorderOpacity = 0.87;
constexpr double kEpicentreRadius = 7.0;
constexpr double kEpicentreBorderWidth = 2.5;

// The cancelled flag and the level are tested separately; either can rule a message out.
bool isDrawnMessage(const NoaaTsunamiMessage& message) {
    return !message.cancelled && isAlert(message.level);
}

// The kept draws in order of their first offer.
class NoaaDrawOffers {
public:
    // Keeps one draw per key. A higher level wins whatever its age, and a later issue wins only at
    // the same level: after an advisory from 10:00, a warning from 09:00 replaces it, and then a
    // warning from 09:30 replaces that one. On a full tie the first offer stays.
    void offer(NoaaLineDraw draw) {
        const auto found = m_index.constFind(draw.key);
        if (found == m_index.constEnd()) {
            m_index.insert(draw.key, m_draws.size());
            m_draws.append(std::move(draw));
            return;
        }
        NoaaLineDraw& kept = m_draws[*found];
        const int offered = drawPriority(draw.level);
        const int current = drawPriority(kept.level);
        if (offered > current || (offered == current && draw.issuedAt > kept.issuedAt)) {
            kept = std::move(draw);
        }
    }
    // Moves the list out while the index keeps its old positions, so nothing may be offered after
    // this call.
    QList<NoaaLineDraw> take() { return std::move(m_draws); }

private:
    QHash<QString, qsizetype> m_index;
    QList<NoaaLineDraw> m_draws;
};

}  // namespace

// Decides both which level wins a coast and the order of the draws. The switch has no default, so
// a compiler can point out a level added later; the return after it covers values outside the
// enum.
int drawPriority(NoaaLevel level) {
    switch (level) {
        case NoaaLevel::warning:
            return 5;
        case NoaaLevel::threat:
            return 4;
        case NoaaLevel::advisory:
            return 3;
        case NoaaLevel::watch:
            return 2;
        case NoaaLevel::information:
            return 1;
        case NoaaLevel::cancelled:
            return 0;
    }
    return 0;
}

// Coarser than drawPriority: warning and threat share one colour rank here, although a warning
// still wins the coast over a threat.
int paletteRank(NoaaLevel level) {
    switch (level) {
        case NoaaLevel::warning:
        case NoaaLevel::threat:
            return 3;
        case NoaaLevel::advisory:
            return 2;
        case NoaaLevel::watch:
            return 1;
        case NoaaLevel::information:
        case NoaaLevel::cancelled:
            return 0;
    }
    return 0;
}

double lineWidth(NoaaLevel level) {
    return level == NoaaLevel::warning || level == NoaaLevel::threat ? 9.0 : 5.0;
}

QList<NoaaLineDraw> noaaLineDraws(const QList<NoaaTsunamiMessage>& messages,
                                  const NoaaTsunamiGeo& geo) {
    NoaaDrawOffers offers;
    for (const NoaaTsunamiMessage& message : messages) {
        if (!isDrawnMessage(message)) {
            continue;
        }
        for (const NoaaSegment& segment : message.segments) {
            // Segments carry a level of their own, so a message that is drawn can still hold
            // segments that are not.
            if (!isAlert(segment.level)) {
                continue;
            }
            for (const QString& code : segment.zones) {
                const auto zone = geo.zones().constFind(code);
                // A code the geometry does not know is passed over, as is every code before the
                // load.
                if (zone != geo.zones().constEnd()) {
                    offers.offer({code, segment.level, zone->lines, message.issuedAt});
                }
            }
        }
        // Country names are used for messages of the threat level only; for the others the zones
        // above are all there is.
        if (message.level != NoaaLevel::threat) {
            continue;
        }
        for (const QString& name : message.countries) {
            const std::optional<NoaaCountryGeo> country = geo.countryFor(name);
            if (!country) {
                continue;
            }
            // Two spellings of one country are one coast.
            const QString id = !country->code.isEmpty()      ? country->code
                               : !country->aliases.isEmpty() ? country->aliases.front()
                                                             : QString();
            // The prefix keeps a country from sharing a key with a zone that has the same code.
            // countryFor matches through an alias, so a country without a code has at least one to
            // be named by, as in "country:CHILE".
            offers.offer({QStringLiteral("country:") + id, NoaaLevel::threat, country->lines,
                          message.issuedAt});
        }
    }
    QList<NoaaLineDraw> draws = offers.take();
    // Ascending, so the strongest level ends up last in the list. Equal levels keep the order in
    // which their coasts were first offered.
    std::stable_sort(draws.begin(), draws.end(), [](const NoaaLineDraw& a, const NoaaLineDraw& b) {
        return drawPriority(a.level) < drawPriority(b.level);
    });
    return draws;
}

}  // namespace noaa_tsunami_layers

// The geometry is held by reference, so a holder passed in has to outlive the view; without one
// the provider's is used.
NoaaTsunamiLayers::NoaaTsunamiLayers(const MapLayerContext& context, NoaaTsunamiGeo* geo)
    : MapLayerView(context, MapSlot::NoaaTsunami),
      m_geo(geo != nullptr ? *geo : context.scope.read(noaaTsunamiGeoProvider).get()) {
    ProviderScope& scope = context.scope;
    scope.listenSelect(
        settingsProvider, this,
        [](const Settings& settings) {
            return std::pair(settings.showTsunamiArea, settings.showNoaaTsunami);
        },
        [this](const auto&) { rebuild(); });
    scope.listen(noaaTsunamiProvider, this, [this](const auto&) { rebuild(); });
    // Connected before the load is requested, so that its only changed signal cannot be missed.
    connect(&m_geo, &NoaaTsunamiGeo::changed, this, [this] { rebuild(); });
    if (!m_geo.loaded()) {
        m_geo.ensureLoaded();
    }
    rebuild();
}

NoaaTsunamiLayers::~NoaaTsunamiLayers() = default;

bool NoaaTsunamiLayers::isReady() const {
    return !m_awaitingGeometry;
}

void NoaaTsunamiLayers::buildLayers() {
    ProviderScope& scope = context().scope;
    const std::shared_ptr<const Settings> settings = scope.watch(settingsProvider);
    const std::shared_ptr<const QList<NoaaTsunamiMessage>> all = scope.watch(noaaTsunamiProvider);
    QList<NoaaTsunamiMessage> messages;
    // Both switches have to be on. Otherwise the list stays empty, which also ends any waiting for
    // geometry and publishes an empty slot below.
    if (settings->showTsunamiArea && settings->showNoaaTsunami) {
        std::copy_if(all->cbegin(), all->cend(), std::back_inserter(messages),
                     noaa_tsunami_layers::isDrawnMessage);
    }
    // Without alerts the drawing needs no coasts, so it does not wait for them.
    const bool awaiting = !messages.isEmpty() && !m_geo.loaded();
    // The flag changes before the signal, so a listener that asks isReady gets the new answer.
    // Rebuilds that leave the state as it was stay silent.
    if (awaiting != m_awaitingGeometry) {
        m_awaitingGeometry = awaiting;
        Q_EMIT readyChanged();
    }
    MapLayerList layers;
    if (messages.isEmpty()) {
        publish(std::move(layers));
        return;
    }
    QList<MapPolyline> lines;
    // Only the coast lines depend on the geometry. The circles below use coordinates from the
    // messages and are drawn before the load is done.
    if (m_geo.loaded()) {
        for (const NoaaLineDraw& draw : noaa_tsunami_layers::noaaLineDraws(messages, m_geo)) {
            const QColor color =
                tsunami_palette::tsunamiAccentForRank(noaa_tsunami_layers::paletteRank(draw.level));
            for (const QList<LatLng>& line : draw.lines) {
                // A single point makes no line. The draw's key goes along as the last value, so
                // all lines of one coast share it.
                if (line.size() >= 2) {
                    lines.append({line, color, noaa_tsunami_layers::lineWidth(draw.level),
                                  Qt::RoundCap, Qt::RoundJoin, draw.key});
                }
            }
        }
    }
    QList<MapCircle> markers;
    for (const NoaaTsunamiMessage& message : messages) {
        const QColor accent =
            tsunami_palette::tsunamiAccentForRank(noaa_tsunami_layers::paletteRank(message.level));
        QColor siteFill = accent;
        siteFill.setAlphaF(noaa_tsunami_layers::kSiteOpacity);
        QColor siteBorder = Qt::black;
        siteBorder.setAlphaF(noaa_tsunami_layers::kSiteBorderOpacity);
        for (const NoaaSite& site : message.forecastSites) {
            // A site needs both coordinates; one that lacks either is left out without affecting
            // the others.
            if (site.lat && site.lon) {
                markers.append({{*site.lat, *site.lon},
                                noaa_tsunami_layers::kSiteRadius,
                                siteFill,
                                siteBorder,
                                1.0,
                                site.name});
            }
        }
        // Drawn as an open ring: the fill is transparent and only the border takes the colour of
        // the message's level.
        if (message.lat && message.lon) {
            markers.append({{*message.lat, *message.lon},
                            noaa_tsunami_layers::kEpicentreRadius,
                            Qt::transparent,
                            accent,
                            noaa_tsunami_layers::kEpicentreBorderWidth,
                            message.location});
        }
    }
    // Lines go into the list before the circles, and a kind without content adds no layer.
    if (!lines.isEmpty()) {
        layers.append(std::make_shared<PolylineLayer>(std::move(lines)));
    }
    if (!markers.isEmpty()) {
        layers.append(std::make_shared<CircleLayer>(std::move(markers)));
    }
    publish(std::move(layers));
}

}  // namespace varnek
