/*
 * Works out what a drill should inject from a sample's telegram. The category picks one reader:
 * tsunami and volcano samples go to the JMA parsers, while an earthquake sample is searched
 * directly for the few values a drill needs. Values that are missing are filled with drill
 * defaults, except the position, without which there is no earthquake drill.
 */
#include "services/drills/jmaxml_drill_effects.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

#include "services/bulletins/jma/jma_xml_dom.h"
#include "services/bulletins/jma/jma_xml_geophysical_parser.h"
#include "services/bulletins/jma/jma_xml_tsunami_parser.h"

namespace varnek {

namespace {

constexpr double kDrillDefaultMagnitude = 5.0;
constexpr double kDrillMaxDepthKm = 700.0;
// A coordinate without a height places the hypocentre 10 km deep.
constexpr double kDrillDefaultHeightM = -10000.0;

QString firstInnerText(pugi::xml_node root, std::string_view name) {
    return jma_xml_dom::innerText(jma_xml_dom::first(root, name)).trimmed();
}

}  // namespace

JmaXmlDrillEffects JmaXmlDrillEffects::parse(const JmaXmlSample& sample, const QString& xml,
                                             const Clock& clock) {
    JmaXmlDrillEffects effects;
    // Each branch sets at most one member, and weather and other samples leave all three empty.
    switch (sample.category) {
        case JmaXmlSampleCategory::earthquake:
            effects.earthquake = earthquakeOf(xml);
            break;
        case JmaXmlSampleCategory::tsunami:
            effects.tsunami = JmaXmlTsunamiParser(clock).parse(xml.toUtf8());
            break;
        case JmaXmlSampleCategory::volcano:
            effects.report = JmaXmlGeophysicalParser().parseReport(xml.toUtf8());
            break;
        case JmaXmlSampleCategory::weather:
        case JmaXmlSampleCategory::other:
            break;
    }
    return effects;
}

std::optional<EarthquakeDrill> JmaXmlDrillEffects::earthquakeOf(const QString& xml) {
    const QByteArray utf8 = xml.toUtf8();
    const jma_xml_dom::Document document(utf8);
    // The search starts above the root so that a root named like the sought
    // element is found too.
    const pugi::xml_node top = document.root().parent();

    // The sign is mandatory because it is what separates the numbers: "+35.5+139.8-10000/" splits
    // into 35.5, 139.8 and -10000.
    static const QRegularExpression numberPattern(QStringLiteral(R"([+-]\d+(?:\.\d+)?)"));
    QList<double> numbers;
    for (const QRegularExpressionMatch& match :
         numberPattern.globalMatch(firstInnerText(top, "Coordinate"))) {
        numbers.append(match.captured().toDouble());
    }
    // Latitude and longitude are both required; the limits themselves are still accepted.
    if (numbers.size() < 2 || std::abs(numbers[0]) > 90.0 || std::abs(numbers[1]) > 180.0) {
        return std::nullopt;
    }
    const double heightM = numbers.size() >= 3 ? numbers[2] : kDrillDefaultHeightM;

    // A magnitude the telegram leaves open ("NaN") is no magnitude: a drill
    // needs a finite one to size its warning.
    const std::optional<double> magnitude =
        jma_xml_dom::readNumber(firstInnerText(top, "Magnitude"));

    QString name;
    // Going through Hypocenter first keeps an Area elsewhere in the telegram from naming the
    // drill. Each step is skipped once the one before found nothing.
    const pugi::xml_node hypocentre = jma_xml_dom::first(top, "Hypocenter");
    const pugi::xml_node area =
        hypocentre ? jma_xml_dom::first(hypocentre, "Area") : pugi::xml_node();
    const pugi::xml_node areaName = area ? jma_xml_dom::first(area, "Name") : pugi::xml_node();
    if (areaName) {
        name = jma_xml_dom::innerText(areaName).trimmed();
    } else {
        name = QStringLiteral("JMA XML 演练");
    }
    // The height is in metres and loses its sign: -10000 becomes 10 km, and -800000 would be 800
    // km but is held at 700.
    return EarthquakeDrill{
        numbers[0], numbers[1], std::clamp(std::abs(heightM) / 1000.0, 0.0, kDrillMaxDepthKm),
        magnitude && std::isfinite(*magnitude) ? *magnitude : kDrillDefaultMagnitude, name};
}

}  // namespace varnek
