/*
 * Parses the phone page's JSON texts and turns them into calls on the processor. A text first
 * passes the size and object checks, then its type picks the branch: metadata is replaced or
 * merged, samples are converted and ingested, and a reset clears the data. Numeric fields go
 * through numberOf, so one that is absent or malformed arrives as an empty optional, and the
 * branch decides what that means.
 */
#include "services/local_station/local_station_messages.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

#include "io/finite_number.h"
#include "services/local_station/local_station_processor.h"

namespace varnek::local_station_messages {
namespace {

// The page sends what the browser reports, m/s²; the processor and its readers work in gal.
constexpr double kGalPerMetrePerSecondSquared = 100;

// A text as it stands, a number or a boolean in its shortest text form.
QString textOf(const QJsonValue& value) {
    return value.toVariant().toString();
}

// Builds a whole new record, so a number missing from the message ends up empty instead of keeping
// its earlier value. A missing or blank name leaves the default name in place.
LocalStationMetadata announced(const QJsonObject& message) {
    LocalStationMetadata metadata;
    const QJsonValue id = message.value(QLatin1String("stationId"));
    metadata.stationId = id.isUndefined() || id.isNull() ? QString() : textOf(id);
    const QJsonValue name = message.value(QLatin1String("name"));
    const QString trimmed =
        name.isUndefined() || name.isNull() ? QString() : textOf(name).trimmed();
    if (!trimmed.isEmpty()) {
        metadata.name = trimmed;
    }
    metadata.latitude = numberOf(message.value(QLatin1String("latitude")));
    metadata.longitude = numberOf(message.value(QLatin1String("longitude")));
    metadata.accuracyM = numberOf(message.value(QLatin1String("accuracy")));
    metadata.headingDeg = numberOf(message.value(QLatin1String("heading")));
    metadata.source = QStringLiteral("浏览器传感器");
    return metadata;
}

bool ingestSample(LocalStationProcessor& processor, const QJsonObject& message) {
    const std::optional<double> t = numberOf(message.value(QLatin1String("t")));
    const std::optional<double> n = numberOf(message.value(QLatin1String("n")));
    const std::optional<double> e = numberOf(message.value(QLatin1String("e")));
    const std::optional<double> u = numberOf(message.value(QLatin1String("u")));
    // The range is checked before the cast below, because converting a double too large for qint64
    // is undefined. One unusable field discards the whole sample.
    if (!t || !n || !e || !u || std::abs(*t) > double(LocalStationProcessor::kLargestTimeMs)) {
        return false;
    }
    // std::round takes halves away from zero.
    processor.ingest(qint64(std::round(*t)), *n * kGalPerMetrePerSecondSquared,
                     *e * kGalPerMetrePerSecondSquared, *u * kGalPerMetrePerSecondSquared);
    return true;
}

}  // namespace

std::optional<double> numberOf(const QJsonValue& value) {
    if (value.isDouble()) {
        const double number = value.toDouble();
        return std::isfinite(number) ? std::optional(number) : std::nullopt;
    }
    // No other value's text form (true, an object) reads as a number.
    return value.isString() ? finiteNumber(value.toString()) : std::nullopt;
}

bool apply(LocalStationProcessor& processor, const QString& text) {
    // Checked before parsing, so an oversized text costs no JSON work.
    if (text.size() > kLongestText) {
        return false;
    }
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject()) {
        return false;
    }
    const QJsonObject message = document.object();
    // A missing or non-text type reads as empty and falls through to the final return.
    const QString type = message.value(QLatin1String("type")).toString();
    if (type == QLatin1String("hello")) {
        LocalStationMetadata metadata = announced(message);
        // Compared before setMetadata overwrites the old id. A phone that reconnects with the same
        // id keeps its series, while another id starts over.
        if (metadata.stationId != processor.metadata().stationId) {
            processor.reset();
        }
        processor.setMetadata(std::move(metadata));
        return true;
    }
    if (type == QLatin1String("meta")) {
        processor.setMetadata(announced(message));
        return true;
    }
    // An empty optional leaves the earlier value, so a gps message with only a latitude changes
    // nothing else.
    if (type == QLatin1String("gps")) {
        processor.setMetadata(processor.metadata().copyWith(
            {.latitude = numberOf(message.value(QLatin1String("latitude"))),
             .longitude = numberOf(message.value(QLatin1String("longitude"))),
             .accuracyM = numberOf(message.value(QLatin1String("accuracy")))}));
        return true;
    }
    if (type == QLatin1String("heading")) {
        processor.setMetadata(processor.metadata().copyWith(
            {.headingDeg = numberOf(message.value(QLatin1String("heading")))}));
        return true;
    }
    if (type == QLatin1String("sample")) {
        return ingestSample(processor, message);
    }
    if (type == QLatin1String("reset")) {
        processor.reset();
        return true;
    }
    return false;
}

}  // namespace varnek::local_station_messages
