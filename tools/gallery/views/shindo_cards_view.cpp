// The intensity map cards as the map page shows them: the legend with its close
// button, the ranking of 20 live stations (15 rows) and the maximum-intensity
// card.

#include <QSize>
#include <QVBoxLayout>

#include <array>

#include "gallery_registry.h"
#include "models/station.h"
#include "reactive/provider_scope.h"
#include "state/sources/earthquake_provider.h"
#include "ui/shindo/max_shindo_card.h"
#include "ui/shindo/shindo_legend.h"
#include "ui/shindo/shindo_ranking.h"

namespace varnek::gallery {
namespace {

// Registers three cards for the gallery and feeds two of them from one fixed station table. For
// the ranking and the maximum card, the table rows become Station objects, which go into the
// earthquake provider of a scope owned by the host widget; the card is then built on that scope.
// The legend takes no stations and skips those steps. In all three cases the card is a child of
// the host, and the last step lays it out there and hands the host to the gallery.
struct StationSample {
    const char16_t* id;
    const char16_t* name;
    double shindo;
    double pga;  // negative: the station sends none
};

// Rows run from the highest shindo to the lowest, with a tie at 5.8, one empty name and two rows
// without a PGA. The size is written out: a 21st row won't compile until it is raised, and a
// missing row would leave a zero-filled entry that becomes a station with an empty id.
constexpr std::array<StationSample, 20> kStations{{
    {u"ISK005", u"輪島", 6.6, 1024.0},    {u"ISK006", u"穴水", 6.1, 812.4},
    {u"ISK003", u"珠洲正院", 5.8, 755.0}, {u"ISK004", u"能都", 5.8, -1},
    {u"ISK002", u"志賀富来", 5.4, 498.2}, {u"TYM003", u"氷見", 5.1, 301.7},
    {u"ISK007", u"七尾", 4.9, 266.0},     {u"NIG019", u"上越大手町", 4.6, 210.3},
    {u"TYM005", u"高岡伏木", 4.4, 150.9}, {u"ISK009", u"羽咋", 4.2, 120.0},
    {u"FKI001", u"", 3.8, 88.8},          {u"GIF020", u"飛騨古川", 3.4, 61.2},
    {u"NGN012", u"長野", 3.1, 40.5},      {u"ISK015", u"金沢", 2.9, 35.0},
    {u"TYM010", u"富山", 2.6, 27.4},      {u"NIG028", u"糸魚川", 2.2, 18.1},
    {u"GIF003", u"高山", 1.7, 9.6},       {u"FKI008", u"福井", 1.2, 4.3},
    {u"SIG005", u"長浜", 0.6, 2.0},       {u"AIC001", u"名古屋", 0.2, -1},
}};

QList<Station> sampleStations() {
    QList<Station> stations;
    for (const StationSample& sample : kStations) {
        Station station;
        station.id = QString::fromUtf16(sample.id);
        station.name = QString::fromUtf16(sample.name);
        station.kind = QStringLiteral("knet");
        station.lat = 37.0;
        station.lon = 137.0;
        station.shindo = sample.shindo;
        // A row with -1, such as ISK004, leaves the field at Station's default; a PGA of 0 would
        // still be stored as a value.
        if (sample.pga >= 0) {
            station.pga = sample.pga;
        }
        stations.append(station);
    }
    return stations;
}

// A view over a scope of its own that holds the sample stations.
std::unique_ptr<QWidget> hostWithStations(ProviderScope*& scope) {
    auto host = std::make_unique<QWidget>();
    scope = new ProviderScope(host.get());
    // Filled before the caller builds its card, so the stations are already there when the card is
    // constructed.
    scope->read(earthquakeProvider).setStations(sampleStations());
    return host;
}

// The card alone in a host of its size, as on the map page.
std::unique_ptr<QWidget> placed(std::unique_ptr<QWidget> host, QWidget* card) {
    auto* layout = new QVBoxLayout(host.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(card);
    return host;
}

const GalleryRegistration kLegend{QStringLiteral("shindo_legend"), QSize(0, 0),
                                  [](const GalleryContext&) {
                                      auto host = std::make_unique<QWidget>();
                                      // Made in its own statement because host.get() has to be
                                      // read before the move empties the pointer; as arguments of
                                      // one call their order would not be fixed.
                                      auto* legend = new ShindoLegend([] {}, host.get());
                                      return placed(std::move(host), legend);
                                  }};

const GalleryRegistration kRanking{QStringLiteral("shindo_ranking"), QSize(0, 0),
                                   [](const GalleryContext&) {
                                       ProviderScope* scope = nullptr;
                                       auto host = hostWithStations(scope);
                                       // scope is null until hostWithStations sets it, so that
                                       // call must come before this dereference.
                                       auto* ranking = new ShindoRanking(
                                           *scope, [] {}, host.get());
                                       return placed(std::move(host), ranking);
                                   }};

const GalleryRegistration kMaxShindo{QStringLiteral("max_shindo_card"), QSize(0, 0),
                                     [](const GalleryContext&) {
                                         ProviderScope* scope = nullptr;
                                         auto host = hostWithStations(scope);
                                         auto* card = new MaxShindoCard(*scope, 8, host.get());
                                         return placed(std::move(host), card);
                                     }};

}  // namespace
}  // namespace varnek::gallery
