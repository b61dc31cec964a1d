// The catalogue stream's records: signed lists, source states and the
// source directory.

#include <QRegularExpression>
#include <QSet>

#include "core/clock.h"
#include "core/iso_time.h"
#include "io/format_error.h"
#include "io/json_members.h"
#include "services/feed/catalog_claims.h"
#include "services/feed/catalog_sources.h"
#include "services/feed/catalog_wire.h"

namespace varnek {
namespace {

using Json = nlohmann::json;
namespace members = json_members;

constexpr qint64 kFutureSkewMs = 60'000;
constexpr qint64 kSnapshotLifeMs = 180'000;
constexpr qint64 kAlertsLifeMs = 120'000;
constexpr qint64 kDirectoryLifeMs = 120'000;
constexpr qsizetype kMaxDirectorySize = 128;
constexpr qsizetype kMaxLabelUnits = 240;

[[noreturn]] void failList() {
    throw FormatError("Catalog snapshot");
}

[[noreturn]] void failDirectory() {
    throw FormatError("Feed source directory");
}

[[noreturn]] void failSource() {
    throw FormatError("Feed source");
}

bool isTypeText(const Json& record, const char* type) {
    return catalog_claims::textEquals(record, "type", type);
}

QString isoTime(const Json& object, const char* key) {
    return iso_time::format(members::requireUtcTime(object, key).toMSecsSinceEpoch());
}

// Controls and the bidirectional overrides, which could make a label lie
// about its neighbours on screen.
bool hasLabelControl(const QString& label) {
    for (const QChar c : label) {
        const char16_t unit = c.unicode();
        if (unit <= 0x1F || unit == 0x7F || (unit >= 0x202A && unit <= 0x202E) ||
            (unit >= 0x2066 && unit <= 0x2069)) {
            return true;
        }
    }
    return false;
}

bool isFeedSourceId(const QString& id) {
    static const QRegularExpression pattern(QStringLiteral("^[a-zA-Z][a-zA-Z0-9-]{0,63}$"));
    return pattern.match(id).hasMatch();
}

}  // namespace

QCoro::AsyncGenerator<CatalogUpdate> CatalogWire::decode(ByteBlocks body,
                                                         CatalogChallenge challenge,
                                                         const X25519KeyPair& keyPair,
                                                         QString keyAgreement) {
    auto stream = records(std::move(body), std::move(challenge), keyPair, std::move(keyAgreement));
    for (auto record = co_await stream.begin(); record != stream.end(); co_await ++record) {
        if (!isTypeText(*record, "sources")) {
            if (std::optional<CatalogUpdate> update = readRecord(*record)) {
                co_yield *update;
            }
            continue;
        }
        const QByteArray token = members::requireText(*record, "data").toUtf8();
        const QList<DirectoryEntry> previous = m_directory;
        readSourceDirectory(verified(token, "varnek-sources+jwt"));
        for (const DirectoryEntry& entry : previous) {
            if (directoryEntry(entry.id) != nullptr) {
                continue;
            }
            m_lastSeen.remove(entry.id);
            CatalogUpdate gone{.source = entry.id,
                               .status = QStringLiteral("disabled"),
                               .label = entry.label,
                               .isAlert = entry.isAlert};
            co_yield gone;
        }
    }
}

std::optional<CatalogUpdate> CatalogWire::readRecord(const Json& record) {
    if (isTypeText(record, "heartbeat")) {
        return std::nullopt;
    }
    if (isTypeText(record, "status")) {
        const QString source = members::requireText(record, "source");
        const QString status = members::requireText(record, "status");
        const bool known = catalog_sources::labelIn(builtInSourceLabels(), source).has_value() ||
                           directoryEntry(source) != nullptr;
        if (!known ||
            (status != QLatin1String("disabled") && status != QLatin1String("unavailable"))) {
            throw FormatError("Catalog status");
        }
        return statusUpdate(source, status);
    }
    const bool alerts = isTypeText(record, "alerts");
    if (!alerts && !isTypeText(record, "snapshot")) {
        throw FormatError("Catalog record");
    }
    const QByteArray token = members::requireText(record, "data").toUtf8();
    const Json claims = verified(token, alerts ? "varnek-alerts+jwt" : "varnek-feed+jwt");
    const QString source = members::requireText(claims, "source");

    std::optional<QString> label =
        catalog_sources::labelIn(alerts ? alertSourceLabels() : catalogSourceLabels(), source);
    if (!label) {
        const DirectoryEntry* entry = directoryEntry(source);
        if (entry != nullptr && entry->isAlert == alerts) {
            label = entry->label;
        }
    }

    const qint64 sourceAt = members::requireInteger(claims, "sourceAt");
    const qint64 expiresAt = members::requireInteger(claims, "expiresAt");
    const qint64 sequence = members::requireInteger(claims, "sequence");
    const QString epoch = members::requireText(claims, "epoch");
    const qint64 nowMs = m_clock.nowMs();
    const qint64 life = alerts ? kAlertsLifeMs : kSnapshotLifeMs;
    if (!catalog_claims::textEquals(claims, "schema",
                                    alerts ? "varnek.alerts.v1" : "varnek.catalog.v1") ||
        !label || sequence < 1 || epoch.isEmpty() || sourceAt < 0 ||
        sourceAt > nowMs + kFutureSkewMs || expiresAt != sourceAt + life) {
        failList();
    }
    if (nowMs >= expiresAt) {
        return std::nullopt;  // stale on arrival
    }
    const auto seen = m_lastSeen.constFind(source);
    if (seen != m_lastSeen.constEnd() &&
        (sourceAt < seen->sourceAt || (epoch == seen->epoch && sequence <= seen->sequence))) {
        return std::nullopt;  // a replay, or older than what was shown
    }
    QList<EarthquakeEvent> events;
    const Json& elements = members::requireArray(claims, "events");
    events.reserve(qsizetype(elements.size()));
    for (const Json& element : elements) {
        events.append(event(element, *label, alerts));
    }
    m_lastSeen.insert(source, {epoch, sequence, sourceAt});
    return CatalogUpdate{.source = source,
                         .events = std::move(events),
                         .expiresAt = expiresAt,
                         .label = label,
                         .isAlert = alerts};
}

EarthquakeEvent CatalogWire::event(const Json& element, const QString& label, bool alerts) {
    members::requireObject(element, "event");
    static const Json kAbsent;
    const Json* epicenterMember = members::memberOf(element, "epicenter");
    const Json& epicenter =
        members::requireObject(epicenterMember ? *epicenterMember : kAbsent, "epicenter");
    EarthquakeEvent event;
    event.id = members::requireText(element, "id");
    event.originTime = isoTime(element, "originAt");
    event.reportTime = isoTime(element, "reportedAt");
    event.hypoCenter = members::requireText(epicenter, "name");
    event.latitude = members::requireNumber(epicenter, "latitude");
    event.longitude = members::requireNumber(epicenter, "longitude");
    event.depthKm = members::requireNumber(epicenter, "depthKm");
    event.magnitude = members::requireNumber(element, "magnitude");
    event.maxShindo = members::optionalText(element, "maxIntensity").value_or(QStringLiteral("-"));
    event.condition = members::optionalText(element, "condition");
    event.source = label;
    event.isEew = alerts;
    event.sourceHypoCenter = QString();
    if (alerts) {
        event.reportNum = members::requireInteger(element, "reportNum");
        const auto cancel = element.find("cancel");
        event.cancelled = cancel != element.end() && cancel->is_boolean() && cancel->get<bool>();
        event.finalMessage = members::optionalText(element, "finalMessage");
        event.kind = members::optionalText(element, "kind").value_or(QString());
    } else {
        event.reportNum = 1;
    }
    return event;
}

void CatalogWire::readSourceDirectory(const Json& claims) {
    const qint64 nowMs = m_clock.nowMs();
    const std::optional<qint64> issuedAt = catalog_claims::integer(claims, "issuedAt");
    const std::optional<qint64> expiresAt = catalog_claims::integer(claims, "expiresAt");
    const auto sources = claims.find("sources");
    if (!catalog_claims::textEquals(claims, "schema", "varnek.sources.v1") ||
        sources == claims.end() || !sources->is_array() ||
        qsizetype(sources->size()) > kMaxDirectorySize || !issuedAt || !expiresAt ||
        *issuedAt > nowMs + kFutureSkewMs || nowMs >= *expiresAt ||
        *expiresAt != *issuedAt + kDirectoryLifeMs) {
        failDirectory();
    }
    QList<DirectoryEntry> directory;
    QSet<QString> ids;
    for (const Json& entry : *sources) {
        if (!entry.is_object()) {
            failSource();
        }
        const auto id = entry.find("id");
        const auto label = entry.find("label");
        const auto kind = entry.find("kind");
        if (id == entry.end() || !id->is_string() || label == entry.end() || !label->is_string() ||
            kind == entry.end() || !kind->is_string()) {
            failSource();
        }
        const QString idText = QString::fromStdString(id->get<std::string>());
        const QString labelText = QString::fromStdString(label->get<std::string>());
        const std::string& kindText = kind->get_ref<const std::string&>();
        if (!isFeedSourceId(idText) || ids.contains(idText) || labelText.size() > kMaxLabelUnits ||
            hasLabelControl(labelText) || labelText.trimmed().isEmpty() ||
            (kindText != "catalog" && kindText != "alert")) {
            failSource();
        }
        const bool isAlert = kindText == "alert";
        const bool builtIn = catalog_sources::labelIn(builtInSourceLabels(), idText).has_value();
        if (builtIn &&
            catalog_sources::labelIn(alertSourceLabels(), idText).has_value() != isAlert) {
            failSource();
        }
        ids.insert(idText);
        directory.append({idText, isAlert, labelText.trimmed()});
    }
    m_directory = std::move(directory);
}

const CatalogWire::DirectoryEntry* CatalogWire::directoryEntry(const QString& id) const {
    for (const DirectoryEntry& entry : m_directory) {
        if (entry.id == id) {
            return &entry;
        }
    }
    return nullptr;
}

CatalogUpdate CatalogWire::statusUpdate(const QString& source, const QString& status) const {
    CatalogUpdate update{.source = source, .status = status};
    if (const DirectoryEntry* entry = directoryEntry(source)) {
        update.label = entry->label;
        update.isAlert = entry->isAlert;
    }
    return update;
}

QList<CatalogUpdate> CatalogWire::connectionStatus(const QString& code) const {
    QList<CatalogUpdate> updates;
    for (const SourceLabel& source : builtInSourceLabels()) {
        updates.append(statusUpdate(source.id, code));
    }
    for (const DirectoryEntry& entry : m_directory) {
        if (!catalog_sources::labelIn(builtInSourceLabels(), entry.id)) {
            updates.append(statusUpdate(entry.id, code));
        }
    }
    return updates;
}

}  // namespace varnek
