/*
 * Chooses a layout by a bulletin's source and content and turns its areas or region texts into
 * display rows. The agency layouts find a level style for each entry, split arrival and height
 * where needed, and hand the row to a collector that merges rows by key and sorts the groups by
 * rank. Bulletins outside those layouts become a single group in listed order. Colours come from
 * the shared tsunami tones, while labels come from the level, the headline or a fixed fallback.
 */
#include "hazard/tsunami_table_builder.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "hazard/palette_color.h"
#include "hazard/tsunami_palette.h"
#include "texts/formatting.h"
#include "texts/noaa_str.h"

namespace varnek {

// Copies the tone's colours as hex text. A rank outside 0..4 gets the strongest colours but keeps
// its own number, which still decides the sorting. The shared level styles in the header call this
// during static initialisation; the tone table is constexpr and therefore ready by then.
TsunamiLevelStyle TsunamiLevelStyle::forRank(int rank, const QString& label) {
    const TsunamiTone& tone = tsunami_palette::tsunamiToneForRank(rank);
    return {rank, hexOf(tone.fill), hexOf(tone.accent), label};
}

namespace tsunami_table_builder {
namespace {

const QString kEmptyForecast = QStringLiteral("暂无岸段预报");

// The day, half of the day and clock time of an arrival text.
struct ClockParts {
    QString day;
    QString period;
    QString time;
};

// Hours 0 to 11 are 午前 and 12 onwards 午後. The clock text itself stays in 24-hour form, so 16:22 is
// shown as 午後 with "16:22".
QString periodOf(int hour) {
    return hour > 11 ? QStringLiteral("午後") : QStringLiteral("午前");
}

// Pads the hour to two digits: hour 9 with minutes "05" gives "09:05". The minutes stay text, so
// their leading zero survives.
QString clockText(int hour, const QString& minutes) {
    return QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minutes);
}

// Arrival texts come as ISO date-times, bare clock times or words ("第1波到達");
// times stay in the zone they are written in.
ClockParts clockPartsOf(const QString& arrival) {
    static const QRegularExpression dateTime(
        QStringLiteral("([0-9]{4})-([0-9]{2})-([0-9]{2})[ T]([0-9]{1,2}):([0-9]{2})"));
    static const QRegularExpression clock(QStringLiteral("([0-9]{1,2}):([0-9]{2})"));
    const QString text = arrival.trimmed();
    if (text.isEmpty()) {
        return {};
    }
    // Must be tried before the bare clock pattern, which would also match inside a date-time and
    // lose the day. "2024-01-05T16:22" gives "5日", "午後" and "16:22"; the conversion to a number
    // drops the day's leading zero.
    if (const QRegularExpressionMatch match = dateTime.match(text); match.hasMatch()) {
        const int hour = match.captured(4).toInt();
        return {QString::number(match.captured(3).toInt()) + QStringLiteral("日"), periodOf(hour),
                clockText(hour, match.captured(5))};
    }
    // The pattern is not anchored, so a clock time inside other words is picked out and the words
    // around it are dropped.
    if (const QRegularExpressionMatch match = clock.match(text); match.hasMatch()) {
        const int hour = match.captured(1).toInt();
        return {QString(), periodOf(hour), clockText(hour, match.captured(2))};
    }
    return {QString(), QString(), text};
}

// "3m" is height "3" and unit "m"; words and other forms stay whole.
std::pair<QString, QString> splitHeightUnit(const QString& heightText) {
    // Anchored at both ends, so "1〜3m" splits into "1〜3" and "m", while "10m超" stays whole with an
    // empty unit. Full-width digits are accepted as well.
    static const QRegularExpression numberWithUnit(
        QStringLiteral("^([0-9０-９][0-9０-９.,\\-~〜]*)\\s*(cm|m|米)$"));
    const QString text = heightText.trimmed();
    if (text != u"—" && text != u"不明") {
        if (const QRegularExpressionMatch match = numberWithUnit.match(text); match.hasMatch()) {
            return {match.captured(1), match.captured(2)};
        }
    }
    return {text, QString()};
}

// Groups keyed by label in order of creation; a group's style is fixed when it
// is created.
class GroupCollector {
public:
    void add(const QString& key, const TsunamiLevelStyle& style, TsunamiTableRow row) {
        auto it = std::find_if(m_groups.begin(), m_groups.end(),
                               [&](const Entry& entry) { return entry.key == key; });
        if (it == m_groups.end()) {
            // Appending can move the list's storage, so the iterator is taken again from the new
            // end before it is used.
            m_groups.append({key, style, {}});
            it = std::prev(m_groups.end());
        }
        it->rows.append(std::move(row));
    }

    // Strongest first; equal ranks keep their order of creation.
    QList<TsunamiGroup> groups() const {
        // Sorts a copy, so the collector stays unchanged and the rows can be moved out of the
        // copied entries below.
        QList<Entry> ordered = m_groups;
        std::stable_sort(ordered.begin(), ordered.end(), [](const Entry& a, const Entry& b) {
            return a.style.rank > b.style.rank;
        });
        QList<TsunamiGroup> groups;
        groups.reserve(ordered.size());
        for (Entry& entry : ordered) {
            groups.append({entry.style.label, entry.style.fillHex, entry.style.accentHex,
                           std::move(entry.rows)});
        }
        return groups;
    }

private:
    struct Entry {
        QString key;
        TsunamiLevelStyle style;
        QList<TsunamiTableRow> rows;
    };
    QList<Entry> m_groups;
};

// Takes the first source that has something: the bulletin's own text, the number with its unit,
// then the condition word. The final 不明 keeps the height cell from being blank.
QString jmaHeightText(const TsunamiAreaInfo& area) {
    if (const QString text = area.maxHeightText.trimmed(); !text.isEmpty()) {
        return text;
    }
    if (formatting::isKnownNumber(area.maxHeight)) {
        return formatting::formatNumber(*area.maxHeight, 1) + area.maxHeightUnit;
    }
    const QString condition = area.maxHeightCondition.trimmed();
    return condition.isEmpty() ? QStringLiteral("不明") : condition;
}

TsunamiTable jmaTable(const TsunamiAlert& alert) {
    GroupCollector collector;
    for (const TsunamiAreaInfo& area : alert.areas) {
        const QString name = area.name.trimmed();
        if (name.isEmpty()) {
            continue;
        }
        // The kind is consulted only when the grade is absent; a grade that is present but empty
        // is used as it is.
        const QString grade = area.grade.value_or(tsunami_alert::tsunamiGradeFromKind(area.kind));
        TsunamiLevelStyle style = tsunamiLevelOf(grade);
        // The label is also the group key, so areas without a recognised level all gather in this
        // one group.
        if (style.label.isEmpty()) {
            style.label = QStringLiteral("津波情報");
        }
        QString condition = area.arrivalCondition.trimmed();
        // An area without a grade shows its kind here, because its group label would not tell it.
        if (condition.isEmpty() && grade.isEmpty()) {
            condition = area.kind.trimmed();
        }
        const ClockParts clock = clockPartsOf(area.arrivalTime);
        auto [height, unit] = splitHeightUnit(jmaHeightText(area));
        collector.add(style.label, style,
                      {name, QString(), clock.day, clock.period, clock.time, std::move(height),
                       std::move(unit), std::move(condition)});
    }
    return {collector.groups(), QStringLiteral("▼第1波予想"), QStringLiteral("▼最大予想"),
            QStringLiteral("JMA"), kEmptyForecast};
}

TsunamiTable nmefcTable(const TsunamiAlert& alert) {
    const QString fallbackLabel = QStringLiteral("海啸警报");
    GroupCollector collector;
    for (const QString& region : alert.regions) {
        QStringList parts = region.split(u'·');
        for (QString& part : parts) {
            part = part.trimmed();
        }
        // The full layout reads up to parts[5], so shorter texts keep only their name, in a group
        // with the yellow tone and a general label. Splitting yields at least one part even for
        // empty text, so front() is valid.
        if (parts.size() < 6) {
            if (!parts.front().isEmpty()) {
                TsunamiLevelStyle style = kNmefcYellow;
                style.label = fallbackLabel;
                collector.add(fallbackLabel, style, {.area = parts.front()});
            }
            continue;
        }
        // name, preferred name, station, arrival, height in cm, level
        const QString area = parts[1].isEmpty() ? parts[0] : parts[1];
        const ClockParts clock = clockPartsOf(parts[3]);
        const bool heightKnown = !parts[4].isEmpty();
        TsunamiLevelStyle style = nmefcLevelOf(parts[5]);
        // No colour word was found. Only the label is replaced; the grey tone and rank 0 stay, so
        // a group created with this style sorts after the coloured ones.
        if (style.rank == 0) {
            const QString headline = alert.headline.trimmed();
            style.label = headline.isEmpty() ? fallbackLabel : headline;
        }
        // A station equal to the area is left blank so the name does not appear twice, and the
        // unit is given only with a known height.
        collector.add(style.label, style,
                      {area, parts[2] == area ? QString() : parts[2], clock.day, clock.period,
                       clock.time, heightKnown ? parts[4] : QStringLiteral("不明"),
                       heightKnown ? QStringLiteral("厘米") : QString(), parts[5]});
    }
    return {collector.groups(), QStringLiteral("▼预计抵达"), QStringLiteral("▼最大波幅"),
            QStringLiteral("自然资源部"), kEmptyForecast};
}

struct NoaaGrade {
    QStringView token;
    NoaaLevel level;
    int rank;
};

// The ranks set both colour and order. Warning and threat share rank 3, so their groups keep the
// order in which they were created, as do information and cancelled. The fallback lookup uses the
// position of the information entry.
constexpr std::array<NoaaGrade, 6> kNoaaGrades{{
    {u"NoaaWarning", NoaaLevel::warning, 3},
    {u"NoaaAdvisory", NoaaLevel::advisory, 2},
    {u"NoaaWatch", NoaaLevel::watch, 1},
    {u"NoaaThreat", NoaaLevel::threat, 3},
    {u"NoaaInformation", NoaaLevel::information, 0},
    {u"NoaaCancelled", NoaaLevel::cancelled, 0},
}};

// Any other or missing grade reads as information.
const NoaaGrade& noaaGradeOf(const std::optional<QString>& grade) {
    for (const NoaaGrade& candidate : kNoaaGrades) {
        // An absent grade never equals a token, so it runs through the loop to the fallback.
        if (grade == candidate.token) {
            return candidate;
        }
    }
    // Index 4 is the information entry; inserting or reordering rows above must keep this index in
    // step.
    return kNoaaGrades[4];
}

TsunamiTable noaaTable(const TsunamiAlert& alert) {
    static const QRegularExpression utcTime(
        QStringLiteral("[0-9]{4}-([0-9]{2})-([0-9]{2}) ([0-9]{2}:[0-9]{2})"));
    const NoaaStr texts = NoaaStr::current();
    GroupCollector collector;
    for (const TsunamiAreaInfo& area : alert.areas) {
        const NoaaGrade& grade = noaaGradeOf(area.grade);
        TsunamiTableRow row{.area = area.name, .condition = area.arrivalCondition};
        // "2024-01-05 16:22" gives day "01/05" and time "16:22". An arrival text without this form
        // leaves day, period and time empty.
        if (const QRegularExpressionMatch match = utcTime.match(area.arrivalTime);
            match.hasMatch()) {
            row.day = match.captured(1) + u'/' + match.captured(2);
            row.period = QStringLiteral("UTC");
            row.time = match.captured(3);
        }
        // The grade token is the key, not the translated name, so two grades stay in separate
        // groups even if a language names them alike.
        collector.add(grade.token.toString(),
                      TsunamiLevelStyle::forRank(grade.rank, texts.levelName(grade.level)),
                      std::move(row));
    }
    return {collector.groups(), texts.leftHeader(), texts.rightHeader(), QStringLiteral("NOAA"),
            kEmptyForecast};
}

// Area before the first "·", the rest as its condition.
TsunamiTableRow regionRow(const QString& region) {
    const qsizetype dot = region.indexOf(u'·');
    if (dot < 0) {
        return {.area = region};
    }
    // "A·B·C" becomes area "A" with condition "B · C", and "A·" gives an empty condition.
    QStringList rest = region.sliced(dot + 1).split(u'·');
    return {.area = region.first(dot).trimmed(),
            .condition = rest.join(QStringLiteral(" · ")).trimmed()};
}

TsunamiTable regionTable(const TsunamiAlert& alert) {
    TsunamiLevelStyle style = tsunamiLevelOf(alert.level);
    // The level matches no known wording, so the label falls back from the level text to the
    // headline and then to a fixed one.
    if (style.rank == 0) {
        QString label = alert.level.trimmed();
        if (label.isEmpty()) {
            label = alert.headline.trimmed();
        }
        if (label.isEmpty()) {
            label = QStringLiteral("海啸信息");
        }
        // A quiet tone: grey once cancelled, the forecast blue otherwise.
        const QString fill =
            hexOf(tsunami_palette::tsunamiToneForRank(alert.cancelled ? 0 : 1).fill);
        // One colour serves as both fill and accent. The rank stays 0 even when the forecast tone
        // is used.
        style = {0, fill, fill, label};
    }
    // This group is returned even when no region has text; the table then counts as empty because
    // it has no rows.
    TsunamiGroup group{style.label, style.fillHex, style.accentHex, {}};
    for (const QString& region : alert.regions) {
        const QString text = region.trimmed();
        if (!text.isEmpty()) {
            group.rows.append(regionRow(text));
        }
    }
    return {{std::move(group)},
            QStringLiteral("▼预计抵达"),
            QStringLiteral("▼最大波高"),
            alert.source,
            QStringLiteral("暂无岸段信息")};
}

}  // namespace

TsunamiLevelStyle tsunamiLevelOf(const QString& level) {
    const QString text = level.trimmed();
    if (text.isEmpty()) {
        return kTsunamiNone;
    }
    // The order of these tests matters: "大津波警報" also contains 警 and would read as a plain warning
    // if that test came first.
    if (text.contains(u"大津波")) {
        return kTsunamiMajor;
    }
    if (text.contains(u"注意")) {
        return kTsunamiAdvisory;
    }
    // A text with both 予報 and 警 is left for the warning test below. The Chinese "警报" contains the
    // same 警, so it reads as a warning too.
    if (text.contains(u"予報") && !text.contains(u'警')) {
        return kTsunamiForecast;
    }
    if (text.contains(u'警')) {
        return kTsunamiWarning;
    }
    return kTsunamiNone;
}

TsunamiLevelStyle nmefcLevelOf(const QString& level) {
    const QString text = level.trimmed();
    // Tested from the strongest colour down, so a text that names several colours takes the
    // strongest.
    if (text.contains(u'红')) {
        return kNmefcRed;
    }
    if (text.contains(u'橙')) {
        return kNmefcOrange;
    }
    if (text.contains(u'黄')) {
        return kNmefcYellow;
    }
    return kTsunamiNone;
}

// The source tests come before the area test because NOAA bulletins also fill areas and would
// otherwise get the JMA layout. The NOAA test is a case-sensitive prefix, while NMEFC may stand
// anywhere in any case.
TsunamiTable buildTsunamiTable(const TsunamiAlert& alert) {
    if (alert.source.startsWith(u"NOAA")) {
        return noaaTable(alert);
    }
    if (alert.source.toUpper().contains(u"NMEFC")) {
        return nmefcTable(alert);
    }
    if (!alert.areas.isEmpty()) {
        return jmaTable(alert);
    }
    return regionTable(alert);
}

}  // namespace tsunami_table_builder
}  // namespace varnek
