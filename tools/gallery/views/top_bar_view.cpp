// The desktop top bar of the map page just below and at the width from which the subtitle
// shows, with a notification badge and an early-warning chip, before the first event list.

#include <QLabel>
#include <QSize>

#include "gallery_registry.h"
#include "texts/localized_text.h"
#include "ui/top_bar/desktop_top_bar.h"

namespace varnek::gallery {
namespace {

std::unique_ptr<QWidget> topBar(const GalleryContext& context, bool connected) {
    DesktopTopBarInputs inputs;
    inputs.title = LocalizedText{u"地图", u"Map", u"地図", u"지도"}.in(context.language).toString();
    inputs.subtitle =
        LocalizedText{u"地震监测", u"Earthquake monitoring", u"地震監視", u"지진 모니터링"}
            .in(context.language)
            .toString();
    inputs.connected = connected;
    inputs.notificationCount = 128;
    inputs.onNotifications = [] {};
    inputs.onMapTools = [] {};
    inputs.onSettings = [] {};
    inputs.onToggleSidebar = [] {};
    return std::make_unique<DesktopTopBar>(std::move(inputs));
}

const GalleryRegistration kNarrow{
    QStringLiteral("top_bar_699"), QSize(699, DesktopTopBar::kHeight),
    [](const GalleryContext& context) { return topBar(context, false); }};

const GalleryRegistration kWide{
    QStringLiteral("top_bar_700"), QSize(700, DesktopTopBar::kHeight),
    [](const GalleryContext& context) { return topBar(context, true); }};

}  // namespace
}  // namespace varnek::gallery
