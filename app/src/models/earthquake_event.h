#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace varnek {

// One earthquake report or early-warning report, whatever its source. Built
// whole by each reader; the aggregation completes it only through copyWith.
struct EarthquakeEvent {
    // The fields the aggregation may complete; what is left out is kept, so a
    // present maxEstimatedIntensity cannot be cleared.
    struct Changes {
        std::optional<QString> hypoCenter{};
        std::optional<double> maxEstimatedIntensity{};
        std::optional<QString> maxShindo{};
        std::optional<qint64> warnRegionCount{};
        std::optional<bool> isEew{};
        std::optional<qint64> regionId{};
        std::optional<QString> sourceHypoCenter{};
    };

    QString id{};          // within its source; plugin events "plugin:<plugin id>:<event id>"
    QString originTime{};  // ISO-8601 UTC
    QString reportTime{};  // ISO-8601 UTC
    QString hypoCenter{};  // place text; the region's Japanese name once renamed
    double latitude = 0.0;
    double longitude = 0.0;
    double depthKm = 0.0;
    double magnitude = 0.0;
    std::optional<double> maxEstimatedIntensity{};  // instrumental intensity
    QString maxShindo{};                            // JMA class text, "-" for none
    qint64 warnRegionCount = 0;
    QString source{};  // "JMA", "演练", "插件:<name>" or the feed's source id
    qint64 reportNum = 0;
    bool cancelled = false;
    std::optional<QString> finalMessage{};  // present and non-empty on a final report
    std::optional<QString> condition{};     // "仮定" in it marks an assumed hypocentre
    QString kind{};                         // "警報", "予報" ...
    bool isEew = false;
    qint64 regionId = 0;         // epicentre region named in hypoCenter; 0 for the source's text
    QString sourceHypoCenter{};  // the source's place text, kept across renaming

    EarthquakeEvent copyWith(const Changes& changes) const;

    // A warning kind, or an intensity of class "5-" or stronger.
    bool isWarningEew() const;
    // The hypocentre is assumed (PLUM method).
    bool isPlum() const;

    friend bool operator==(const EarthquakeEvent&, const EarthquakeEvent&) = default;
};

namespace models {

bool isActiveEewEvent(const EarthquakeEvent& event);
bool hasActiveEewEvent(const QList<EarthquakeEvent>& events);
// With showQuakeInfoInEewView off only the early warnings remain, in order.
QList<EarthquakeEvent> displayedActiveEvents(const QList<EarthquakeEvent>& active,
                                             bool showQuakeInfoInEewView);

}  // namespace models
}  // namespace varnek
