/*
 * Turns plugin items into the event and station records used for other sources. Optional fields
 * get fixed fallbacks, and the plugin's id or name is worked into ids and labels so a row shows
 * where it came from.
 */
#include "session/home_plugin_rows.h"

#include "clock/iso_time.h"

namespace varnek::home_plugin_rows {

namespace {

QString isoText(const std::optional<QDateTime>& time, qint64 nowMs) {
    return iso_time::format(time ? time->toMSecsSinceEpoch() : nowMs);
}

QString bracketed(const QString& pluginName, const QString& text) {
    return QLatin1Char('[') + pluginName + QStringLiteral("] ") + text;
}

}  // namespace

EarthquakeEvent toEvent(const SourcedItem<PluginEventData>& sourced, qint64 nowMs) {
    const PluginEventData& item = sourced.item;
    EarthquakeEvent event;
    event.id = QStringLiteral("plugin:") + sourced.pluginId + QLatin1Char(':') + sourced.id;
    event.originTime = isoText(item.time, nowMs);
    // Falls back twice: report time, then event time, then nowMs. An item with neither time gets
    // the same text in both fields.
    event.reportTime = isoText(item.reportTime ? item.reportTime : item.time, nowMs);
    event.hypoCenter =
        bracketed(sourced.pluginName, item.place.isEmpty() ? item.title : item.place);
    // Missing numbers become zero, so the row itself does not tell an absent magnitude or depth
    // from a real 0.0.
    event.latitude = item.latitude.value_or(0.0);
    event.longitude = item.longitude.value_or(0.0);
    event.depthKm = item.depth.value_or(0.0);
    event.magnitude = item.magnitude.value_or(0.0);
    event.maxEstimatedIntensity = item.maxEstimatedIntensity;
    event.maxShindo = item.shindo.value_or(QStringLiteral("-"));
    event.warnRegionCount = item.warnRegionCount.value_or(0);
    event.source = QStringLiteral("插件:") + sourced.pluginName;
    event.reportNum = item.reportNum;
    event.cancelled = item.cancel;
    event.finalMessage = item.finalMessage;
    // Both early-warning fields depend on the alert permission. Without it the kind is emptied and
    // isEew is false, whatever the plugin sent.
    event.kind = sourced.alert ? item.eewKind : QString();
    event.isEew = sourced.alert && item.isEew;
    event.regionId = 0;
    event.sourceHypoCenter = QString();
    return event;
}

Station toStation(const SourcedItem<PluginStationData>& sourced) {
    const PluginStationData& item = sourced.item;
    Station station;
    station.id = sourced.pluginId + QLatin1Char(':') + sourced.id;
    station.name = bracketed(sourced.pluginName, item.name);
    station.lat = item.latitude;
    station.lon = item.longitude;
    // The fallback kind carries the plugin id, unlike an event's source, which carries the plugin
    // name.
    station.kind = item.kind.isEmpty() ? QStringLiteral("插件:") + sourced.pluginId : item.kind;
    station.pga = item.pga;
    station.shindo = item.shindo;
    station.time = item.observedAt;
    return station;
}

}  // namespace varnek::home_plugin_rows
