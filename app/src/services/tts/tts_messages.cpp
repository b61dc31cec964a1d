/*
 * Builds the sentences read aloud for earthquake warnings, quake reports and tsunami news in four
 * languages, and prepares text for a speech engine. Tsunami alerts are first grouped by grade,
 * without repeated areas, and then spoken grade by grade from the most severe. An empty string
 * from either tsunami method means there is nothing to say. At the end of the file, clampSpeech
 * bounds a text's length and buildSapiXml escapes it and adds markup. Neither calls the other, and
 * clamping works on plain text, since a cut through finished markup could lose closing tags.
 */
#include "services/tts/tts_messages.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>

#include "clock/iso_time.h"
#include "geo_names/event_place_name.h"
#include "seismology/jma_intensity.h"
#include "texts/tsunami_area_names.h"

namespace varnek {
namespace {

using namespace Qt::StringLiterals;

// Chinese is returned after the switch, so it also serves a value outside the enumerators. Leaving
// out a default label lets the compiler warn when a new language is not handled here.
QString pick(TtsLanguage language, QStringView zh, QStringView en, QStringView ja, QStringView ko) {
    switch (language) {
        case TtsLanguage::en:
            return en.toString();
        case TtsLanguage::ja:
            return ja.toString();
        case TtsLanguage::ko:
            return ko.toString();
        case TtsLanguage::zh:
            break;
    }
    return zh.toString();
}

// Fixed notation with halves rounded away from zero; "—" for a value that is no number.
QString num(int digits, double x) {
    if (!std::isfinite(x)) {
        return QStringLiteral("—");
    }
    // Rounding is done before formatting: 2.5 with no digits becomes 3, -2.5 becomes -3, and 0.25
    // with one digit becomes 0.3.
    const double scale = std::pow(10.0, digits);
    double rounded = std::round(x * scale) / scale;
    if (rounded == 0) {
        rounded = 0;  // no "-0"
    }
    return QString::number(rounded, 'f', digits);
}

// An empty text and a lone "-" both count as a missing value. Callers trim first, so blanks around
// the hyphen do not matter.
bool isBlankClass(const QString& text) {
    return text.isEmpty() || text == u"-"_s;
}

QString placeOf(TtsLanguage language, const EarthquakeEvent& event) {
    const QString place = placeName(event, tts_language::code(language)).trimmed();
    if (!isBlankClass(place)) {
        return place;
    }
    // Without a usable name the coordinates are spoken with two decimals, for example "35.70,
    // 139.80" for 35.7 and 139.8.
    return num(2, event.latitude) + QStringLiteral(", ") + num(2, event.longitude);
}

// The event's own intensity text wins. Only without it is the estimate used, rounded to a whole
// number, so 4.6 is given as 5; with neither, a dash stands in.
QString shindoOf(const EarthquakeEvent& event) {
    const QString shindo = event.maxShindo.trimmed();
    if (!isBlankClass(shindo)) {
        return shindo;
    }
    if (!event.maxEstimatedIntensity) {
        return QStringLiteral("—");
    }
    return num(0, *event.maxEstimatedIntensity);
}

QString twoDigits(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// Uses the date and time fields as they stand, so the caller must pass a time already converted to
// the local zone.
QString spokenTime(TtsLanguage language, const QDateTime& local) {
    const QString month = QString::number(local.date().month());
    const QString day = QString::number(local.date().day());
    const QString hour = twoDigits(local.time().hour());
    const QString minute = twoDigits(local.time().minute());
    switch (language) {
        case TtsLanguage::en: {
            static const char* const kMonths[] = {"January",   "February", "March",    "April",
                                                  "May",       "June",     "July",     "August",
                                                  "September", "October",  "November", "December"};
            // An invalid QDate reports month 0; the clamp keeps the index between 0 and 11.
            const int index = std::clamp(local.date().month(), 1, 12) - 1;
            return QLatin1String(kMonths[index]) + u' ' + day + u", "_s + hour + u':' + minute;
        }
        case TtsLanguage::ja:
            return month + u"月"_s + day + u"日"_s + hour + u"時"_s + minute + u"分"_s;
        case TtsLanguage::ko:
            return month + u"월 "_s + day + u"일 "_s + hour + u"시 "_s + minute + u"분"_s;
        case TtsLanguage::zh:
            break;
    }
    return month + u"月"_s + day + u"日"_s + hour + u"时"_s + minute + u"分"_s;
}

// The spoken time of an ISO-8601 text; empty when it cannot be read.
QString spokenTimeOf(TtsLanguage language, const QString& isoText) {
    const std::optional<qint64> epochMs = iso_time::parse(isoText);
    if (!epochMs) {
        return QString();
    }
    // fromMSecsSinceEpoch gives local time by default, which is what spokenTime expects.
    return spokenTime(language, QDateTime::fromMSecsSinceEpoch(*epochMs));
}

// Grade keys, most severe first.
constexpr std::array<const char16_t*, 3> kGradeKeys = {u"大津波警報", u"津波警報", u"津波注意報"};

// The result is a position in kGradeKeys and also the index into GradeLines, so the two must keep
// the same order. The match is exact, and any other text gives -1.
int gradeIndexOf(const QString& grade) {
    for (std::size_t i = 0; i < kGradeKeys.size(); ++i) {
        if (grade == QStringView(kGradeKeys[i])) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

QString gradeLabel(TtsLanguage language, int gradeIndex) {
    switch (gradeIndex) {
        case 0:
            return pick(language, u"大海啸警报"_s, u"major tsunami warnings"_s, u"大津波警報"_s,
                        u"대해일 경보"_s);
        case 1:
            return pick(language, u"海啸警报"_s, u"tsunami warnings"_s, u"津波警報"_s,
                        u"해일 경보"_s);
        default:
            return pick(language, u"海啸注意报"_s, u"tsunami advisories"_s, u"津波注意報"_s,
                        u"해일 주의보"_s);
    }
}

int gradeFromText(const QString& text) {
    const auto containsAny = [&text](std::initializer_list<const char16_t*> words) {
        return std::any_of(words.begin(), words.end(), [&text](const char16_t* word) {
            return text.contains(QStringView(word));
        });
    };
    // The most severe grade has to be tested first, because its wording contains that of the next
    // one: "大津波警報" includes "津波警報", and "대해일 경보" includes "해일 경보". In the other order a major
    // warning would be read as grade 1.
    if (containsAny({u"大津波", u"大海啸", u"대해일"})) {
        return 0;
    }
    if (containsAny({u"津波警報", u"海啸警报", u"해일 경보"})) {
        return 1;
    }
    if (containsAny({u"注意", u"Watch", u"海啸信息", u"주의보"})) {
        return 2;
    }
    return -1;
}

// Scales to metres when the unit text names centimetres, so 50 with "cm" gives 0.5. Any other
// unit, an empty one included, leaves the value as it is. A missing or non-finite value gives
// none.
std::optional<double> heightMeters(std::optional<double> value, const QString& unit) {
    if (!value || !std::isfinite(*value)) {
        return std::nullopt;
    }
    const QString lowered = unit.toLower();
    if (lowered.contains(u"厘"_s) || lowered.contains(u"cm"_s) || lowered.contains(u"センチ"_s)) {
        return *value / 100.0;
    }
    return value;
}

// The whole trimmed text has to be a number: "3.5" is read, while "3.5m" gives none.
std::optional<double> numberIn(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

QString areaLine(TtsLanguage language, const TsunamiAreaInfo& area) {
    const QString name =
        tsunami_area_names::localizedTsunamiRegionLine(area.name, tts_language::code(language));
    std::optional<double> height = heightMeters(area.maxHeight, area.maxHeightUnit);
    if (!height) {
        // The number found in the text goes through heightMeters too, so it is scaled by the same
        // unit and dropped when it is not finite.
        height = heightMeters(numberIn(area.maxHeightText), area.maxHeightUnit);
    }
    if (!height) {
        return name;
    }
    // A whole height is spoken without a decimal: 3.0 becomes "3", while 2.5 stays "2.5".
    const QString h = *height == std::trunc(*height) ? num(0, *height) : num(1, *height);
    return name +
           pick(language, u"，推测到达高度"_s, u", estimated height "_s, u"、推定到達高度"_s,
                u", 예상 도달 높이 "_s) +
           h + pick(language, u"米"_s, u" meters"_s, u"メートル"_s, u"미터"_s);
}

using GradeLines = std::array<QStringList, kGradeKeys.size()>;

// Sorts the areas of all alerts that are not cancelled into one list per grade. Within an alert
// the structured forecast areas come first; its plain region names are used only when no forecast
// area had a known grade. The seen set spans all alerts, so an area appears once under a grade,
// but it can still appear under two different grades.
GradeLines tsunamiGroups(TtsLanguage language, const QList<TsunamiAlert>& alerts) {
    GradeLines lines;
    QSet<QString> seen;
    for (const TsunamiAlert& alert : alerts) {
        if (alert.cancelled) {
            continue;
        }
        bool structured = false;
        for (const TsunamiAreaInfo& area : alert.areas) {
            if (area.section != u"Forecast"_s) {
                continue;
            }
            // An area without a grade of its own gets one derived from its kind. If the result is
            // not in kGradeKeys, the area is passed over and does not count as structured.
            const QString grade =
                area.grade.value_or(tsunami_alert::tsunamiGradeFromKind(area.kind));
            const int index = gradeIndexOf(grade);
            if (index < 0) {
                continue;
            }
            // Set before the duplicate check, so an alert whose areas were all listed by an
            // earlier alert does not fall back to its plain regions.
            structured = true;
            const QString key = grade + u'|' + area.name;
            if (!seen.contains(key)) {
                seen.insert(key);
                lines[index].append(areaLine(language, area));
            }
        }
        if (structured) {
            continue;
        }
        // Level and headline are searched as one text, so the most severe wording found in either
        // sets the grade for all of the alert's regions.
        const int index = gradeFromText(alert.level + alert.headline);
        if (index < 0) {
            continue;
        }
        for (const QString& region : alert.regions) {
            // Built in the same form as the key for structured areas, so a region already listed
            // that way under this grade is not repeated.
            const QString key = QString::fromUtf16(kGradeKeys[index]) + u'|' + region;
            if (region.trimmed().isEmpty() || seen.contains(key)) {
                continue;
            }
            seen.insert(key);
            lines[index].append(tsunami_area_names::localizedTsunamiRegionLine(
                region, tts_language::code(language)));
        }
    }
    return lines;
}

// Prefers the report time and otherwise parses the issue time, whose slashes are first turned into
// hyphens for the ISO parser. Both ways end in local time; an unreadable issue time gives none.
std::optional<QDateTime> observationTime(const TsunamiAlert& alert) {
    if (alert.reportedAt) {
        return alert.reportedAt->toLocalTime();
    }
    QString issued = alert.issueTime.trimmed();
    issued.replace(u'/', u'-');
    const std::optional<qint64> epochMs = iso_time::parse(issued);
    if (!epochMs) {
        return std::nullopt;
    }
    return QDateTime::fromMSecsSinceEpoch(*epochMs);
}

// Tries the current height, then the station's maximum, and the current height's text last. A
// maximum can therefore be spoken when there is no finite current number.
std::optional<double> stationHeight(const TsunamiStationInfo& station) {
    if (auto height = heightMeters(station.currentHeight, station.maxHeightUnit)) {
        return height;
    }
    if (auto height = heightMeters(station.maxHeight, station.maxHeightUnit)) {
        return height;
    }
    return numberIn(station.currentHeightText);
}

QString stationSentence(TtsLanguage language, const TsunamiStationInfo& station) {
    QString phrase;
    if (const std::optional<double> height = stationHeight(station)) {
        // One decimal is kept here even for whole heights, so 3 is spoken as "3.0", unlike in
        // areaLine.
        const QString h = num(1, *height);
        phrase = pick(language, u""_s, u"about "_s, u"およそ"_s, u"약 "_s) + h +
                 pick(language, u"米左右"_s, u" meters"_s, u"メートル"_s, u"미터"_s);
    } else {
        phrase = pick(language, u"波高不明"_s, u"height unknown"_s, u"height unknown"_s,
                      u"height unknown"_s);
    }
    QString condition = station.currentCondition.trimmed();
    // Conditions are spoken as the alert gives them, except that in Chinese these two Japanese
    // terms are replaced by Chinese ones.
    if (language == TtsLanguage::zh) {
        condition.replace(QStringLiteral("上昇"), QStringLiteral("上升"));
        condition.replace(QStringLiteral("横ばい"), QStringLiteral("持平"));
    }
    QString sentence = station.name + u"，"_s + phrase;
    if (!condition.isEmpty()) {
        sentence += u"，"_s + condition;
    }
    return sentence + u"。"_s;
}

}  // namespace

// The two kinds of message draw on different arguments: without a warning only the event's place
// and intensity are used, and with one only the regions.
QString TtsMessages::eew(TtsLanguage language, const EarthquakeEvent& event, bool warning,
                         const QStringList& regions) {
    if (!warning) {
        const QString place = placeOf(language, event);
        const QString shindo = shindoOf(event);
        switch (language) {
            case TtsLanguage::en:
                return u"An earthquake occurred near "_s + place +
                       u". Estimated maximum intensity "_s + shindo + u"."_s;
            case TtsLanguage::ja:
                return place + u"で地震が発生しました。推定最大震度は"_s + shindo + u"です。"_s;
            case TtsLanguage::ko:
                return place + u"에서 지진이 발생했습니다. 예상 최대 진도 "_s + shindo + u"."_s;
            case TtsLanguage::zh:
                break;
        }
        return place + u"发生地震，预估最大震度"_s + shindo + u"。"_s;
    }

    QStringList unique;
    // Names are trimmed before they are compared, so "A" and "A " count as one, and the order of
    // first appearance is kept.
    for (const QString& region : regions) {
        const QString name = region.trimmed();
        if (!name.isEmpty() && !unique.contains(name)) {
            unique.append(name);
        }
    }
    const QString joined = unique.join(u"、"_s);
    // With no usable name left, a complete sentence is chosen, as the two halves below need a list
    // between them.
    if (joined.isEmpty()) {
        return pick(language, u"这是紧急地震速报，请注意强烈摇晃。"_s,
                    u"This is an emergency earthquake warning. Please beware of strong shaking."_s,
                    u"これは緊急地震速報です。強い揺れに警戒してください。"_s,
                    u"긴급지진속보입니다. 강한 흔들림에 주의하십시오."_s);
    }
    return pick(language, u"这是紧急地震速报，"_s, u"This is an emergency earthquake warning. "_s,
                u"これは緊急地震速報です。"_s, u"긴급지진속보입니다. "_s) +
           joined +
           pick(language, u"，请注意强烈摇晃。"_s, u". Please beware of strong shaking."_s,
                u"。強い揺れに警戒してください。"_s, u". 강한 흔들림에 주의하십시오."_s);
}

// Keeps the names whose intensity class converts to 4.5 or more, in the forecast's order. Names
// that become equal once trimmed are not merged here; eew does that.
QStringList TtsMessages::warningRegionsFrom(const RegionForecast& forecast) {
    QStringList regions;
    for (const auto& [name, shindoClass] : forecast) {
        const QString trimmed = name.trimmed();
        if (!trimmed.isEmpty() && jma_intensity::parseShindoToNumber(shindoClass) >= 4.5) {
            regions.append(trimmed);
        }
    }
    return regions;
}

QString TtsMessages::quakeInfo(TtsLanguage language, const EarthquakeEvent& event) {
    const QString source = event.source.trimmed() + u"地震信息"_s;
    const QString time = spokenTimeOf(language, event.originTime);
    const QString place = placeOf(language, event);
    const QString shindo = shindoOf(event);
    // Depth is spoken in whole kilometres, so 12.5 becomes 13.
    const QString depth = num(0, event.depthKm);
    switch (language) {
        case TtsLanguage::en:
            return source + u". At about "_s + time + u", an earthquake occurred near "_s + place +
                   u". Estimated maximum intensity "_s + shindo + u", depth "_s + depth +
                   u" kilometers."_s;
        case TtsLanguage::ja:
            return source + u"。"_s + time + u"ごろ、"_s + place +
                   u"で地震が発生しました。推定最大震度"_s + shindo + u"、震源の深さ"_s + depth +
                   u"キロです。"_s;
        case TtsLanguage::ko:
            return source + u". "_s + time + u"경, "_s + place +
                   u"에서 지진이 발생했습니다. 예상 최대 진도 "_s + shindo + u", 진원 깊이 "_s +
                   depth + u"킬로미터."_s;
        case TtsLanguage::zh:
            break;
    }
    return source + u"，"_s + time + u"左右，"_s + place + u"发生了地震，推测最大震度"_s + shindo +
           u"，震源深度"_s + depth + u"千米。"_s;
}

// Opens with the labels of the grades that have areas, then lists the areas grade by grade. Area A
// under index 1 and B under index 2 give one opening sentence with both labels, followed by a list
// for A and a list for B. With no area under any grade the result is empty.
QString TtsMessages::tsunamiBulletin(TtsLanguage language, const QList<TsunamiAlert>& alerts) {
    const GradeLines lines = tsunamiGroups(language, alerts);
    QStringList labels;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].isEmpty()) {
            labels.append(gradeLabel(language, static_cast<int>(i)));
        }
    }
    if (labels.isEmpty()) {
        return QString();
    }
    QString text = pick(language, u"现在，"_s, u"Now, "_s, u"現在、"_s, u"현재 "_s) +
                   labels.join(u"、"_s) +
                   pick(language, u"等避难情报发布。"_s,
                        u" and other evacuation information have been issued."_s,
                        u"など避難情報が発令されました。"_s, u" 등 대피 정보가 발령되었습니다."_s);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].isEmpty()) {
            continue;
        }
        const QString label = gradeLabel(language, static_cast<int>(i));
        // Japanese and Korean put the label at the start of the sentence, so their leading part is
        // empty.
        text += pick(language, u"发布"_s, u"Areas under "_s, u""_s, u""_s) + label +
                pick(language, u"的地区如下。"_s, u" are as follows. "_s,
                     u"が発表されている地域は次のとおりです。"_s,
                     u"가 발령된 지역은 다음과 같습니다. "_s);
        for (const QString& line : lines[i]) {
            text += line + u"。"_s;
        }
    }
    return text;
}

// The station sentences are built first because they decide whether there is a message at all. A
// station without a name is skipped, while a named one without a height is kept and spoken as
// unknown.
QString TtsMessages::tsunamiObservation(TtsLanguage language, const TsunamiAlert& alert) {
    QString sentences;
    for (const TsunamiStationInfo& station : alert.stations) {
        if (!station.name.trimmed().isEmpty()) {
            sentences += stationSentence(language, station);
        }
    }
    if (sentences.isEmpty()) {
        return QString();
    }
    const std::optional<QDateTime> at = observationTime(alert);
    const QString time = at ? spokenTime(language, *at) : QString();
    switch (language) {
        case TtsLanguage::en:
            return u"As of "_s + time + u", tsunami observation information is as follows. "_s +
                   sentences;
        case TtsLanguage::ja:
            return time + u"現在、津波観測情報をお知らせします。"_s + sentences;
        case TtsLanguage::ko:
            return time + u" 현재, 해일 관측 정보는 다음과 같습니다. "_s + sentences;
        case TtsLanguage::zh:
            break;
    }
    return time + u"现在，海啸观测信息如下。"_s + sentences;
}

namespace tts_messages {
namespace {

using namespace Qt::StringLiterals;

// Both limits count UTF-16 code units, as QString::size does. The two closing ellipsis characters
// are added after the cut, so a shortened text can reach 4002 units.
constexpr qsizetype kMaxSpeech = 4000;
constexpr qsizetype kFirstCut = 2000;

bool isPauseMark(QChar c) {
    static const QString kMarks = QStringLiteral("。.！!？?、，, ");
    return kMarks.contains(c);
}

}  // namespace

// Looks backwards from the limit for a pause mark and cuts just after it. If the last mark before
// the limit is at index 3500, 3501 units are kept. With no mark between 2000 and 3999, the first
// 2000 units remain.
QString clampSpeech(const QString& text) {
    if (text.size() <= kMaxSpeech) {
        return text;
    }
    QString kept = text.left(kFirstCut);
    for (qsizetype i = kMaxSpeech - 1; i >= kFirstCut; --i) {
        if (isPauseMark(text[i])) {
            kept = text.left(i + 1);
            break;
        }
    }
    // A cut between the halves of a surrogate pair would leave half a character.
    if (!kept.isEmpty() && kept.back().isHighSurrogate()) {
        kept.chop(1);
    }
    // A space is a pause mark too, so the cut can end in blanks; they are removed to join the
    // ellipsis directly to the last word.
    while (!kept.isEmpty() && kept.back().isSpace()) {
        kept.chop(1);
    }
    return kept + u"……"_s;
}

QString escapeXmlText(const QString& text) {
    QString escaped = text;
    // The ampersand has to be replaced first. Done later, it would also change the entities made
    // by the other steps, and "<" would end up as "&amp;lt;".
    escaped.replace(u'&', QStringLiteral("&amp;"));
    escaped.replace(u'<', QStringLiteral("&lt;"));
    escaped.replace(u'>', QStringLiteral("&gt;"));
    escaped.replace(u'"', QStringLiteral("&quot;"));
    return escaped;
}

// Wraps the escaped text from the inside out: volume, rate, pitch, then voice. A volume of 100, a
// rate of 0 and a pitch of 0 add no element, so volume 80 with rate 2 gives a rate element around
// a volume element around the text.
QString buildSapiXml(const QString& text, const std::optional<QString>& voiceName,
                     const std::optional<QString>& languageId, int volume, int rate, int pitch) {
    QString xml = escapeXmlText(text);
    if (volume != 100) {
        // An out-of-range value is clamped, so 150 is written as 100. The number is filled into
        // the opening tag before the text is joined on, which leaves a "%1" in the spoken text
        // untouched.
        xml = QStringLiteral("<volume level=\"%1\">").arg(std::clamp(volume, 0, 100)) + xml +
              u"</volume>"_s;
    }
    if (rate != 0) {
        xml = QStringLiteral("<rate speed=\"%1\">").arg(std::clamp(rate, -10, 10)) + xml +
              u"</rate>"_s;
    }
    if (pitch != 0) {
        xml = QStringLiteral("<pitch middle=\"%1\">").arg(std::clamp(pitch, -10, 10)) + xml +
              u"</pitch>"_s;
    }
    const QString name = voiceName.value_or(QString()).trimmed();
    const QString id = languageId.value_or(QString()).trimmed();
    // A voice name takes precedence, and the language id counts only when the trimmed name is
    // empty. With neither, no voice element is written.
    if (!name.isEmpty()) {
        xml = u"<voice required=\"Name="_s + escapeXmlText(name) + u"\">"_s + xml + u"</voice>"_s;
    } else if (!id.isEmpty()) {
        xml = u"<voice required=\"Language="_s + id + u"\">"_s + xml + u"</voice>"_s;
    }
    return xml;
}

}  // namespace tts_messages
}  // namespace varnek
