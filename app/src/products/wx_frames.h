#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <optional>

#include "io/enum_names.h"

namespace varnek {

enum class WxKind { none, radar, satellite };
enum class WxSatSource { himawari, zjCloud };
enum class HimawariProduct { infrared, enhanced, waterVapor, visible };
// In the order shown to the user.
enum class WxRadarSource { zjComposite, jmaNowcast, rainViewer };

template <>
struct EnumNames<WxKind> {
    static constexpr QStringView kType = u"WxKind";
    static constexpr std::array<QStringView, 3> kNames{u"none", u"radar", u"satellite"};
};
template <>
struct EnumNames<WxSatSource> {
    static constexpr QStringView kType = u"WxSatSource";
    static constexpr std::array<QStringView, 2> kNames{u"himawari", u"zjCloud"};
};
template <>
struct EnumNames<HimawariProduct> {
    static constexpr QStringView kType = u"HimawariProduct";
    static constexpr std::array<QStringView, 4> kNames{u"infrared", u"enhanced", u"waterVapor",
                                                       u"visible"};
};
template <>
struct EnumNames<WxRadarSource> {
    static constexpr QStringView kType = u"WxRadarSource";
    static constexpr std::array<QStringView, 3> kNames{u"zjComposite", u"jmaNowcast",
                                                       u"rainViewer"};
};

// One georeferenced picture; the edges are not guaranteed to be in order.
struct WxImage {
    QByteArray bytes{};  // an encoded image file
    double south = 0.0;
    double west = 0.0;
    double north = 0.0;
    double east = 0.0;
};

// One overlay frame: pictures, or a tile source with its native zoom.
struct WxFrame {
    std::optional<QList<WxImage>> images{};  // absent for a tile frame
    QDateTime time{};                        // UTC
    std::optional<QString> tileSource{};     // "wx-..."; absent for an image frame
    std::optional<int> zoom{};               // absent for an image frame
};

struct WxFrames {
    QList<WxFrame> frames{};  // oldest first
    QString attribution{};
};

}  // namespace varnek
