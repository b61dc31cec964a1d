// The phone station's map card: live with a reading of intensity 4.6 (class 5-)
// and a close button, and compact while no sample has arrived yet.

#include <QHBoxLayout>
#include <QSize>
#include <QWidget>

#include <memory>

#include "core/clock.h"
#include "gallery_registry.h"
#include "services/local_station/local_station_server.h"
#include "ui/local_station/local_station_map_card.h"

namespace varnek::gallery {
namespace {

// A server that holds one snapshot and never starts.
class SampleStationServer final : public LocalStationServer {
public:
    SampleStationServer(LocalStationSnapshot snapshot, QString url)
        : m_snapshot(std::move(snapshot)), m_url(std::move(url)) {}
    QCoro::Task<void> start() override { co_return; }
    void stop() override {}
    bool running() const override { return !m_url.isEmpty(); }
    std::optional<QString> error() const override { return std::nullopt; }
    int clients() const override { return running() ? 1 : 0; }
    LocalStationSnapshot snapshot() const override { return m_snapshot; }
    QString url() const override { return m_url; }

private:
    LocalStationSnapshot m_snapshot;
    QString m_url;
};

class LocalCardHost : public QWidget {
public:
    explicit LocalCardHost(const GalleryContext& context)
        : m_live({.name = QStringLiteral("iPhone 15 Pro"),
                  .intensity = 4.57,
                  .pga = 81.26,
                  .maxPga = 120.456,
                  .lastPacketAt = kGalleryInstantMs - 300,
                  .sampleCount = 4'200},
                 QStringLiteral("https://192.168.1.20:8787/k3d9")),
          m_waiting({}, {}) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(12, 12, 12, 12);
        layout->setSpacing(12);
        layout->addWidget(new LocalStationMapCard(
                              m_live, context.clock, [] {}, false, [] {}, this),
                          0, Qt::AlignTop);
        layout->addWidget(new LocalStationMapCard(
                              m_waiting, context.clock, [] {}, true, {}, this),
                          0, Qt::AlignTop);
    }

private:
    SampleStationServer m_live;
    SampleStationServer m_waiting;
};

const GalleryRegistration kRegistration{
    QStringLiteral("local_station_card"), QSize(0, 0),
    [](const GalleryContext& context) { return std::make_unique<LocalCardHost>(context); }};

}  // namespace
}  // namespace varnek::gallery
