/*
 * Builds the JSON summary of earthquakes, tsunami alerts and rows needing attention. The events
 * are sorted newest first once, and that list feeds both the earthquake rows and the attention
 * rows. The tsunami block has to exist before the attention rows, because they copy its level,
 * areas, time and colour. Cancelled earthquakes and tsunami drills are filtered out along the way,
 * and each list is cut to a fixed maximum.
 */
#include "services/desktop/home_widget_service.h"

#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

#include "clock/iso_time.h"
#include "geo_names/event_place_name.h"
#include "hazard/shindo_display.h"
#include "hazard/tsunami_palette.h"
#include "hazard/tsunami_table_builder.h"
#include "seismology/jma_intensity.h"
#include "texts/formatting.h"
#include "theme/jma_palette.h"

namespace varnek {
namespace {

using nlohmann::ordered_json;

constexpr int kMaxEarthquakes = 20;
constexpr int kMaxTsunamiAreas = 4;
constexpr int kMaxGroups = 2;
constexpr int kMaxGroupRows = 4;
constexpr int kMaxAttention = 3;

std::string utf8(const QString& text) {
    return text.toStdString();
}

// Uses a fixed offset of 28800 seconds, so neither the system's zone nor a daylight-saving rule
// can shift the result.
QDateTime inChinaTime(qint64 epochMs) {
    return QDateTime::fromMSecsSinceEpoch(epochMs, QTimeZone(8 * 3600));
}

// Shows the hour and minute for an event of the current China-time day, otherwise month and day.
// At 00:30, an event from 23:50 is only 40 minutes old but already shows its date. Text that does
// not parse gives an empty string.
QString clockFromIso(const QString& text, const QDateTime& now) {
    const std::optional<qint64> epochMs = iso_time::parse(text);
    if (!epochMs) {
        return QString();
    }
    const QDateTime time = inChinaTime(*epochMs);
    const QDateTime today = inChinaTime(now.toMSecsSinceEpoch());
    return time.toString(time.date() == today.date() ? QStringLiteral("HH:mm")
                                                     : QStringLiteral("MM/dd"));
}

// Picks the first hour and minute out of free text and pads them, so "9時5分" becomes "09:05". The
// digits are taken as written, with no zone conversion. Text without a clock time is cut to its
// first 12 characters.
QString clockFromText(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return QString();
    }
    static const QRegularExpression kHourMinute(QStringLiteral(R"((\d{1,2})\s*[:時]\s*(\d{1,2}))"));
    static const QRegularExpression kColon(QStringLiteral(R"((\d{1,2}):(\d{2}))"));
    QRegularExpressionMatch match = kHourMinute.match(trimmed);
    if (!match.hasMatch()) {
        match = kColon.match(trimmed);
    }
    if (!match.hasMatch()) {
        return trimmed.left(12);
    }
    const auto twoDigits = [](const QString& part) {
        return QStringLiteral("%1").arg(part.toInt(), 2, 10, QLatin1Char('0'));
    };
    return twoDigits(match.captured(1)) + u':' + twoDigits(match.captured(2));
}

// Only the listed codes are renamed: "5-" becomes "5弱" and "1-" becomes "0", while others such as
// "4" or "-" pass through unchanged.
QString shindoLabel(const QString& code) {
    static const std::pair<const char16_t*, const char16_t*> kLabels[] = {
        {u"1-", u"0"}, {u"5-", u"5弱"}, {u"5+", u"5強"}, {u"6-", u"6弱"}, {u"6+", u"6強"}};
    for (const auto& [from, to] : kLabels) {
        if (code == QStringView(from)) {
            return QString::fromUtf16(to);
        }
    }
    return code;
}

bool isBlankCode(const QString& code) {
    return code.isEmpty() || code == u"-";
}

// The intensity label and its "#RRGGBB" colour.
std::pair<QString, QString> shindoOf(const EarthquakeEvent& event) {
    const QString code = event.maxShindo.trimmed();
    if (!isBlankCode(code)) {
        // The palette is searched with the raw code, before it is relabelled; a code it does not
        // hold gets the yellow fallback.
        const auto* fill = jma_palette::kJmaColorHexByCode.find(code);
        return {shindoLabel(code), fill ? fill->toString() : QStringLiteral("#FFE100")};
    }
    // Without a usable code, both the text and the colour come from the shared display rule, so
    // they stay in step.
    const ShindoDisplay display = shindoDisplay(event);
    return {shindoLabel(display.text), display.color};
}

QString magnitudeText(const EarthquakeEvent& event) {
    return event.magnitude > 0 ? u'M' + formatting::formatNumber(event.magnitude) : QString();
}

QString placeOf(const EarthquakeEvent& event) {
    return placeName(event).trimmed();
}

// Joins place, magnitude and intensity, leaving out whichever of the last two is unknown. An event
// with no place, no magnitude and code "5-" reads "震源不明 震度5弱".
QString eventLine(const EarthquakeEvent& event) {
    const QString place = placeOf(event);
    QStringList parts = {place.isEmpty() ? QStringLiteral("震源不明") : place};
    if (event.magnitude > 0) {
        parts.append(magnitudeText(event));
    }
    const QString label = shindoOf(event).first;
    if (label != u"-") {
        parts.append(QStringLiteral("震度") + label);
    }
    return parts.join(u' ');
}

QString shindoCode(const EarthquakeEvent& event) {
    const QString code = event.maxShindo.trimmed();
    if (!isBlankCode(code)) {
        return code;
    }
    if (formatting::isKnownNumber(event.maxEstimatedIntensity)) {
        // Rounds to the nearest whole number, halves upwards for positive values: 2.5 gives "3"
        // and 2.4 gives "2".
        return QString::number(std::lround(*event.maxEstimatedIntensity));
    }
    return QStringLiteral("-");
}

// An estimate of 3, a magnitude of 5.5 or an intensity code of 3 is each enough alone. Because
// shindoCode rounds, a known estimate of 2.6 fails the first test but still passes the last one as
// "3" when the event has no code.
bool isSignificant(const EarthquakeEvent& event) {
    if (event.cancelled) {
        return false;
    }
    if (event.maxEstimatedIntensity.value_or(0) >= 3 || event.magnitude >= 5.5) {
        return true;
    }
    QString digits = shindoCode(event);
    // Drops the sign of codes such as "5-" so that they compare as 5. The code "-" leaves an empty
    // string, whose conversion fails and makes the event not significant.
    digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    bool ok = false;
    const int value = digits.toInt(&ok);
    return ok && value >= 3;
}

// Sorts its own copy, so the caller's list keeps its order. A time that does not parse counts as 0
// and falls behind later times; equal times keep their incoming order.
QList<EarthquakeEvent> newestFirst(QList<EarthquakeEvent> events) {
    std::stable_sort(events.begin(), events.end(),
                     [](const EarthquakeEvent& a, const EarthquakeEvent& b) {
                         return iso_time::parse(a.originTime).value_or(0) >
                                iso_time::parse(b.originTime).value_or(0);
                     });
    return events;
}

ordered_json earthquakeRows(const QList<EarthquakeEvent>& ordered, const QDateTime& now) {
    ordered_json rows = ordered_json::array();
    for (const EarthquakeEvent& event : ordered) {
        if (event.cancelled || placeOf(event).isEmpty()) {
            continue;
        }
        const auto [label, color] = shindoOf(event);
        rows.push_back({{"time", utf8(clockFromIso(event.originTime, now))},
                        {"place", utf8(placeOf(event))},
                        {"mag", utf8(magnitudeText(event))},
                        {"shindo", utf8(label == u"-" ? QString() : label)},
                        {"color", utf8(color)}});
        // The limit counts rows written, not events seen, so skipped events do not use up places.
        if (rows.size() == kMaxEarthquakes) {
            break;
        }
    }
    return rows;
}

int tsunamiRank(const TsunamiAlert& alert) {
    const QString text = alert.level + u' ' + alert.headline;
    const auto containsAny = [&text](std::initializer_list<const char16_t*> words) {
        return std::any_of(words.begin(), words.end(), [&text](const char16_t* word) {
            return text.contains(QStringView(word));
        });
    };
    // The strongest words must be tested first: "大津波警報" also contains "警報" and would otherwise
    // stop at rank 2.
    if (containsAny({u"大津波", u"红色"})) {
        return 3;
    }
    if (containsAny({u"警报", u"警報", u"Warning"})) {
        return 2;
    }
    if (containsAny({u"注意", u"Watch", u"黄色"})) {
        return 1;
    }
    return 0;
}

QString tsunamiColor(int rank) {
    // The palette call takes 0 or a rank raised by one, so ranks 1, 2 and 3 are passed as 2, 3 and
    // 4.
    return tsunami_palette::tsunamiToneForRank(rank > 0 ? rank + 1 : 0).accentHex();
}

ordered_json groupJson(const TsunamiGroup& group) {
    ordered_json rows = ordered_json::array();
    for (qsizetype i = 0; i < std::min<qsizetype>(group.rows.size(), kMaxGroupRows); ++i) {
        rows.push_back(group.rows[i].toJson());
    }
    // The total is the group's full row count, not the number listed: a group of 7 rows carries 4
    // of them and a total of 7.
    return {{"label", utf8(group.label)},      {"color", utf8(group.colorHex)},
            {"accent", utf8(group.accentHex)}, {"dark", group.darkText()},
            {"total", group.rows.size()},      {"rows", rows}};
}

// Drills are ignored altogether. A cancelled alert matters only when nothing is in force, where it
// changes the wording from no alert to alert lifted.
ordered_json tsunamiBlock(const QList<TsunamiAlert>& alerts) {
    QList<TsunamiAlert> inForce;
    bool cleared = false;
    for (const TsunamiAlert& alert : alerts) {
        if (alert.drill) {
            continue;
        }
        if (alert.cancelled) {
            cleared = true;
        } else {
            inForce.append(alert);
        }
    }
    if (inForce.isEmpty()) {
        // Carries the same keys as the active form below, so a reader needs no special case for a
        // quiet state.
        return {{"active", false},
                {"level", cleared ? "海啸警报已解除" : "无生效海啸警报"},
                {"areas", ""},
                {"detail", cleared ? "最近一条海啸信息已经解除" : "JMA / 自然资源部暂无海啸信息"},
                {"time", ""},
                {"color", cleared ? "#9AA0A6" : "#A8D4FF"},
                {"left", "▼预计抵达"},
                {"right", "▼最大波高"},
                {"groups", ordered_json::array()}};
    }
    // Puts the highest rank in front, since that alert alone supplies the level, headline, time,
    // colour and table. The sort is stable, so the first one given wins among equals.
    std::stable_sort(inForce.begin(), inForce.end(),
                     [](const TsunamiAlert& a, const TsunamiAlert& b) {
                         return tsunamiRank(a) > tsunamiRank(b);
                     });
    QStringList areas;
    for (const TsunamiAlert& alert : inForce) {
        // Regions come before detailed areas, and names are compared after trimming. Going through
        // the alerts by rank lets the strongest fill the limited places first.
        QStringList names = alert.regions;
        for (const TsunamiAreaInfo& area : alert.areas) {
            names.append(area.name);
        }
        for (const QString& name : names) {
            const QString trimmed = name.trimmed();
            if (!trimmed.isEmpty() && !areas.contains(trimmed) && areas.size() < kMaxTsunamiAreas) {
                areas.append(trimmed);
            }
        }
        if (areas.size() == kMaxTsunamiAreas) {
            break;
        }
    }
    const TsunamiAlert& first = inForce.front();
    // The trim only decides whether headlineText is blank; when it is used, it goes out with its
    // spacing unchanged. The level falls back to this headline.
    const QString headline =
        first.headlineText.trimmed().isEmpty() ? first.headline.trimmed() : first.headlineText;
    const QString level = first.level.trimmed().isEmpty() ? headline : first.level.trimmed();
    const TsunamiTable table = tsunami_table_builder::buildTsunamiTable(first);
    ordered_json groups = ordered_json::array();
    for (qsizetype i = 0; i < std::min<qsizetype>(table.groups.size(), kMaxGroups); ++i) {
        groups.push_back(groupJson(table.groups[i]));
    }
    return {{"active", true},
            {"level", utf8(level)},
            {"areas", utf8(areas.join(QStringLiteral(" · ")))},
            {"detail", utf8(headline)},
            {"time", utf8(clockFromText(first.issueTime))},
            {"color", utf8(tsunamiColor(tsunamiRank(first)))},
            {"left", utf8(table.left)},
            {"right", utf8(table.right)},
            {"groups", groups}};
}

ordered_json attentionRow(const char* kind, const QString& text, const QString& time,
                          const QString& color) {
    return {{"kind", kind}, {"text", utf8(text)}, {"time", utf8(time)}, {"color", utf8(color)}};
}

// The order of adding is the priority: up to two active events, then the tsunami, then recent
// significant earthquakes. The cut at the end removes from the back, so two active events and a
// tsunami leave no room for the rest.
ordered_json attentionRows(const QList<EarthquakeEvent>& activeEews, const QDateTime& now,
                           const QList<EarthquakeEvent>& ordered, const ordered_json& block) {
    ordered_json rows = ordered_json::array();
    QSet<QString> used;
    for (qsizetype i = 0; i < std::min<qsizetype>(activeEews.size(), 2); ++i) {
        const EarthquakeEvent& event = activeEews[i];
        if (used.contains(event.id)) {
            continue;
        }
        used.insert(event.id);
        QString color = shindoOf(event).second;
        if (event.isEew) {
            // The wording of the kind or an intensity of at least 4.5 makes it a warning. An
            // intensity that cannot be read counts as -1.0, so it never raises the colour by
            // itself.
            const bool warning =
                event.kind.contains(u"警報") || event.kind.contains(u"警报") ||
                jma_intensity::shindoToValue(event.maxShindo).value_or(-1.0) >= 4.5;
            color = warning ? QStringLiteral("#FF2D55") : QStringLiteral("#FF9500");
        }
        rows.push_back(attentionRow(event.isEew ? "速报" : "测定", eventLine(event),
                                    clockFromIso(event.originTime, now), color));
    }
    if (block["active"].get<bool>()) {
        const std::string level = block["level"].get<std::string>();
        const std::string areas = block["areas"].get<std::string>();
        rows.push_back({{"kind", "海啸"},
                        {"text", areas.empty() ? level : level + " · " + areas},
                        {"time", block["time"]},
                        {"color", block["color"]}});
    }
    int significant = 0;
    for (const EarthquakeEvent& event : ordered) {
        if (significant == 3) {
            break;
        }
        if (!isSignificant(event)) {
            continue;
        }
        // Counted before the duplicate test, so the loop covers the three newest significant
        // events rather than three new rows. If one of them is already shown as active, at most
        // two are added.
        ++significant;
        if (used.contains(event.id)) {
            continue;
        }
        used.insert(event.id);
        rows.push_back(attentionRow("地震", eventLine(event), clockFromIso(event.originTime, now),
                                    shindoOf(event).second));
    }
    while (rows.size() > kMaxAttention) {
        rows.erase(rows.size() - 1);
    }
    return rows;
}

}  // namespace

namespace home_widget_service {

ordered_json buildHomeWidgetPayload(const QList<EarthquakeEvent>& activeEews,
                                    const QList<TsunamiAlert>& tsunamiAlerts,
                                    const QList<EarthquakeEvent>& events, const QDateTime& now) {
    const QList<EarthquakeEvent> ordered = newestFirst(events);
    ordered_json block = tsunamiBlock(tsunamiAlerts);
    // Reads the block, so it has to run before the return statement moves the block into the
    // payload.
    ordered_json attention = attentionRows(activeEews, now, ordered, block);
    return {{"updatedAt", now.toMSecsSinceEpoch()},
            {"earthquakes", earthquakeRows(ordered, now)},
            {"tsunami", std::move(block)},
            {"attention", std::move(attention)}};
}

}  // namespace home_widget_service

HomeWidgetService& HomeWidgetService::instance() {
    static HomeWidgetService service;
    return service;
}

bool HomeWidgetService::push(const nlohmann::ordered_json&) {
    return false;
}

}  // namespace varnek
