/*
 * Translates a capability into the Chinese text shown to the user. The id used in plugin.json
 * comes from EnumNames instead, so a label can be reworded without affecting manifests.
 */
#include "plugins/manifest/plugin_capability.h"

namespace varnek {

QString label(PluginCapability capability) {
    // There is no default case, so a compiler with switch warnings on can point out a newly added
    // capability that has no label.
    switch (capability) {
        case PluginCapability::events:
            return QStringLiteral("自定义事件");
        case PluginCapability::stations:
            return QStringLiteral("自定义测站");
        case PluginCapability::overlay:
            return QStringLiteral("地图叠加");
        case PluginCapability::cards:
            return QStringLiteral("信息卡片");
        case PluginCapability::metrics:
            return QStringLiteral("指标");
        case PluginCapability::tiles:
            return QStringLiteral("自定义底图");
        case PluginCapability::sounds:
            return QStringLiteral("自定义音效");
        case PluginCapability::theme:
            return QStringLiteral("主题配色");
        case PluginCapability::actions:
            return QStringLiteral("快捷动作");
        case PluginCapability::rules:
            return QStringLiteral("数据规则");
        case PluginCapability::webhook:
            return QStringLiteral("Webhook");
        case PluginCapability::notifications:
            return QStringLiteral("应用内通知");
    }
    // Reached only by a value that is none of the cases above; it gives a null QString.
    return {};
}

}  // namespace varnek
