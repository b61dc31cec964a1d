/*
 * Makes search queries, either from a preset window or by copying one with changed filters, and
 * writes them out as JSON. The functions keep no state, and the current time is passed in, so
 * equal arguments give equal queries.
 */
#include "services/products/shakemap/shakemap_query.h"

namespace varnek {

ShakemapQuery ShakemapQuery::copyWith(double minMagnitude, bool orderByMagnitude) const {
    return copyWith(minMagnitude, alert, orderByMagnitude);
}

ShakemapQuery ShakemapQuery::copyWith(double minMagnitude, std::optional<ShakemapAlert> minAlert,
                                      bool orderByMagnitude) const {
    return ShakemapQuery{start, end, minMagnitude, minAlert, orderByMagnitude, limit};
}

nlohmann::ordered_json ShakemapQuery::input() const {
    // ordered_json keeps members in insertion order, so moving these assignments changes the text.
    // A missing alert is written as null, not left out.
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["start"] = start.toMSecsSinceEpoch();
    json["end"] = end.toMSecsSinceEpoch();
    json["magnitude"] = magnitude;
    json["alert"] = alert ? nlohmann::ordered_json(enumName(*alert).toString().toStdString())
                          : nlohmann::ordered_json(nullptr);
    json["byMagnitude"] = byMagnitude;
    json["limit"] = limit;
    return json;
}

ShakemapQuery shakemapPresetQuery(ShakemapPreset preset, const QDateTime& now) {
    struct Window {
        qint64 seconds;
        double magnitude;
        std::optional<ShakemapAlert> alert;
        bool byMagnitude;
        int limit;
    };
    constexpr qint64 kDay = 86'400;
    const Window window = [preset]() -> Window {
        switch (preset) {
            case ShakemapPreset::day:
                return {kDay, 4.0, std::nullopt, false, 200};
            case ShakemapPreset::week:
                return {7 * kDay, 4.5, std::nullopt, false, 200};
            case ShakemapPreset::month:
                return {30 * kDay, 5.0, std::nullopt, false, 200};
            case ShakemapPreset::major:
                return {365 * kDay, 7.0, std::nullopt, true, 200};
            case ShakemapPreset::alerts:
                break;
        }
        // The alerts preset breaks out of the switch to land here, so the lambda returns a window
        // for any value of preset.
        return {365 * kDay, 5.0, ShakemapAlert::orange, true, 500};
    }();
    // Taken in UTC, so a window is a fixed number of seconds: a week is 604,800 whatever the local
    // clock does.
    const QDateTime end = now.toUTC();
    return ShakemapQuery{end.addSecs(-window.seconds), end,         window.magnitude, window.alert,
                         window.byMagnitude,           window.limit};
}

}  // namespace varnek
