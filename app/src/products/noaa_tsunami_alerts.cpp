/*
 * Converts NOAA tsunami messages into the alert model shared with other agencies.
 * noaaMessageToAlert fills one alert from the message's own fields and from helpers that build its
 * areas, stations and comments. Level names and notes come from NoaaStr and zone names from the
 * caller's lookup, while the grade codes are fixed texts. Arrival and observation instants are
 * written in UTC, and heights are given as text in feet.
 */
#include "products/noaa_tsunami_alerts.h"

#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>

#include <optional>

#include "clock/iso_time.h"

namespace varnek::noaa_tsunami_alerts {

namespace {

// The codes do not depend on NoaaStr, unlike the level names shown beside them. The switch has no
// default label, so a compiler can warn when NoaaLevel gains a value; cancelled leaves the switch
// and takes the final return.
QString noaaGradeCode(NoaaLevel level) {
    switch (level) {
        case NoaaLevel::warning:
            return QStringLiteral("NoaaWarning");
        case NoaaLevel::advisory:
            return QStringLiteral("NoaaAdvisory");
        case NoaaLevel::watch:
            return QStringLiteral("NoaaWatch");
        case NoaaLevel::threat:
            return QStringLiteral("NoaaThreat");
        case NoaaLevel::information:
            return QStringLiteral("NoaaInformation");
        case NoaaLevel::cancelled:
            break;
    }
    return QStringLiteral("NoaaCancelled");
}

// One decimal below 10 ft and none from there on: 3.28 gives "3.3 ft" and 12.6 gives "13 ft". The
// test looks at the unrounded value, so 9.96 gives "10.0 ft". An unknown height gives an empty
// text.
QString feetText(const std::optional<double>& feet) {
    if (!feet) {
        return QString();
    }
    return QString::number(*feet, 'f', *feet < 10.0 ? 1 : 0) + QStringLiteral(" ft");
}

// Sets what all area rows have in common; arrival time and condition are left for the caller to
// add.
TsunamiAreaInfo forecastArea(QString name, const QString& kind, const QString& grade) {
    TsunamiAreaInfo area;
    area.name = std::move(name);
    area.kind = kind;
    area.section = QStringLiteral("Forecast");
    area.grade = grade;
    area.maxHeightUnit = QStringLiteral("m");
    return area;
}

// The earliest arrival among the forecast sites of the segment; the first on equal instants.
QString segmentArrival(const NoaaSegment& segment, const NoaaTsunamiMessage& message) {
    // Ids below 1 are not matched at all, so a segment and a site that both carry 0 are not taken
    // as belonging together.
    if (segment.id < 1) {
        return QString();
    }
    std::optional<QDateTime> earliest;
    for (const NoaaSite& site : message.forecastSites) {
        // Sites of other segments and sites without an eta do not count. QDateTime compares
        // instants, so the zone each eta carries does not matter.
        if (site.segmentId == segment.id && site.eta && (!earliest || *site.eta < *earliest)) {
            earliest = site.eta;
        }
    }
    return earliest ? formatNoaaUtc(*earliest) : QString();
}

// Collects rows from the alerting segments and, for a threat, from the countries. If neither gives
// a row, a single one stands for the whole message, so the list is never empty.
QList<TsunamiAreaInfo> messageAreas(const NoaaTsunamiMessage& message, const NoaaStr& strings,
                                    const ZoneNameLookup& zoneName) {
    QList<TsunamiAreaInfo> areas;
    if (isAlert(message.level)) {
        for (const NoaaSegment& segment : message.segments) {
            // Each segment has its own level, which may be lower than the message's. Segments
            // below alert level get no row, and the others are graded by their own level.
            if (!isAlert(segment.level)) {
                continue;
            }
            TsunamiAreaInfo area =
                forecastArea(noaaSegmentLabel(segment, message, zoneName),
                             strings.levelName(segment.level), noaaGradeCode(segment.level));
            area.arrivalTime = segmentArrival(segment, message);
            if (!segment.zones.isEmpty()) {
                area.arrivalCondition = strings.zoneCount(static_cast<int>(segment.zones.size()));
            }
            areas.append(area);
        }
    }
    if (message.level == NoaaLevel::threat) {
        for (const QString& country : message.countries) {
            areas.append(forecastArea(country, strings.levelName(NoaaLevel::threat),
                                      noaaGradeCode(NoaaLevel::threat)));
        }
    }
    // Also reached when an alert-level message has no alerting segment. The row is named after the
    // headline, or after the level without one. Cancellation outranks the level here: a cancelled
    // watch without segments is graded NoaaCancelled, not NoaaWatch.
    if (areas.isEmpty()) {
        const NoaaLevel effective = message.cancelled ? NoaaLevel::cancelled : message.level;
        const QString levelName = strings.levelName(effective);
        TsunamiAreaInfo area =
            forecastArea(message.headline.isEmpty() ? levelName : message.headline, levelName,
                         noaaGradeCode(effective));
        if (message.noThreat) {
            area.arrivalCondition = strings.noThreat();
        }
        areas.append(area);
    }
    return areas;
}

// Forecast sites come first, with an arrival and a predicted height; observations follow, with a
// measured height and its time. A place found in both lists gets two rows, since nothing is
// merged.
QList<TsunamiStationInfo> messageStations(const NoaaTsunamiMessage& message) {
    QList<TsunamiStationInfo> stations;
    for (const NoaaSite& site : message.forecastSites) {
        TsunamiStationInfo station;
        station.name = site.name;
        station.areaName = site.region;
        // Without an instant the site's eta text is passed on unchanged, and no UTC suffix is
        // added to it.
        station.arrivalTime =
            site.eta ? formatNoaaUtc(*site.eta) + QStringLiteral(" UTC") : site.etaText;
        station.maxHeightText = feetText(site.predictedMaxFeet);
        station.maxHeightUnit = QStringLiteral("m");
        stations.append(station);
    }
    for (const NoaaSite& site : message.observations) {
        TsunamiStationInfo station;
        station.name = site.name;
        // DART gauges stand in the deep ocean, so the same flag names the sensor and marks the row
        // as offshore.
        station.sensor = site.isDart ? QStringLiteral("DART") : QString();
        station.maxHeightText = feetText(site.observedMaxFeet);
        if (site.observedAt) {
            station.maxHeightTime = formatNoaaUtc(*site.observedAt) + QStringLiteral(" UTC");
        }
        station.offshore = site.isDart;
        station.maxHeightUnit = QStringLiteral("m");
        stations.append(station);
    }
    return stations;
}

QStringList messageComments(const NoaaTsunamiMessage& message, const NoaaStr& strings) {
    QStringList comments;
    if (message.level == NoaaLevel::threat) {
        comments.append(strings.internationalNote());
    }
    // Static, so the pattern is built once. A blank line may hold spaces, and \s also matches line
    // breaks, so several blank lines in a row act as one break.
    static const QRegularExpression kParagraphBreak(QStringLiteral("\\n\\s*\\n"));
    for (const QString& paragraph : message.text.split(kParagraphBreak)) {
        const QString trimmed = paragraph.trimmed();
        // An empty message text still splits into one empty piece, which is dropped here.
        if (!trimmed.isEmpty()) {
            comments.append(trimmed);
        }
    }
    return comments;
}

}  // namespace

QString formatNoaaUtc(const QDateTime& instant) {
    // Converted before the date is read, so that year, month, day and time all belong to the UTC
    // day: 23:30 on 2024-01-05 at UTC-8 gives "2024-01-06 07:30".
    const QDateTime utc = instant.toTimeZone(QTimeZone::utc());
    return QString::number(utc.date().year()) + utc.toString(QStringLiteral("-MM-dd HH:mm"));
}

QString noaaSegmentLabel(const NoaaSegment& segment, const NoaaTsunamiMessage& message,
                         const ZoneNameLookup& zoneName) {
    if (QString breakpoints = segment.breakpointText(); !breakpoints.isEmpty()) {
        return breakpoints;
    }
    QStringList names;
    for (const QString& zone : segment.zones) {
        const QString name = zoneName(zone);
        // Zones without a known name are passed over and repeated names count once, so the limit
        // below applies to different names: zones named A, A, B, B and C still give "A · B · C".
        if (!name.isEmpty() && !names.contains(name)) {
            names.append(name);
        }
    }
    // Four or more names are not cut to three; the label goes on to the states, as it does when no
    // zone has a known name.
    if (!names.isEmpty() && names.size() <= 3) {
        return names.join(QStringLiteral(" · "));
    }
    if (const QStringList states = noaa_str::summarizeNoaaZones(segment.zones); !states.isEmpty()) {
        return states.join(QStringLiteral(" · "));
    }
    return message.location.isEmpty() ? message.product : message.location;
}

TsunamiAlert noaaMessageToAlert(const NoaaTsunamiMessage& message, const NoaaStr& strings,
                                const ZoneNameLookup& zoneName) {
    // Cancellation overrides the level in the headline and the level text. messageAreas applies
    // the same rule to its single fallback row, so the two have to change together.
    const NoaaLevel effective = message.cancelled ? NoaaLevel::cancelled : message.level;
    const QString levelName = strings.levelName(effective);
    TsunamiAlert alert;
    alert.eventId = message.eventKey();
    alert.headline = message.location.isEmpty()
                         ? levelName
                         : levelName + QStringLiteral(" · ") + message.location;
    alert.areas = messageAreas(message, strings, zoneName);
    // Has to follow messageAreas, since each region text joins an area's name and grade code, as
    // in "Guam · NoaaThreat".
    for (const TsunamiAreaInfo& area : alert.areas) {
        alert.regions.append(area.name + QStringLiteral(" · ") + area.grade.value_or(QString()));
    }
    alert.issueTime = iso_time::format(message.issuedAt.toMSecsSinceEpoch());
    alert.cancelled = message.cancelled;
    alert.source = QStringLiteral("NOAA ") + label(message.center).toString();
    alert.level = levelName;
    alert.kind = message.product;
    alert.infoType = message.product;
    alert.headlineText = message.headline;
    alert.serial = message.bulletin;
    alert.stations = messageStations(message);
    alert.comments = messageComments(message, strings);
    // The magnitude type is shown only along with a value: 7.26 with type "Mw" gives "M7.3 Mw".
    if (message.magnitude) {
        alert.magnitude = QStringLiteral("M") + QString::number(*message.magnitude, 'f', 1);
        if (!message.magnitudeType.isEmpty()) {
            alert.magnitude += QLatin1Char(' ') + message.magnitudeType;
        }
    }
    alert.hypocenter = message.location;
    alert.editorialOffice = strings.centerName(message.center);
    alert.reportedAt = message.issuedAt;
    return alert;
}

QList<TsunamiAlert> noaaMessagesToAlerts(const QList<NoaaTsunamiMessage>& messages,
                                         const NoaaStr& strings, const ZoneNameLookup& zoneName) {
    QList<TsunamiAlert> alerts;
    alerts.reserve(messages.size());
    for (const NoaaTsunamiMessage& message : messages) {
        alerts.append(noaaMessageToAlert(message, strings, zoneName));
    }
    return alerts;
}

}  // namespace varnek::noaa_tsunami_alerts
