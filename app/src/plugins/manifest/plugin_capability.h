#pragma once

#include <QString>
#include <QStringView>

#include <array>

#include "io/enum_names.h"

namespace varnek {

// What a plugin may publish. The runtime acts on each but webhook, which is only declared and
// shown.
enum class PluginCapability {
    events,
    stations,
    overlay,
    cards,
    metrics,
    tiles,
    sounds,
    theme,
    actions,
    rules,
    webhook,
    notifications,
};

// The ids in plugin.json are the names.
template <>
struct EnumNames<PluginCapability> {
    static constexpr QStringView kType = u"PluginCapability";
    static constexpr std::array<QStringView, 12> kNames{
        u"events", u"stations", u"overlay", u"cards", u"metrics", u"tiles",
        u"sounds", u"theme",    u"actions", u"rules", u"webhook", u"notifications"};
};

// The capability's id in plugin.json.
inline QStringView id(PluginCapability capability) {
    return enumName(capability);
}
// What the plugin page shows for it: "自定义事件", "Webhook" ...
QString label(PluginCapability capability);

}  // namespace varnek
