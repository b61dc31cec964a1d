/*
 * Works out what the weather overlay shows from the page's state, without touching the map.
 * overlayLayers first checks that the loaded frames belong to the source now chosen and that the
 * policy admits them, then describes the shown frame as tiles or as pictures. The other functions
 * give the source id that check compares with, and the time label and age note of a frame.
 */
#include "ui/typhoon/typhoon_weather_overlay.h"

#include <algorithm>
#include <cstdlib>

#include "services/cloud/cloud_policy.h"
#include "texts/localized_text.h"
#include "ui/typhoon/typhoon_view_state.h"

namespace varnek::typhoon_weather_overlay {
namespace {

constexpr qint64 kHourMs = 3'600'000;

QString satelliteSource(WxSatSource source) {
    switch (source) {
        case WxSatSource::himawari:
            return QStringLiteral("weather-himawari");
        case WxSatSource::zjCloud:
            return QStringLiteral("weather-zj-cloud");
    }
    return {};
}

QString radarSource(WxRadarSource source) {
    switch (source) {
        case WxRadarSource::zjComposite:
            return QStringLiteral("weather-zj-radar");
        case WxRadarSource::jmaNowcast:
            return QStringLiteral("weather-nowcast");
        case WxRadarSource::rainViewer:
            return QStringLiteral("weather-rainviewer");
    }
    return {};
}

// The frame must have a tile source: it is dereferenced unchecked, so callers test it first.
WeatherFrameTiles tilesOf(const WxFrame& frame, double opacity) {
    return {.sourceId = *frame.tileSource,
            .frameZoom = frame.zoom.value_or(kDefaultFrameZoom),
            .opacity = opacity};
}

}  // namespace

std::optional<QString> weatherSource(const TyphoonViewState& state) {
    switch (state.overlayKind) {
        case WxKind::none:
            return std::nullopt;
        case WxKind::satellite:
            return satelliteSource(state.satSource);
        case WxKind::radar:
            return radarSource(state.radarSource);
    }
    return std::nullopt;
}

// The sign is taken from the whole offset and the digits from its absolute value. An offset of
// -210 minutes gives 3 and 30, so "UTC-3:30"; at -30 minutes the hours are 0 and would carry no
// sign of their own.
QString frameTime(const QDateTime& utc) {
    const QDateTime local = utc.toLocalTime();
    const int offsetMinutes = local.offsetFromUtc() / 60;
    QString zone = QStringLiteral("UTC") + (offsetMinutes < 0 ? u'-' : u'+') +
                   QString::number(std::abs(offsetMinutes) / 60);
    if (const int minutes = std::abs(offsetMinutes) % 60; minutes != 0) {
        zone += u':' + QStringLiteral("%1").arg(minutes, 2, 10, QLatin1Char('0'));
    }
    return local.toString(QStringLiteral("MM-dd HH:mm")) + u' ' + zone;
}

// The division drops the started hour: at 2 h 59 min the age is 2 and the frame still counts as
// recent, at 3 h 00 min it is stale. A frame time ahead of nowMs is never stale.
bool isStale(const QDateTime& frameTime, qint64 nowMs) {
    return (nowMs - frameTime.toMSecsSinceEpoch()) / kHourMs >= kStaleHours;
}

QString staleNote(const TyStr& texts) {
    return LocalizedText{u"这张图不是最新的，请留意时间",
                         u"This image is not recent — check its time",
                         u"この画像は最新ではありません。時刻に注意してください",
                         u"이 영상은 최신이 아닙니다. 시각을 확인하세요"}
        .in(texts.lang)
        .toString();
}

OverlayDrawing overlayLayers(const TyphoonViewState& state, const CloudPolicy& policy) {
    OverlayDrawing drawing;
    drawing.opacity = state.overlayOpacity;
    // While the overlay is off, weatherSource is empty and differs from any loaded source, so
    // frames still held are not drawn.
    if (!state.framesSource || state.framesSource != weatherSource(state) ||
        state.frameCount() == 0) {
        return drawing;
    }
    if (!policy.allows(QLatin1String(kFeature)) || !policy.source(*state.framesSource)) {
        return drawing;
    }
    const QList<WxFrame>& frames = *state.frames;
    const qsizetype shown = state.shownFrameIndex();
    const WxFrame& frame = frames[shown];
    if (!frame.tileSource) {
        QList<EncodedOverlayImage> images;
        // A frame with neither tiles nor pictures yields an empty list rather than none, so it
        // still counts as an image frame.
        for (const WxImage& image : frame.images.value_or(QList<WxImage>{})) {
            // The edges are put in order, south before north and west before east, whichever way
            // round the image gives them.
            images.append({image.bytes,
                           {std::min(image.south, image.north), std::min(image.west, image.east),
                            std::max(image.south, image.north), std::max(image.west, image.east)}});
        }
        drawing.images = std::move(images);
        // The index tells apart frames of equal time: frame 2 at 1000 ms from the zjComposite
        // radar gives "weather-zj-radar@1000#2". The opacity is not part of the key, so changing
        // it keeps the pictures.
        drawing.imageKey = *state.framesSource + u'@' +
                           QString::number(frame.time.toMSecsSinceEpoch()) + u'#' +
                           QString::number(shown);
        return drawing;
    }
    // The next frame wraps round: after frame 5 of 6 comes frame 0. A single frame would be its
    // own next and be listed twice, hence the check.
    if (frames.size() >= 2) {
        const WxFrame& next = frames[(shown + 1) % frames.size()];
        if (next.tileSource) {
            drawing.tiles.append(tilesOf(next, 0.0));
        }
    }
    drawing.tiles.append(tilesOf(frame, state.overlayOpacity));
    return drawing;
}

}  // namespace varnek::typhoon_weather_overlay
