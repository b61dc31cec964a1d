// The phone station page: a phone on a desk sending for eight seconds, with its waveform and
// spectrum, on a running server; and, narrower, a server whose ports were all taken and no
// phone yet.

#include <QSize>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

#include "gallery_registry.h"
#include "ui/local_station/local_station_page.h"
#include "views/sample_station_server.h"

namespace varnek::gallery {
namespace {

// The page with the server it shows, which it must not outlive.
class PageHost : public QWidget {
public:
    PageHost(const GalleryContext& context, LocalStationSnapshot snapshot,
             SampleStationServer::State state)
        : m_server(std::move(snapshot), std::move(state)) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(
            new LocalStationPage(m_server, context.clock, {.enabled = true}, {}, this));
    }

private:
    SampleStationServer m_server;
};

const GalleryRegistration kLive{
    QStringLiteral("local_station_page"), QSize(920, 1'310), [](const GalleryContext& context) {
        return std::make_unique<PageHost>(
            context, swayingPhone(kGalleryInstantMs - 800),
            SampleStationServer::State{
                .running = true,
                .clients = 1,
                .url = QStringLiteral("https://192.168.1.20:8787/s/k3d9e1a0b2c4")});
    }};

const GalleryRegistration kWaiting{
    QStringLiteral("local_station_page_waiting"), QSize(560, 1'460),
    [](const GalleryContext& context) {
        return std::make_unique<PageHost>(
            context, LocalStationSnapshot{},
            SampleStationServer::State{.error = QStringLiteral("端口 8787–8796 均被占用")});
    }};

}  // namespace
}  // namespace varnek::gallery
