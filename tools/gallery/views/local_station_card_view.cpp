// The phone station's map card: live with a reading of intensity 4.6 (class 5-)
// and a close button, and compact while no sample has arrived yet.

#include <QHBoxLayout>
#include <QSize>
#include <QWidget>

#include <memory>

#include "gallery_registry.h"
#include "ui/local_station/local_station_map_card.h"
#include "views/sample_station_server.h"

namespace varnek::gallery {
namespace {

// The readings are set separately and nothing here derives one from another, so keep them
// plausible together: the current 81.26 gal stays below the peak of 120.456, and 4.6 falls in the
// 4.5 to 5.0 band of class 5-.
LocalStationSnapshot shakenPhone() {
    LocalStationSnapshot snapshot;
    snapshot.metadata.name = QStringLiteral("iPhone 15 Pro");
    snapshot.shindo = 4.6;
    snapshot.currentGal = 81.26;
    snapshot.pgaGal = 120.456;
    snapshot.samples = 4'200;
    // A packet 300 ms before the gallery instant, so that it is recent by the clock the card is
    // given.
    snapshot.lastPacketAt = QDateTime::fromMSecsSinceEpoch(kGalleryInstantMs - 300, Qt::UTC);
    return snapshot;
}

class LocalCardHost : public QWidget {
public:
    explicit LocalCardHost(const GalleryContext& context)
        : m_live(shakenPhone(),
                 {.running = true,
                  .clients = 1,
                  .url = QStringLiteral("https://192.168.1.20:8787/s/k3d9e1a0b2c4")}),
          m_waiting({}, {}) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(12, 12, 12, 12);
        layout->setSpacing(12);
        // Top alignment keeps each card at its own height; without it the shorter one would be
        // stretched to the height of the row.
        layout->addWidget(new LocalStationMapCard(
                              m_live, context.clock, [] {}, false, [] {}, this),
                          0, Qt::AlignTop);
        // Unlike the first card, this one gets an empty close callback instead of one that does
        // nothing.
        layout->addWidget(new LocalStationMapCard(
                              m_waiting, context.clock, [] {}, true, {}, this),
                          0, Qt::AlignTop);
    }

private:
    SampleStationServer m_live;
    SampleStationServer m_waiting;
};

const GalleryRegistration kLocalStationCard{
    QStringLiteral("local_station_card"), QSize(0, 0),
    [](const GalleryContext& context) { return std::make_unique<LocalCardHost>(context); }};

}  // namespace
}  // namespace varnek::gallery
