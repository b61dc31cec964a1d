/*
 * Turns a request path into a tile address and draws the picture for it. addressOf() reads either
 * a street quadkey or a z/x/y path, and for the latter adds the weather look and frame time when
 * the path carries them. renderTile() branches on that look: with one, it computes pixels from a
 * drifting cloud field; without one, it paints a numbered tile, plus the shifted latitude line for
 * a street address. A picture depends on its address alone, which lets callers cache it by the
 * address fields.
 */
#include "tile_picture.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace varnek::tile_standin {

namespace {

constexpr int kTileSize = 256;
constexpr double kLineLatitude = 39.9;

// The WGS-84 to GCJ-02 offset the street service applies to everything it draws.
// Written out here on its own, apart from the program's copy, so that a test of
// the program's warping catches a wrong constant instead of sharing it.
QPointF gcjShift(double longitude, double latitude) {
    constexpr double pi = std::numbers::pi;
    constexpr double a = 6378245.0;
    constexpr double ee = 0.006693421622965943;
    // The offset formulas count degrees from 105 E, 35 N. West of that meridian x is negative,
    // hence the abs() under the square roots.
    const double x = longitude - 105.0;
    const double y = latitude - 35.0;
    const double common =
        (20.0 * std::sin(6.0 * pi * x) + 20.0 * std::sin(2.0 * pi * x)) * 2.0 / 3.0;
    const double dLat =
        -100.0 + 2.0 * x + 3.0 * y + 0.2 * y * y + 0.1 * x * y + 0.2 * std::sqrt(std::abs(x)) +
        common + (20.0 * std::sin(pi * y) + 40.0 * std::sin(pi * y / 3.0)) * 2.0 / 3.0 +
        (160.0 * std::sin(pi * y / 12.0) + 320.0 * std::sin(pi * y / 30.0)) * 2.0 / 3.0;
    const double dLon =
        300.0 + x + 2.0 * y + 0.1 * x * x + 0.1 * x * y + 0.1 * std::sqrt(std::abs(x)) + common +
        (20.0 * std::sin(pi * x) + 40.0 * std::sin(pi * x / 3.0)) * 2.0 / 3.0 +
        (150.0 * std::sin(pi * x / 12.0) + 300.0 * std::sin(pi * x / 30.0)) * 2.0 / 3.0;
    // dLat and dLon are lengths in metres up to here. The ellipsoid's radii at this latitude turn
    // them into degrees: the meridian radius for latitude, and the radius of the parallel, smaller
    // by cos(latitude), for longitude.
    const double radians = latitude * pi / 180.0;
    const double m = 1.0 - ee * std::sin(radians) * std::sin(radians);
    const double shiftedLat =
        latitude + dLat * 180.0 / ((a * (1.0 - ee) / (m * std::sqrt(m))) * pi);
    const double shiftedLon =
        longitude + dLon * 180.0 / (a / std::sqrt(m) * std::cos(radians) * pi);
    return {shiftedLon, shiftedLat};
}

// Web-Mercator world position of a point, 0..1 on both axes.
QPointF mercator(QPointF lonLat) {
    // Expects x as longitude and y as latitude, in degrees. The equator maps to 0.5 and the north
    // to smaller values, matching tile rows that count southwards. The latitude must stay short of
    // the poles, where the logarithm diverges.
    const double sine = std::sin(lonLat.y() * std::numbers::pi / 180.0);
    return {(lonLat.x() + 180.0) / 360.0,
            0.5 - std::log((1.0 + sine) / (1.0 - sine)) / (4.0 * std::numbers::pi)};
}

void drawShiftedLatitudeLine(QPainter& painter, const TileAddress& address) {
    // Width of the whole map in pixels. At zoom 15 it is 256 * 32768 = 8388608, so one tile spans
    // 360 / 32768, about 0.011 degrees of longitude.
    const double world = kTileSize * std::ldexp(1.0, address.z);
    const double west = address.x * kTileSize / world * 360.0 - 180.0;
    const double span = kTileSize / world * 360.0;
    QPolygonF line;
    // Past both edges, since the shift moves the line sideways as well.
    constexpr int kSteps = 128;
    for (int step = -kSteps / 2; step <= kSteps + kSteps / 2; ++step) {
        const QPointF at = mercator(gcjShift(west + span * step / kSteps, kLineLatitude));
        // From a 0..1 world position to whole-map pixels, then relative to this tile's top left
        // corner. Points outside the tile are clipped by the painter.
        line << QPointF(at.x() * world - address.x * kTileSize,
                        at.y() * world - address.y * kTileSize);
    }
    painter.setPen(QPen(QColor(0xFF, 0x00, 0xFF), 2.0));
    painter.drawPolyline(line);
}

QByteArray encoded(const QImage& image, bool jpeg) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, jpeg ? "JPEG" : "PNG");
    return bytes;
}

// The same field as tools/standin/scenarios/weather_field.js, written out again: 0..1.
double cloudAt(double lon, double lat, double minutes) {
    constexpr double tau = 2 * std::numbers::pi;
    // The field drifts 0.05 degrees a minute, or 3 degrees an hour, so the first wave, 24 degrees
    // long, repeats in longitude after 8 hours. The amplitudes add up to 0.55 around 0.5, which
    // bounds the value by -0.05 and 1.05; cloudPixel() clamps it and rainPixel() only compares.
    const double drift = 0.05 * minutes;
    return 0.5 +
           0.25 * std::sin(tau * (lon - drift) / 24) * std::sin(tau * (lat - 0.4 * drift) / 17) +
           0.15 * std::sin(tau * (lon + lat - 1.4 * drift) / 40) +
           0.15 * std::sin(tau * (lon - 2 * drift) / 72) * std::cos(tau * lat / 30);
}

QRgb cloudPixel(WeatherLook look, double value) {
    constexpr double kCloudEdge = 0.55;
    // Rescales what lies above the cloud edge to 0..1; anything at or below it becomes the darkest
    // grey, 24. A value of 0.91 gives cloud 0.8 and grey 209, and in the enhanced look the colour
    // (255, 51, 64).
    const double cloud = std::clamp((value - kCloudEdge) / (1 - kCloudEdge), 0.0, 1.0);
    const int grey = int(std::lround(24 + cloud * 231));
    switch (look) {
        case WeatherLook::enhanced:
            // Cold tops stand out in colour, as the enhanced product paints them.
            return cloud > 0.7 ? qRgb(255, int(std::lround(255 * (1 - cloud))), 64)
                               : qRgb(grey, grey, grey);
        case WeatherLook::waterVapor:
            return qRgb(grey / 2, grey * 3 / 4, grey);
        case WeatherLook::visible:
            // The cap is needed because qRgb() keeps only the low 8 bits: 255 + 20 = 275 would
            // come out as a nearly black 19.
            return qRgb(std::min(255, grey + 20), std::min(255, grey + 20),
                        std::min(255, grey + 20));
        default:
            return qRgb(grey, grey, grey);
    }
}

// Works on the same field as cloudPixel(), with its lowest step at 0.62, above the cloud edge of
// 0.55, so for the same minute rain falls only where cloud shows. Dry pixels are fully transparent
// and wet ones translucent, letting the map below show through.
QRgb rainPixel(double value) {
    if (value < 0.62) {
        return qRgba(0, 0, 0, 0);
    }
    if (value < 0.72) {
        return qRgba(76, 175, 80, 200);
    }
    if (value < 0.82) {
        return qRgba(255, 235, 59, 210);
    }
    return qRgba(244, 67, 54, 220);
}

QImage weatherTile(const TileAddress& address) {
    // This format holds plain, not premultiplied, alpha, so the QRgb values can be stored as they
    // are, transparency of the rain included.
    QImage image(kTileSize, kTileSize, QImage::Format_ARGB32);
    const double world = kTileSize * std::ldexp(1.0, address.z);
    for (int py = 0; py < kTileSize; ++py) {
        // Adding 0.5 samples the centre of the pixel. The next step inverts the Mercator
        // projection; latitude is the same along a row, so it is computed once per row.
        const double mercatorY = (address.y * kTileSize + py + 0.5) / world;
        const double lat =
            std::atan(std::sinh(std::numbers::pi * (1 - 2 * mercatorY))) * 180.0 / std::numbers::pi;
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(py));
        for (int px = 0; px < kTileSize; ++px) {
            const double lon = (address.x * kTileSize + px + 0.5) / world * 360.0 - 180.0;
            const double value = cloudAt(lon, lat, double(address.frameMinutes));
            line[px] = address.look == WeatherLook::rain ? rainPixel(value)
                                                         : cloudPixel(address.look, value);
        }
    }
    return image;
}

WeatherLook bandLook(const QString& band) {
    if (band == QStringLiteral("B13/TBB")) {
        return WeatherLook::infrared;
    }
    if (band == QStringLiteral("SND/ETC")) {
        return WeatherLook::enhanced;
    }
    if (band == QStringLiteral("B08/TBB")) {
        return WeatherLook::waterVapor;
    }
    // B03/ALBD, the one remaining band that the satellite pattern in readFrame() lets through.
    return WeatherLook::visible;
}

qint64 stampMinutes(const QString& stamp) {
    QDateTime time = QDateTime::fromString(stamp, QStringLiteral("yyyyMMddHHmmss"));
    // The parsed time counts as local time. Setting the zone keeps the clock digits and reads them
    // as UTC, so the picture does not depend on the machine's zone: 20250101120000 gives minute
    // 28928880.
    time.setTimeZone(QTimeZone::utc());
    return time.toSecsSinceEpoch() / 60;
}

// The look and time of a weather frame's path; the look stays none for any other path.
void readFrame(const QString& path, TileAddress& address) {
    static const QRegularExpression satellite(
        QStringLiteral("/satimg/([0-9]{14})/fd/[0-9]{14}/(B13/TBB|SND/ETC|B08/TBB|B03/ALBD)/"));
    static const QRegularExpression nowcast(QStringLiteral("/nowc/([0-9]{14})/"));
    static const QRegularExpression radar(QStringLiteral("/v2/radar/([a-f0-9]{12,24})/256/"));
    if (const QRegularExpressionMatch sat = satellite.match(path); sat.hasMatch()) {
        address.look = bandLook(sat.captured(2));
        // The first stamp in the path is the frame's time; the second only has to be fourteen
        // digits.
        address.frameMinutes = stampMinutes(sat.captured(1));
    } else if (const QRegularExpressionMatch now = nowcast.match(path); now.hasMatch()) {
        address.look = WeatherLook::rain;
        address.frameMinutes = stampMinutes(now.captured(1));
    } else if (const QRegularExpressionMatch rain = radar.match(path); rain.hasMatch()) {
        address.look = WeatherLook::rain;
        // Read as hexadecimal seconds: 000067752e40 is 1735732800, or minute 28928880. A number
        // too large for 64 signed bits parses as 0 and gets the picture of the epoch.
        address.frameMinutes = rain.captured(1).toLongLong(nullptr, 16) / 60;
    }
}

}  // namespace

std::optional<TileAddress> addressOf(const QByteArray& target) {
    // path() drops the query, so addresses that differ only there name the same tile.
    const QString path = QUrl::fromEncoded(target).path();
    static const QRegularExpression street(QStringLiteral("^/comp/ch/([0-3]{1,30})$"));
    if (const QRegularExpressionMatch match = street.match(path); match.hasMatch()) {
        const QString quadkey = match.captured(1);
        TileAddress address{
            .street = true, .jpeg = false, .z = int(quadkey.size()), .x = 0, .y = 0};
        // Each quadkey digit goes one zoom level deeper, its low bit extending x and its high bit
        // y. For 132, x runs 1, 3, 6 and y runs 0, 1, 3, which gives tile 3/6/3. The limit of 30
        // digits keeps both within an int.
        for (const QChar digit : quadkey) {
            const int value = digit.digitValue();
            address.x = address.x * 2 + (value & 1);
            address.y = address.y * 2 + (value >> 1);
        }
        return address;
    }
    static const QRegularExpression weather(
        QStringLiteral("/([0-9]{1,2})/([0-9]{1,9})/([0-9]{1,9})(\\.png|\\.jpg|/2/1_1\\.png)$"));
    if (const QRegularExpressionMatch match = weather.match(path); match.hasMatch()) {
        TileAddress address{.street = false,
                            .jpeg = match.captured(4) == QStringLiteral(".jpg"),
                            .z = match.captured(1).toInt(),
                            .x = match.captured(2).toInt(),
                            .y = match.captured(3).toInt()};
        // The pattern admits zooms up to 99, so the shift is capped at 30 to stay defined, and the
        // test below then refuses the larger zooms. At zoom 3 there are 8 columns, so x = 8 names
        // no tile.
        const qint64 columns = qint64(1) << std::min(address.z, 30);
        if (address.z <= 30 && address.x < columns && address.y < columns) {
            readFrame(path, address);
            return address;
        }
    }
    return std::nullopt;
}

QByteArray renderTile(const TileAddress& address) {
    if (address.look != WeatherLook::none) {
        return encoded(weatherTile(address), address.jpeg);
    }
    QImage image(kTileSize, kTileSize, QImage::Format_RGB32);
    image.fill(QColor(0x2B, 0x3A, 0x4A));
    {
        // Lives in its own block so that painting has ended before the image is encoded.
        QPainter painter(&image);
        painter.setPen(QColor(0x6C, 0x7A, 0x89));
        // A one pixel outline is drawn at both x and x + width, so 255 puts the far edges on the
        // last column and row.
        painter.drawRect(0, 0, kTileSize - 1, kTileSize - 1);
        painter.drawText(QRect(0, 0, kTileSize, kTileSize), Qt::AlignCenter,
                         QStringLiteral("%1/%2/%3").arg(address.z).arg(address.x).arg(address.y));
        if (address.street) {
            drawShiftedLatitudeLine(painter, address);
        }
    }
    return encoded(image, address.jpeg);
}

}  // namespace varnek::tile_standin
