#include "tile_picture.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QRegularExpression>
#include <QUrl>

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
    const double sine = std::sin(lonLat.y() * std::numbers::pi / 180.0);
    return {(lonLat.x() + 180.0) / 360.0,
            0.5 - std::log((1.0 + sine) / (1.0 - sine)) / (4.0 * std::numbers::pi)};
}

void drawShiftedLatitudeLine(QPainter& painter, const TileAddress& address) {
    const double world = kTileSize * std::ldexp(1.0, address.z);
    const double west = address.x * kTileSize / world * 360.0 - 180.0;
    const double span = kTileSize / world * 360.0;
    QPolygonF line;
    // Past both edges, since the shift moves the line sideways as well.
    constexpr int kSteps = 128;
    for (int step = -kSteps / 2; step <= kSteps + kSteps / 2; ++step) {
        const QPointF at = mercator(gcjShift(west + span * step / kSteps, kLineLatitude));
        line << QPointF(at.x() * world - address.x * kTileSize,
                        at.y() * world - address.y * kTileSize);
    }
    painter.setPen(QPen(QColor(0xFF, 0x00, 0xFF), 2.0));
    painter.drawPolyline(line);
}

}  // namespace

std::optional<TileAddress> addressOf(const QByteArray& target) {
    const QString path = QUrl::fromEncoded(target).path();
    static const QRegularExpression street(QStringLiteral("^/comp/ch/([0-3]{1,30})$"));
    if (const QRegularExpressionMatch match = street.match(path); match.hasMatch()) {
        const QString quadkey = match.captured(1);
        TileAddress address{
            .street = true, .jpeg = false, .z = int(quadkey.size()), .x = 0, .y = 0};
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
        const TileAddress address{.street = false,
                                  .jpeg = match.captured(4) == QStringLiteral(".jpg"),
                                  .z = match.captured(1).toInt(),
                                  .x = match.captured(2).toInt(),
                                  .y = match.captured(3).toInt()};
        const qint64 columns = qint64(1) << std::min(address.z, 30);
        if (address.z <= 30 && address.x < columns && address.y < columns) {
            return address;
        }
    }
    return std::nullopt;
}

QByteArray renderTile(const TileAddress& address) {
    QImage image(kTileSize, kTileSize, QImage::Format_RGB32);
    image.fill(QColor(0x2B, 0x3A, 0x4A));
    {
        QPainter painter(&image);
        painter.setPen(QColor(0x6C, 0x7A, 0x89));
        painter.drawRect(0, 0, kTileSize - 1, kTileSize - 1);
        painter.drawText(QRect(0, 0, kTileSize, kTileSize), Qt::AlignCenter,
                         QStringLiteral("%1/%2/%3").arg(address.z).arg(address.x).arg(address.y));
        if (address.street) {
            drawShiftedLatitudeLine(painter, address);
        }
    }
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, address.jpeg ? "JPEG" : "PNG");
    return encoded;
}

}  // namespace varnek::tile_standin
