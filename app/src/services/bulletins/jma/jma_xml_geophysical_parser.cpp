/*
 * Turns one JMA XML telegram about an earthquake or a volcano into a JmaXmlReport, or into nothing
 * when it is another kind of document. parseReport indexes the document, joins kind, title and
 * headline into one probe text, and lets word lists on that probe decide rejection and category
 * before the rest is read. Facts, areas and area codes then gather in one InformationFacts, whose
 * lists become fields of the report. Stations take a separate path that compares raw bytes before
 * converting text. Nothing is kept between calls.
 */
#include "services/bulletins/jma/jma_xml_geophysical_parser.h"

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>

#include "services/bulletins/distinct_key_bytes.h"
#include "services/bulletins/distinct_texts.h"
#include "services/bulletins/iso6709_point.h"
#include "services/bulletins/jma/jma_xml_dom.h"

namespace varnek {
namespace {

namespace jmaxml = jma_xml_dom;

// Plain substring search, so a word inside a longer compound counts too: 地震 matches 地震情報.
bool probeContainsAny(const QString& probe, std::initializer_list<const char16_t*> words) {
    for (const char16_t* word : words) {
        if (probe.contains(QStringView(word))) {
            return true;
        }
    }
    return false;
}

// Scheduled, daily, monthly, yearly and statistics bulletins are not reports.
bool isRoutineReport(const QString& probe) {
    return probeContainsAny(probe,
                            {u"定時", u"定期報", u"毎時", u"日報", u"月報", u"年報", u"統計"});
}

bool isVolcanoText(const QString& probe) {
    return probeContainsAny(probe, {u"火山", u"噴火", u"降灰"});
}

// "震源" keeps JMA's withdrawals of a hypocentre report, whose texts name no
// other earthquake word, from being dropped.
bool isEarthquakeText(const QString& probe) {
    return probeContainsAny(
        probe, {u"地震", u"震度", u"震源", u"長周期", u"東海地震", u"南海トラフ", u"後発地震"});
}

// The head's text, else the control block's when the head has none.
QString headOrControlText(pugi::xml_node head, pugi::xml_node control, std::string_view headName,
                          std::string_view controlName) {
    // The text decides, not the element: a head element that is present but empty also falls back
    // to the control block.
    const QString fromHead = jmaxml::text(head, headName);
    return fromHead.isEmpty() ? jmaxml::text(control, controlName) : fromHead;
}

// Gathered across the Information blocks of one telegram. The single-element lines that
// parseReport adds to facts afterwards therefore come last.
struct InformationFacts {
    DistinctTexts facts;
    DistinctTexts areas;
    DistinctTexts areaCodes;
};

// Adds the area of one Area element: its name to the item, its code to the codes.
void collectArea(pugi::xml_node area, QStringList& itemNames, DistinctTexts& areaCodes) {
    const QString name = jmaxml::text(area, "Name");
    if (!name.isEmpty()) {
        itemNames.append(name);
    }
    const QString code = jmaxml::text(area, "Code");
    if (!code.isEmpty()) {
        areaCodes.add(code);
    }
}

// One item gives at most one fact line, joined from block type, kind and area names with empty
// parts left out. Type "T", kind "震度5弱" and areas A and B give "T · 震度5弱 · A、B"; without the kind
// the line is "T · A、B".
void collectInformationItem(pugi::xml_node item, const QString& type, InformationFacts& out) {
    const QString kindName = jmaxml::text(jmaxml::first(item, "Kind"), "Name");
    // The areas may sit in an Areas wrapper or directly in the item; the wrapper wins when both
    // are there.
    pugi::xml_node holder = jmaxml::first(item, "Areas");
    if (!holder) {
        holder = jmaxml::first(item, "Area");
    }
    QStringList names;
    if (holder) {
        jmaxml::forEachNamed(holder, "Area",
                             [&](pugi::xml_node area) { collectArea(area, names, out.areaCodes); });
        // Without a wrapper the holder is itself an Area, so its own Name and Code are read here.
        if (jmaxml::isNamed(holder, "Area")) {
            collectArea(holder, names, out.areaCodes);
        }
    }
    // A block type alone says nothing about the item, so it makes no line without a kind or an
    // area name.
    if (!kindName.isEmpty() || !names.isEmpty()) {
        QStringList parts;
        // The line shows at most the first eight names, while the loop below passes all of them
        // on: ten names give a line with eight and ten additions to areas.
        for (const QString& part : {type, kindName, names.mid(0, 8).join(u"、")}) {
            if (!part.isEmpty()) {
                parts.append(part);
            }
        }
        out.facts.add(parts.join(QStringLiteral(" · ")));
    }
    for (const QString& name : names) {
        out.areas.add(name);
    }
}

bool isAscii(std::string_view bytes) {
    // Where char is signed, the bytes of a non-ASCII character are negative and would pass the
    // comparison without the cast.
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Keeps the first complete entry of a station, identified by its code or, without a code, by its
// name. The kept entries stay in document order.
QList<JmaXmlStationObservation> parseStations(const std::vector<pugi::xml_node>& elements) {
    QList<JmaXmlStationObservation> stations;
    stations.reserve(qsizetype(elements.size()));
    // The keys of kept stations as their texts' UTF-8, and as the bytes they
    // were read from where those bytes decide the key: equal bytes read as
    // equal texts, so a repeated station is mostly dropped before any of its
    // texts is converted.
    DistinctKeyBytes keptKeys;
    // Name and code have separate buffers because codeBytes is still used after nameBytes has been
    // read.
    std::string nameStorage;
    std::string codeStorage;
    for (const pugi::xml_node station : elements) {
        const auto [nameElement, codeElement, intensityElement] =
            jmaxml::directChildren(station, {"Name", "Code", "Int"});
        const std::string_view codeBytes = jmaxml::innerBytes(codeElement, codeStorage);
        // A code that starts with other than ASCII may be only wider white
        // space, which leaves the name as the key: the text decides then.
        const bool codeIsKey =
            !codeBytes.empty() && static_cast<unsigned char>(codeBytes.front()) < 0x80;
        if (codeIsKey && keptKeys.contains(codeBytes)) {
            continue;  // the common repeat, settled without reading the name
        }
        const std::string_view nameBytes = jmaxml::innerBytes(nameElement, nameStorage);
        // Code bytes that begin outside ASCII leave both flags false. Such a station passes the
        // two early checks and gets its key from the converted text further down.
        const bool nameIsKey = codeBytes.empty();
        if (nameIsKey && keptKeys.contains(nameBytes)) {
            continue;
        }
        const bool keyKnownFromBytes = codeIsKey || nameIsKey;
        const std::string_view keyBytes = codeIsKey ? codeBytes : nameBytes;
        JmaXmlStationObservation line{jmaxml::toText(nameBytes), jmaxml::toText(codeBytes),
                                      normalizeJmaIntensity(jmaxml::innerText(intensityElement))};
        // No key has been stored yet, so an entry without a name or an intensity does not block a
        // later complete entry for the same station.
        if (line.name.isEmpty() || line.intensity.isEmpty()) {
            continue;
        }
        // ASCII bytes, trimmed as they are, are their text's UTF-8 already.
        if (!(keyKnownFromBytes && isAscii(keyBytes))) {
            // This catches a repeat whose bytes differ from the kept station's but whose text is
            // the same.
            const QByteArray key = (line.code.isEmpty() ? line.name : line.code).toUtf8();
            if (!keptKeys.add({key.constData(), std::size_t(key.size())})) {
                continue;
            }
        }
        // The raw bytes are stored as well, so that the checks above can drop the next repeat
        // before conversion. The result of add is not needed: a non-ASCII key may already be there
        // as text, and a repeated ASCII key has been dropped above.
        if (keyKnownFromBytes) {
            keptKeys.add(keyBytes);
        }
        stations.append(std::move(line));
    }
    return stations;
}

}  // namespace

std::optional<JmaXmlReport> JmaXmlGeophysicalParser::parseReport(QByteArrayView utf8) const {
    // The names that firstBelow and below look up further down are listed here. A new lookup of
    // that sort needs its name added to this list.
    const jmaxml::Document document(
        utf8, {"Head", "Headline", "Coordinate", "Magnitude", "MaxInt", "MaxIntensity",
               "OriginTime", "Information", "Hypocenter", "Activity", "Volcano", "Color",
               "Comments", "IntensityStation"});
    const pugi::xml_node root = document.root();
    if (!jmaxml::isNamed(root, "Report")) {
        return std::nullopt;
    }
    const pugi::xml_node head = document.firstBelow("Head");
    const pugi::xml_node control = jmaxml::direct(root, "Control");
    JmaXmlReport report;
    report.infoKind = jmaxml::text(head, "InfoKind");
    report.title = headOrControlText(head, control, "Title", "Title");
    report.infoType = jmaxml::text(head, "InfoType");
    report.headline = jmaxml::innerText(document.firstBelow("Headline"));

    // The spaces keep a word from forming across two fields, as when one ends in 火 and the next
    // begins with 山.
    const QString probe = report.infoKind + u' ' + report.title + u' ' + report.headline;
    // The routine test comes first, so a monthly volcano bulletin is dropped although it also
    // matches the volcano words.
    if (isRoutineReport(probe)) {
        return std::nullopt;
    }
    // Volcano wins when both word lists match: a probe with 火山 and 地震 is filed as a volcano
    // report, which also decides how the third coordinate is treated below.
    const bool volcano = isVolcanoText(probe);
    if (!volcano && !isEarthquakeText(probe)) {
        return std::nullopt;
    }
    report.category = volcano ? JmaXmlReportCategory::volcano : JmaXmlReportCategory::earthquake;

    if (const std::optional<Iso6709Point> position =
            iso6709_point::read(jmaxml::innerText(document.firstBelow("Coordinate")))) {
        report.latitude = position->latitude;
        report.longitude = position->longitude;
        // A volcano's third number is its height, not a depth.
        report.depthKm = volcano ? std::nullopt : position->depthKm;
    }
    report.reportTime = headOrControlText(head, control, "ReportDateTime", "DateTime");
    // Very small earthquakes can have a negative magnitude, so the lowest double is passed here
    // and not 0.
    if (const pugi::xml_node magnitude = document.firstBelow("Magnitude")) {
        report.magnitude = jmaxml::readNumberFrom(jmaxml::innerText(magnitude), "magnitude",
                                                  std::numeric_limits<double>::lowest());
    }
    report.maxIntensity = jmaxml::innerText(document.firstBelow("MaxInt"));
    if (report.maxIntensity.isEmpty()) {
        report.maxIntensity = jmaxml::innerText(document.firstBelow("MaxIntensity"));
    }
    report.originTime = jmaxml::innerText(document.firstBelow("OriginTime"));

    InformationFacts information;
    for (const pugi::xml_node block : document.below("Information")) {
        const QString type = jmaxml::attribute(block, "type").value_or(QString());
        for (pugi::xml_node item = block.first_child(); item; item = item.next_sibling()) {
            if (jmaxml::isNamed(item, "Item")) {
                collectInformationItem(item, type, information);
            }
        }
    }
    // These lines follow the Information facts in the order of this list. An empty text gives no
    // line; a Magnitude text of 5.3 gives "Magnitude: 5.3".
    for (const char* name : {"Hypocenter", "Magnitude", "OriginTime", "MaxIntensity", "Activity",
                             "Volcano", "Color"}) {
        const QString text = jmaxml::innerText(document.firstBelow(name));
        if (!text.isEmpty()) {
            information.facts.add(QString::fromLatin1(name) + QStringLiteral(": ") + text);
        }
    }
    DistinctTexts comments;
    if (const pugi::xml_node block = document.firstBelow("Comments")) {
        jmaxml::forEachNamed(block, "Text", [&](pugi::xml_node text) {
            const QString comment = jmaxml::innerText(text);
            if (!comment.isEmpty()) {
                comments.add(comment);
            }
        });
    }
    report.eventId = jmaxml::text(head, "EventID");
    report.serial = jmaxml::readSerial(jmaxml::text(head, "Serial"));
    report.facts = information.facts.list();
    report.areas = information.areas.list();
    report.areaCodes = information.areaCodes.list();
    report.comments = comments.list();
    report.stations = parseStations(document.below("IntensityStation"));
    return report;
}

// Replaces characters one for one after trimming, so "５弱" becomes "5" and then "-". Characters
// outside the three groups stay, which leaves "5-" as it is and makes a second pass harmless.
QString normalizeJmaIntensity(const QString& text) {
    QString normalized = text.trimmed();
    for (QChar& c : normalized) {
        const char16_t unit = c.unicode();
        if (unit == u'弱' || unit == u'－') {
            c = u'-';
        } else if (unit == u'強' || unit == u'＋') {
            c = u'+';
        } else if (unit >= u'０' && unit <= u'７') {  // full-width eight and nine stay
            c = QChar(u'0' + (unit - u'０'));
        }
    }
    return normalized;
}

}  // namespace varnek
