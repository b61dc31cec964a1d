/*
 * Puts a street tile layer into the scene and two child widgets over the map, and works out when
 * the retry chip shows. Tile results reach record(), which queues a build(); camera changes,
 * reload() and the chip timer call build() directly. Each build() judges the range in view and,
 * while it has failed, lets a one-shot timer run whose timeout sets m_chipDue. The chip shows only
 * while the failure and that flag both hold, so a recovery or a new range starts the wait again.
 */
#include "map/layers/basemap/street_basemap.h"

#include <QEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "clock/clock.h"
#include "map/kit/render/map_scene.h"
#include "map/kit/widget/map_controller.h"
#include "map/tiles/tile_client.h"
#include "map/tiles/upstream_image.h"

namespace varnek {

namespace {

constexpr int kChipBottomGap = 32;

QString attributionText(const TileHosts& hosts) {
    return QStringLiteral("Street map © %1").arg(hosts.street);
}

}  // namespace

StreetBasemap::StreetBasemap(MapScene& scene, MapController& controller, Clock& clock,
                             TileClient& client, double maxZoom, double minZoom, QWidget& map,
                             QObject* parent)
    : QObject(parent),
      m_scene(scene),
      m_controller(controller),
      m_maxZoom(maxZoom),
      m_minZoom(minZoom),
      m_map(&map),
      m_chipTimer(clock.createTimer()) {
    m_chipTimer->setSingleShot(true);
    connect(m_chipTimer.get(), &ClockTimer::timeout, this, [this] {
        m_chipDue = true;
        build();
    });
    // The options hold the address of m_reset, and the callbacks reach m_status through record().
    // Both members are declared before m_layer, so they outlive it on destruction.
    m_layer = std::make_unique<TileLayer>(
        scene, controller,
        TileLayerOptions{
            .provider = std::make_shared<UpstreamTileProvider>(
                client, QString::fromLatin1(tile_sources::kStreetSource)),
            .minZoom = minZoom,
            .maxZoom = maxZoom,
            .minNativeZoom = std::max(static_cast<int>(std::round(minZoom)), kLowestNativeZoom),
            .maxNativeZoom = std::min(static_cast<int>(std::round(maxZoom)), kHighestNativeZoom),
            .reset = &m_reset,
            .onTileError = [this](const std::shared_ptr<TileLayerTile>& tile,
                                  const QString&) { record(tile); },
            .tileBuilt = [this](const std::shared_ptr<TileLayerTile>& tile) { record(tile); },
        });
    m_scene.setLayers(MapSlot::StreetBasemap, {m_layer->drawing()});

    m_attribution = new QLabel(attributionText(client.hosts()), &map);
    m_attribution->setObjectName(QStringLiteral("streetBasemapAttribution"));
    m_attribution->setStyleSheet(QStringLiteral(
        "QLabel { color: rgba(255, 255, 255, 179); background: #19232C; font-size: 10px; "
        "padding: 2px 4px; }"));
    m_chip = new QPushButton(&map);
    m_chip->setObjectName(QStringLiteral("streetBasemapChip"));
    m_chip->setCursor(Qt::PointingHandCursor);
    m_chip->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; background: #19232C; border: 1px solid #3A4A5A; "
        "border-radius: 16px; padding: 6px 14px; }"));
    connect(m_chip, &QPushButton::clicked, this, [this] { reload(); });
    // Children added to a map already on screen show only when told to.
    m_attribution->show();
    map.installEventFilter(this);
    // The layer updates its tiles on a camera change before the view is judged.
    connect(&controller, &MapController::cameraChanged, this, [this] { build(); });
    // cameraChanged tells only of later moves, so the view already there is judged here; this also
    // places the labels for the first time.
    build();
}

// The slot is emptied while m_layer still exists. If the map went first, it took its children
// along and both QPointers are null, which delete accepts.
StreetBasemap::~StreetBasemap() {
    m_scene.setLayers(MapSlot::StreetBasemap, {});
    delete m_attribution;
    delete m_chip;
}

// isHidden() reads the chip's own state; isVisible() would also be false while the map itself is
// off screen.
bool StreetBasemap::chipShown() const {
    return !m_chip->isHidden();
}

QString StreetBasemap::chipText(const QLocale& locale) {
    switch (locale.language()) {
        case QLocale::Chinese:
            return QStringLiteral("当前区域的底图暂不可用，点按重试");
        case QLocale::Japanese:
            return QStringLiteral("背景地図を表示できません。タップして再試行");
        case QLocale::Korean:
            return QStringLiteral("배경 지도를 불러올 수 없습니다. 탭하여 재시도");
        default:
            return QStringLiteral("Basemap unavailable here. Tap to retry.");
    }
}

// Failures must be forgotten before build(), or the view would still be judged failed and the wait
// would start at once. Loaded records stay.
void StreetBasemap::reload() {
    m_status.forgetFailures();
    clearStatus();
    m_reset.send();
    build();
}

bool StreetBasemap::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_map &&
        (event->type() == QEvent::Resize || event->type() == QEvent::LocaleChange)) {
        place();
    }
    return QObject::eventFilter(watched, event);
}

void StreetBasemap::build() {
    const MapCamera& camera = m_controller.camera();
    // The same bounds as the layer's native zooms, so the tiles judged are the ones it loads:
    // limits of 0.4 and 17.6 round to 0 and 18 and become 2 and 15.
    const int minNative = std::max(static_cast<int>(std::round(m_minZoom)), kLowestNativeZoom);
    const int maxNative = std::min(static_cast<int>(std::round(m_maxZoom)), kHighestNativeZoom);
    const int z = tile_range::nativeZoom(camera.zoom(), minNative, maxNative);
    const bool failed = viewFailed(tile_range::visible(camera, z));
    if (!failed) {
        clearStatus();
    } else if (!m_chipDue && !m_chipTimer->isActive()) {
        // Started only when neither running nor already over, so repeated builds don't push the
        // chip back: a failure at 0 ms and a build at 1500 ms still show it at 2000 ms.
        m_chipTimer->start(kChipDelayMs);
    }
    if (m_chip) {
        m_chip->setVisible(failed && m_chipDue);
    }
    place();
}

bool StreetBasemap::viewFailed(const TileRange& range) {
    if (range != m_lastRange) {
        m_lastRange = range;
        clearStatus();
    }
    return m_status.failed(range);
}

// Leaves the chip's visibility alone; the callers go on to the setVisible() in build().
void StreetBasemap::clearStatus() {
    m_chipTimer->stop();
    m_chipDue = false;
}

void StreetBasemap::record(const std::shared_ptr<const TileLayerTile>& tile) {
    // The status is asked first so that a tile is noted even when a rebuild is already queued.
    if (!m_status.record(tile) || m_rebuildPending) {
        return;
    }
    m_rebuildPending = true;
    // One rebuild after the current frame, however many tiles report in it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before build(), so a tile that reports during it can queue another.
            m_rebuildPending = false;
            build();
        },
        Qt::QueuedConnection);
}

void StreetBasemap::place() {
    // The labels are the map widget's children and go with it.
    if (!m_map || !m_chip || !m_attribution) {
        return;
    }
    const QSize area = m_map->size();
    m_attribution->adjustSize();
    m_attribution->move(area.width() - m_attribution->width(),
                        area.height() - m_attribution->height());
    m_attribution->raise();
    // The text comes before adjustSize(), as its width differs by language and the centring needs
    // the final size. On an 800 by 600 map a 240 by 34 chip lands at x 280, y 534.
    m_chip->setText(chipText(m_map->locale()));
    m_chip->adjustSize();
    m_chip->move((area.width() - m_chip->width()) / 2,
                 area.height() - kChipBottomGap - m_chip->height());
    m_chip->raise();
}

}  // namespace varnek
