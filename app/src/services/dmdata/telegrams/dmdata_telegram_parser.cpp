/*
 * Turns decoded telegrams into the app's models along three independent paths. The early-warning
 * path walks the XML itself and gathers its fields through the small helpers; the other two hand
 * the whole body to a JMA parser, and the earthquake path then copies the resulting report into a
 * list entry. Nothing is kept between calls, so they may come in any order. The early-warning and
 * earthquake paths share one time conversion, which falls back to the clock.
 */
#include "services/dmdata/telegrams/dmdata_telegram_parser.h"

#include <QLoggingCategory>

#include <limits>

#include "clock/clock.h"
#include "clock/iso_time.h"
#include "io/format_error.h"
#include "services/bulletins/iso6709_point.h"
#include "services/bulletins/jma/jma_xml_dom.h"
#include "services/bulletins/jma/jma_xml_geophysical_parser.h"
#include "services/bulletins/jma/jma_xml_tsunami_parser.h"

namespace varnek {
namespace {

Q_LOGGING_CATEGORY(lcTelegrams, "varnek.dmdata.telegrams")

namespace eewxml = jma_xml_dom;

bool isTrainingOrTest(const QString& status) {
    return status.contains(QStringView(u"訓練")) || status.contains(QStringView(u"試験"));
}

// The serial as JMA writes it; a text that is no integer counts as the first report.
qint64 eewReportNumber(const QString& serial) {
    // toLongLong returns 0 on failure, so only the flag tells a failed read from a real 0: ""
    // gives 1, " 3 " gives 3.
    bool isInteger = false;
    const qint64 number = serial.trimmed().toLongLong(&isInteger);
    return isInteger ? number : 1;
}

bool anyTextContains(const eewxml::Document& document, std::string_view name, QStringView word) {
    for (const pugi::xml_node element : document.below(name)) {
        if (eewxml::innerText(element).contains(word)) {
            return true;
        }
    }
    return false;
}

// The zeros stand for values the telegram does not give, and they reach the event unchanged.
struct EewEpicentre {
    QString place{};
    double latitude = 0;
    double longitude = 0;
    double depthKm = 0;
    double magnitude = 0;
};

// A warning is delivered whatever else is wrong with it: a position or magnitude out of range
// reads as unknown (no position; magnitude NaN, as the telegrams write an unknown one).
std::optional<Iso6709Point> positionOf(const QString& coordinate) {
    try {
        return iso6709_point::read(coordinate);
    } catch (const FormatError& refused) {
        qCInfo(lcTelegrams).noquote() << "EEW position unknown:" << refused.message();
        return std::nullopt;
    }
}

// A number is passed on, an empty result becomes 0, and a refused text becomes NaN. NaN equals
// nothing, so a refused magnitude cannot pass the M1.0 test for an assumed hypocentre in parseEew.
double magnitudeOf(const QString& text) {
    try {
        return eewxml::readNumberFrom(text, "magnitude", std::numeric_limits<double>::lowest())
            .value_or(0);
    } catch (const FormatError& refused) {
        qCInfo(lcTelegrams).noquote() << "EEW magnitude unknown:" << refused.message();
        return std::numeric_limits<double>::quiet_NaN();
    }
}

EewEpicentre readEpicentre(pugi::xml_node earthquake) {
    EewEpicentre epicentre;
    // Place and position are read only when one of the two elements exists, with Area preferred.
    // The Coordinate is looked up from the earthquake node, not from the chosen element, and the
    // magnitude is read in either case.
    pugi::xml_node area = eewxml::first(earthquake, "Area");
    if (!area) {
        area = eewxml::first(earthquake, "Hypocenter");
    }
    if (area) {
        epicentre.place = eewxml::text(area, "Name");
        if (const std::optional<Iso6709Point> point =
                positionOf(eewxml::innerText(eewxml::first(earthquake, "Coordinate")))) {
            epicentre.latitude = point->latitude;
            epicentre.longitude = point->longitude;
            epicentre.depthKm = point->depthKm.value_or(0);
        }
    }
    epicentre.magnitude = magnitudeOf(eewxml::text(earthquake, "Magnitude"));
    return epicentre;
}

}  // namespace

std::optional<EarthquakeEvent> DmdataTelegramParser::parseEew(
    const DmdataTelegram& telegram) const {
    // Checked before the body is parsed, so a telegram of another type or a test delivery yields
    // none even when its XML is malformed.
    if (!telegram.isEew() || telegram.test) {
        return std::nullopt;
    }
    const QByteArray body = telegram.body.toUtf8();
    // The list holds the names that below and firstBelow are asked for further down. Keep the two
    // in step when a lookup is added.
    const eewxml::Document document(
        body, {"Head", "Earthquake", "ForecastInt", "Name", "Text", "WarningComment", "Accuracy"});
    const pugi::xml_node root = document.root();
    // This is the document's own status, separate from the delivery's test flag above; either one
    // is enough to drop the report.
    if (!eewxml::isNamed(root, "Report") ||
        isTrainingOrTest(eewxml::text(eewxml::direct(root, "Control"), "Status"))) {
        return std::nullopt;
    }
    const pugi::xml_node head = document.firstBelow("Head");
    EarthquakeEvent event;
    event.id = eewxml::text(head, "EventID");
    if (event.id.isEmpty()) {
        return std::nullopt;
    }
    event.cancelled = eewxml::text(head, "InfoType").contains(QStringView(u"取消"));
    event.reportNum = eewReportNumber(eewxml::text(head, "Serial"));
    const QString reportDateTime = eewxml::text(head, "ReportDateTime");
    // The telegram's time replaces a missing ReportDateTime only. One that is present but does not
    // read goes straight to the clock's time inside toUtcIso.
    event.reportTime = toUtcIso(reportDateTime.isEmpty() ? telegram.time : reportDateTime);

    // Set before the Earthquake element is looked for, so that a report without one, or without an
    // OriginTime, still has an origin time.
    event.originTime = event.reportTime;
    if (const pugi::xml_node earthquake = document.firstBelow("Earthquake")) {
        const QString origin = eewxml::text(earthquake, "OriginTime");
        if (!origin.isEmpty()) {
            event.originTime = toUtcIso(origin);
        }
        const EewEpicentre epicentre = readEpicentre(earthquake);
        event.hypoCenter = epicentre.place;
        event.latitude = epicentre.latitude;
        event.longitude = epicentre.longitude;
        event.depthKm = epicentre.depthKm;
        event.magnitude = epicentre.magnitude;
    }

    if (const pugi::xml_node forecast = document.firstBelow("ForecastInt")) {
        // The forecast is a range: its lower end is taken, and the upper end only when the lower
        // is empty.
        event.maxShindo = eewxml::text(forecast, "From");
        if (event.maxShindo.isEmpty()) {
            event.maxShindo = eewxml::text(forecast, "To");
        }
    }
    // Any one sign is enough: the word for "warning" in some Name or Text of the document, or a
    // WarningComment element. empty() on a node asks whether the element exists, so a
    // WarningComment without text counts too.
    const bool warning = anyTextContains(document, "Name", u"警報") ||
                         anyTextContains(document, "Text", u"警報") ||
                         !document.firstBelow("WarningComment").empty();
    event.kind = warning ? QStringLiteral("警報") : QStringLiteral("予報");

    // An assumed hypocentre (PLUM) is written as M1.0 at 10 km with an accuracy block.
    const bool assumedByValues =
        !document.firstBelow("Accuracy").empty() && event.magnitude == 1.0 && event.depthKm == 10.0;
    if (!event.cancelled && (telegram.body.contains(QStringView(u"仮定震源")) || assumedByValues)) {
        event.condition = QStringLiteral("仮定");
    }
    event.source = QStringLiteral("JMA");
    return event;
}

std::optional<DmdataEarthquakeInfo> DmdataTelegramParser::parseEarthquake(
    const DmdataTelegram& telegram) const {
    // Unlike parseEew, this looks at neither the telegram type nor the test flag, so the choice of
    // telegram is the caller's.
    std::optional<JmaXmlReport> report =
        JmaXmlGeophysicalParser().parseReport(telegram.body.toUtf8());
    if (!report) {
        return std::nullopt;
    }
    EarthquakeEvent event;
    // The prefixed telegram id gives the entry an identity of its own when the report names no
    // event.
    event.id =
        report->eventId.isEmpty() ? QStringLiteral("DMDATA_") + telegram.id : report->eventId;
    event.originTime =
        toUtcIso(report->originTime.isEmpty() ? report->reportTime : report->originTime);
    event.reportTime = toUtcIso(report->reportTime);
    event.hypoCenter = report->title;
    event.latitude = report->latitude.value_or(0);
    event.longitude = report->longitude.value_or(0);
    event.depthKm = report->depthKm.value_or(0);
    event.magnitude = report->magnitude.value_or(0);
    event.maxShindo = report->maxIntensity.isEmpty() ? QStringLiteral("-") : report->maxIntensity;
    event.source = QStringLiteral("JMA");
    event.reportNum = report->serial;
    event.cancelled = report->infoType.contains(QStringView(u"取消"));
    // The report is moved from here, so every read of it for the event has to come earlier.
    return DmdataEarthquakeInfo{std::move(event), std::move(*report)};
}

std::optional<TsunamiAlert> DmdataTelegramParser::parseTsunami(
    const DmdataTelegram& telegram) const {
    return JmaXmlTsunamiParser(m_clock).parse(telegram.body.toUtf8());
}

QString DmdataTelegramParser::toUtcIso(const QString& text) const {
    // value_or evaluates its argument first, so the clock is read on each call, even for a text
    // that parses. That is why the thread rule for the clock applies to every telegram that gets
    // this far.
    return iso_time::format(iso_time::parse(text).value_or(m_clock.nowMs()));
}

}  // namespace varnek
