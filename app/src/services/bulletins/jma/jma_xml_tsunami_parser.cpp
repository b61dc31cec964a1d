/*
 * Turns one JMA tsunami telegram into a TsunamiAlert. parse reads area and station lines from the
 * Tsunami block, or area lines from the headline's Information blocks when the body gives none.
 * The level, the cancelled state, the regions and the headline are all derived from those lines,
 * so the lines must be complete first. Each area line carries the name of its section, which
 * decides whether it counts towards the level, the lifting of forecasts and the regions. The clock
 * is used to tell whether a bulletin without a level has run out.
 */
#include "services/bulletins/jma/jma_xml_tsunami_parser.h"

#include <QDateTime>
#include <QTimeZone>

#include <chrono>
#include <cstdio>
#include <initializer_list>

#include "clock/clock.h"
#include "clock/iso_time.h"
#include "services/bulletins/distinct_texts.h"
#include "services/bulletins/jma/jma_xml_dom.h"

namespace varnek {
namespace {

namespace jmaxml = jma_xml_dom;

// Japan keeps UTC+9 all year, so a fixed 32,400,000 ms is enough and no time zone data is needed.
constexpr qint64 kJapanOffsetMs = 9LL * 60 * 60 * 1000;
// The first three equal the element names that readTsunamiBlock copies into the section field;
// comparisons fail silently if the two drift apart.
constexpr QStringView kForecastSection = u"Forecast";
constexpr QStringView kEstimationSection = u"Estimation";
constexpr QStringView kObservationSection = u"Observation";
constexpr QStringView kInformationSection = u"Information";

bool tsunamiTextContainsAny(const QString& text, std::initializer_list<const char16_t*> words) {
    for (const char16_t* word : words) {
        if (text.contains(QStringView(word))) {
            return true;
        }
    }
    return false;
}

// Japan wall time, "2011-03-11 15:14:00": fixed width, so text order is time order.
// Written by hand: a telegram has hundreds of times, and QDateTime's formatting
// went through the locale for each of them.
QString japanTime(qint64 epochMs) {
    using namespace std::chrono;
    // The offset is added to the instant and the sum read as if it were UTC: 06:14 UTC comes out
    // as 15:14.
    const sys_time<milliseconds> wallTime{milliseconds(epochMs + kJapanOffsetMs)};
    // floor rounds towards the past, so a time before 1970 still gets the right day and a time of
    // day that is not negative.
    const sys_days day = floor<days>(wallTime);
    const year_month_day date(day);
    const int year = int(date.year());
    if (year < 1 || year > 9999) {  // where QDate's calendar has no year 0, and wider years
        return QDateTime::fromMSecsSinceEpoch(epochMs + kJapanOffsetMs, QTimeZone::utc())
            .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    const hh_mm_ss<milliseconds> time(wallTime - day);
    // Years of one to four digits make exactly 19 characters and the terminator, well within the
    // buffer. Milliseconds are cut off, not rounded.
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d", year, unsigned(date.month()),
                  unsigned(date.day()), int(time.hours().count()), int(time.minutes().count()),
                  int(time.seconds().count()));
    return QString::fromLatin1(text);
}

// The child time of an element in Japan time; the raw text when it does not read.
QString timeText(pugi::xml_node element, std::string_view child) {
    if (!element) {
        return QString();
    }
    const QString raw = jmaxml::text(element, child);
    // A time that does not parse is passed on as written, so the fixed width holds for parsed
    // times alone.
    const std::optional<qint64> epochMs = iso_time::parse(raw);
    return epochMs ? japanTime(*epochMs) : raw;
}

struct HeightReading {
    std::optional<double> value{};
    QString text{};
    QString unit{};
};

// An element without a TsunamiHeight gives no value and an empty text, but still the unit "m". The
// description is kept beside the number because a height may be given in words.
HeightReading readHeight(pugi::xml_node element) {
    const pugi::xml_node height = jmaxml::direct(element, "TsunamiHeight");
    HeightReading reading;
    if (height) {
        reading.value = jmaxml::readNumberFrom(jmaxml::innerText(height), "tsunami height", 0);
    }
    reading.text = jmaxml::attribute(height, "description").value_or(QString()).trimmed();
    reading.unit = jmaxml::attribute(height, "unit").value_or(QStringLiteral("m")).trimmed();
    return reading;
}

// "大津波警報：発表" and "津波警報 2" name the kind without their decorations.
QString cleanedKind(const QString& kindName) {
    // Spaces go first, then trailing digits, then the suffix. "津波警報 2" becomes "津波警報2" and then
    // "津波警報"; "大津波警報：発表" has no digits at the end and loses its last three characters. Only ASCII
    // digits are cut.
    QString cleaned;
    cleaned.reserve(kindName.size());
    for (const QChar c : kindName) {
        if (!c.isSpace()) {
            cleaned.append(c);
        }
    }
    qsizetype end = cleaned.size();
    while (end > 0 && cleaned.at(end - 1) >= u'0' && cleaned.at(end - 1) <= u'9') {
        --end;
    }
    cleaned.truncate(end);
    if (cleaned.endsWith(u"：発表")) {
        cleaned.chop(3);
    }
    return cleaned.trimmed();
}

// Names what an area line without a Kind element stands for. A section that is neither Forecast
// nor Estimation counts as observed.
QString sectionDefaultKind(const QString& section) {
    if (section == kForecastSection) {
        return QStringLiteral("予想");
    }
    return section == kEstimationSection ? QStringLiteral("推定") : QStringLiteral("観測");
}

// Offshore gauges are drawn apart from tide stations: by their sensor, or in
// observations by a name "off" the coast.
bool isOffshoreStation(const TsunamiStationInfo& station, const QString& section) {
    if (tsunamiTextContainsAny(station.sensor, {u"波浪計", u"水圧計", u"波浪计", u"水压计"})) {
        return true;
    }
    return section == kObservationSection && tsunamiTextContainsAny(station.name, {u"沖", u"冲"});
}

TsunamiAreaInfo forecastAreaLine(pugi::xml_node item, const QString& section,
                                 const QString& areaName) {
    const pugi::xml_node kind = jmaxml::direct(jmaxml::direct(item, "Category"), "Kind");
    const QString kindName = jmaxml::text(kind, "Name");
    const pugi::xml_node firstHeight = jmaxml::direct(item, "FirstHeight");
    const pugi::xml_node maxHeight = jmaxml::direct(item, "MaxHeight");
    const HeightReading height = readHeight(maxHeight);
    TsunamiAreaInfo line;
    line.name = areaName;
    // The element decides, not its text: a Kind with an empty name gives an empty kind and not the
    // section's default.
    line.kind = kind ? cleanedKind(kindName) : sectionDefaultKind(section);
    line.section = section;
    // The grade is taken from the name as written, while the kind field gets the cleaned form.
    line.grade = kind ? tsunami_alert::tsunamiGradeFromKind(kindName) : QString();
    line.arrivalTime = timeText(firstHeight, "ArrivalTime");
    line.arrivalCondition = jmaxml::text(firstHeight, "Condition");
    line.maxHeight = height.value;
    line.maxHeightText = height.text;
    line.maxHeightUnit = height.unit;
    line.maxHeightCondition = jmaxml::text(maxHeight, "Condition");
    return line;
}

TsunamiStationInfo stationLine(pugi::xml_node station, const QString& section,
                               const QString& areaName, const QString& areaCode) {
    // The names on the left match the list by position, so the two must be changed together.
    const auto [name, code, sensor, firstHeight, maxHeight, currentHeight] = jmaxml::directChildren(
        station, {"Name", "Code", "Sensor", "FirstHeight", "MaxHeight", "CurrentHeight"});
    const HeightReading highest = readHeight(maxHeight);
    const HeightReading current = readHeight(currentHeight);
    // Without an area code, the station code supplies its first three characters: "20001" gives
    // "200".
    TsunamiStationInfo line;
    line.name = jmaxml::innerText(name);
    line.code = jmaxml::innerText(code);
    line.sensor = jmaxml::innerText(sensor);
    line.areaName = areaName;
    // A station code begins with its forecast area's code.
    line.areaCode = areaCode.isEmpty() ? line.code.left(3) : areaCode;
    line.arrivalTime = timeText(firstHeight, "ArrivalTime");
    line.arrivalCondition = jmaxml::text(firstHeight, "Condition");
    line.firstWave = jmaxml::text(firstHeight, "Initial");
    line.maxHeight = highest.value;
    line.maxHeightText = highest.text;
    line.maxHeightUnit = highest.unit;
    line.maxHeightCondition = jmaxml::text(maxHeight, "Condition");
    line.maxHeightTime = timeText(maxHeight, "DateTime");
    line.currentHeight = current.value;
    line.currentHeightText = current.text;
    line.currentCondition = jmaxml::text(currentHeight, "Condition");
    // Either Revise may be missing; trimming then removes the joining space, and two missing ones
    // leave an empty text.
    line.revised =
        (jmaxml::text(firstHeight, "Revise") + u' ' + jmaxml::text(maxHeight, "Revise")).trimmed();
    // This comes after the sensor and the name are set, since the test reads them from the line
    // itself.
    line.offshore = isOffshoreStation(line, section);
    return line;
}

// Fills both lists in document order. A telegram without a Tsunami element has no children to walk
// and leaves the lists as they were.
void readTsunamiBlock(pugi::xml_node tsunami, QList<TsunamiAreaInfo>& areas,
                      QList<TsunamiStationInfo>& stations) {
    for (pugi::xml_node block = tsunami.first_child(); block; block = block.next_sibling()) {
        if (block.type() != pugi::node_element) {
            continue;
        }
        const std::string_view name = jmaxml::localName(block);
        // Other children of the Tsunami block are passed over, so the section field is one of
        // these three names.
        if (name != "Forecast" && name != "Estimation" && name != "Observation") {
            continue;
        }
        const QString section = QString::fromLatin1(name.data(), qsizetype(name.size()));
        for (pugi::xml_node item = block.first_child(); item; item = item.next_sibling()) {
            if (!jmaxml::isNamed(item, "Item")) {
                continue;
            }
            const pugi::xml_node area = jmaxml::direct(item, "Area");
            const QString areaName = jmaxml::text(area, "Name");
            const QString areaCode = jmaxml::text(area, "Code");
            // An item without an area name gives no area line, yet its stations are still read
            // below, with an empty area name.
            if (!areaName.isEmpty()) {
                areas.append(forecastAreaLine(item, section, areaName));
            }
            for (pugi::xml_node station = item.first_child(); station;
                 station = station.next_sibling()) {
                if (jmaxml::isNamed(station, "Station")) {
                    stations.append(stationLine(station, section, areaName, areaCode));
                }
            }
        }
    }
}

// Bulletins that carry their areas only in the headline's Information block.
void readInformationAreas(const std::vector<pugi::xml_node>& blocks,
                          QList<TsunamiAreaInfo>& areas) {
    for (const pugi::xml_node information : blocks) {
        for (pugi::xml_node item = information.first_child(); item; item = item.next_sibling()) {
            if (!jmaxml::isNamed(item, "Item")) {
                continue;
            }
            // One kind applies to all areas of the item, so each of them gets the same kind and
            // grade.
            const QString kindName = jmaxml::text(jmaxml::direct(item, "Kind"), "Name");
            const pugi::xml_node holder = jmaxml::direct(item, "Areas");
            for (pugi::xml_node area = holder.first_child(); area; area = area.next_sibling()) {
                if (!jmaxml::isNamed(area, "Area")) {
                    continue;
                }
                TsunamiAreaInfo line;
                line.name = jmaxml::text(area, "Name");
                line.kind = cleanedKind(kindName);
                line.section = kInformationSection.toString();
                line.grade = tsunami_alert::tsunamiGradeFromKind(kindName);
                // Matches the unit that readHeight gives when no height is stated.
                line.maxHeightUnit = QStringLiteral("m");
                areas.append(std::move(line));
            }
        }
    }
}

// Takes the highest grade among forecast and headline areas. Estimations and observations are left
// out, so a measured wave does not set an alert level by itself.
QString highestLevel(const QList<TsunamiAreaInfo>& areas) {
    bool major = false, warning = false, watch = false, forecast = false;
    for (const TsunamiAreaInfo& area : areas) {
        if (area.section != kForecastSection && area.section != kInformationSection) {
            continue;
        }
        const QString grade = area.grade.value_or(QString());
        // 大津波警報 contains 津波警報, so a major warning sets both flags. The tests below therefore run
        // from the highest grade down.
        major = major || grade.contains(u"大津波警報");
        warning = warning || grade.contains(u"津波警報");
        watch = watch || grade.contains(u"津波注意報");
        forecast = forecast || grade.contains(u"津波予報");
    }
    if (major) {
        return QStringLiteral("大津波警報");
    }
    if (warning) {
        return QStringLiteral("津波警報");
    }
    if (watch) {
        return QStringLiteral("津波注意報");
    }
    return forecast ? QStringLiteral("津波予報") : QString();
}

// Compares whole texts, unlike highestLevel. A grade with anything added gives an empty text,
// which keeps its area out of the regions.
QString englishGrade(const QString& grade) {
    if (grade == u"大津波警報") {
        return QStringLiteral("MajorWarning");
    }
    if (grade == u"津波警報") {
        return QStringLiteral("Warning");
    }
    if (grade == u"津波注意報") {
        return QStringLiteral("Watch");
    }
    return grade == u"津波予報" ? QStringLiteral("Forecast") : QString();
}

int rank(const QString& label) {
    // This has to come before the next test, because 大津波警報 also contains 津波警報 and would otherwise
    // rank 3.
    if (label.contains(u"大津波")) {
        return 4;
    }
    if (label.contains(u"津波警報")) {
        return 3;
    }
    if (label.contains(u"津波注意報")) {
        return 2;
    }
    return label.contains(u"津波予報") ? 1 : 0;
}

// "津波注意報（解除）" names 津波注意報: brackets, "解除" and "取消" removed.
QString withoutBracketsAndLifts(const QString& kind) {
    QString stripped;
    qsizetype at = 0;
    while (at < kind.size()) {
        const QChar c = kind.at(at);
        if (c == u'（' || c == u'(') {
            // In "津波注意報（解除）" the bracket opens at index 5 and closes at 8, so reading goes on at 9
            // and "津波注意報" is left. Full-width and ASCII brackets may close each other.
            qsizetype close = at + 1;
            while (close < kind.size() && kind.at(close) != u'）' && kind.at(close) != u')') {
                ++close;
            }
            // A bracket that is never closed is kept as ordinary text, so the words after it are
            // not lost.
            if (close < kind.size()) {
                at = close + 1;
                continue;
            }
        }
        stripped.append(c);
        ++at;
    }
    return stripped.remove(QStringLiteral("解除")).remove(QStringLiteral("取消")).trimmed();
}

// The grade a cancellation lifts: the highest-ranked kind, the shortest among equals.
QString cancelledLabel(const QList<TsunamiAreaInfo>& areas) {
    DistinctTexts labels;
    for (const TsunamiAreaInfo& area : areas) {
        const QString label = withoutBracketsAndLifts(area.kind);
        if (!label.isEmpty()) {
            labels.add(label);
        }
    }
    QString best;
    // Starting below the lowest rank lets a label of rank 0 replace the empty start value.
    // Otherwise the empty text would win the length comparison against it.
    int bestRank = -1;
    for (const QString& label : labels.list()) {
        const int labelRank = rank(label);
        // Both comparisons are strict, so among labels of equal rank and length the first in the
        // bulletin stays.
        if (labelRank > bestRank || (labelRank == bestRank && label.size() < best.size())) {
            best = label;
            bestRank = labelRank;
        }
    }
    return best;
}

// True when the bulletin has forecast lines and each one names a lift. One area still under a
// forecast is enough for false.
bool allForecastsLifted(const QList<TsunamiAreaInfo>& areas) {
    bool anyForecast = false;
    for (const TsunamiAreaInfo& area : areas) {
        if (area.section != kForecastSection) {
            continue;
        }
        anyForecast = true;
        if (!area.kind.contains(u"解除") && !area.kind.contains(u"取消")) {
            return false;
        }
    }
    // Without this flag a bulletin with no forecast lines would count as lifted.
    return anyForecast;
}

// A cancelled alert lists the plain names of its areas from all sections. An alert in force lists
// forecast areas with a known grade, as in "name · Warning"; areas taken from the headline give no
// regions then.
QStringList regionTexts(const QList<TsunamiAreaInfo>& areas, bool cancelled) {
    DistinctTexts regions;
    for (const TsunamiAreaInfo& area : areas) {
        if (cancelled) {
            if (!area.name.isEmpty()) {
                regions.add(area.name);
            }
            continue;
        }
        const QString english = englishGrade(area.grade.value_or(QString()));
        if (area.section == kForecastSection && !english.isEmpty()) {
            regions.add(area.name + QStringLiteral(" · ") + english);
        }
    }
    return regions.list();
}

}  // namespace

std::optional<TsunamiAlert> JmaXmlTsunamiParser::parse(QByteArrayView utf8) const {
    // The list holds the names that firstBelow and below ask for in this method, so a new lookup
    // of that sort needs its name here.
    const jmaxml::Document document(utf8, {"Head", "Tsunami", "Headline", "Information", "Comments",
                                           "Magnitude", "Hypocenter", "Station"});
    const pugi::xml_node root = document.root();
    if (!jmaxml::isNamed(root, "Report")) {
        return std::nullopt;
    }
    const pugi::xml_node head = document.firstBelow("Head");
    const pugi::xml_node control = jmaxml::direct(root, "Control");
    const QString kind = jmaxml::text(head, "InfoKind");
    // One sign is enough: either of the two kinds, a Tsunami element, or 津波 in the control title.
    // A telegram with an unfamiliar kind is still read if its body is about a tsunami.
    if (kind != u"津波情報" && kind != u"津波警報・注意報・予報" &&
        !document.firstBelow("Tsunami") && !jmaxml::text(control, "Title").contains(u"津波")) {
        return std::nullopt;
    }
    TsunamiAlert alert;
    alert.source = QStringLiteral("JMA XML");
    alert.kind = kind;
    alert.infoType = jmaxml::text(head, "InfoType");
    const QString title = jmaxml::text(head, "Title");
    const QString rawHeadline =
        jmaxml::innerText(jmaxml::first(document.firstBelow("Headline"), "Text"));
    // The untrimmed headline is tested because the next step removes the drill banner from a copy,
    // and with it possibly the one mention of 訓練.
    alert.drill =
        jmaxml::text(control, "Status").contains(u"訓練") || rawHeadline.contains(u"訓練");
    alert.headlineText =
        QString(rawHeadline).remove(QStringLiteral("＊＊＊これは訓練です＊＊＊")).trimmed();
    const std::optional<qint64> reportMs = iso_time::parse(jmaxml::text(head, "ReportDateTime"));
    const std::optional<qint64> validMs = iso_time::parse(jmaxml::text(head, "ValidDateTime"));

    // Station lines are large: growing the list would move each of them again.
    alert.stations.reserve(qsizetype(document.below("Station").size()));
    readTsunamiBlock(document.firstBelow("Tsunami"), alert.areas, alert.stations);
    // The headline areas are a substitute, not an addition. Reading them as well would list areas
    // twice when the body already has them.
    if (alert.areas.isEmpty()) {
        readInformationAreas(document.below("Information"), alert.areas);
    }
    DistinctTexts comments;
    jmaxml::forEachNamed(document.firstBelow("Comments"), "Text", [&](pugi::xml_node text) {
        const QString comment = jmaxml::innerText(text);
        if (!comment.isEmpty()) {
            comments.add(comment);
        }
    });
    alert.comments = comments.list();

    // Needs the final list of areas, so it follows both readers.
    alert.level = highestLevel(alert.areas);
    const bool headlineLifts = tsunamiTextContainsAny(
        rawHeadline, {u"を取り消します", u"を解除します", u"を解除しました", u"は解除しました"});
    bool cancelled = alert.infoType == u"取消" || alert.infoType == u"解除" ||
                     alert.infoType == u"取消（解除）" || allForecastsLifted(alert.areas);
    // Lifting words in the headline count only when no level is left. A bulletin that lifts a
    // warning for one coast while 津波注意報 stays for another is still in force.
    if (!cancelled && headlineLifts) {
        cancelled = alert.level.isEmpty();
    }
    // Expiry needs an empty level and a readable ValidDateTime, and begins after that instant, not
    // at it. The result depends on the clock, so the same telegram can read as active now and as
    // expired later.
    const bool expired =
        !cancelled && alert.level.isEmpty() && validMs && m_clock.nowMs() > *validMs;
    alert.cancelled = cancelled || expired;
    // Expired alerts are passed as cancelled too, so their regions are plain area names.
    alert.regions = regionTexts(alert.areas, alert.cancelled);

    // The label falls back from the level to the lifted kind and then to a general name. A
    // withdrawn bulletin whose forecast still has the grade 津波警報 becomes "津波警報（解除）". An expired
    // one has no level by definition and starts at the second step.
    if (alert.cancelled) {
        QString label = alert.level;
        if (label.isEmpty()) {
            label = cancelledLabel(alert.areas);
        }
        if (label.isEmpty()) {
            label = QStringLiteral("津波情報");
        }
        alert.headline =
            label + (expired ? QStringLiteral("（已失效）") : QStringLiteral("（解除）"));
    } else if (!alert.level.isEmpty()) {
        alert.headline = alert.level;
    } else if (!title.isEmpty()) {
        alert.headline = title;
    } else {
        alert.headline = kind.isEmpty() ? QStringLiteral("津波情報") : kind;
    }

    alert.eventId = jmaxml::text(head, "EventID");
    alert.serial = jmaxml::readSerial(jmaxml::text(head, "Serial"));
    // Text in Japan time here and a UTC date below describe the same instant. A report time that
    // does not parse leaves the text empty and reportedAt unset.
    alert.issueTime = reportMs ? japanTime(*reportMs) : QString();
    if (reportMs) {
        alert.reportedAt = QDateTime::fromMSecsSinceEpoch(*reportMs, QTimeZone::utc());
    }
    alert.magnitude = jmaxml::innerText(document.firstBelow("Magnitude"));
    alert.hypocenter =
        jmaxml::text(jmaxml::direct(document.firstBelow("Hypocenter"), "Area"), "Name");
    alert.editorialOffice = jmaxml::text(control, "EditorialOffice");
    return alert;
}

}  // namespace varnek
