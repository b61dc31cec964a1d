// The catalogue stream's records: signed lists, source states and the
// source directory.

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>

#include <coroutine>
#include <deque>
#include <memory>
#include <utility>

#include "async/worker_outcome.h"
#include "clock/clock.h"
#include "clock/iso_time.h"
#include "io/format_error.h"
#include "io/json/json_members.h"
#include "net/read_ahead.h"
#include "services/feed/catalog_claims.h"
#include "services/feed/catalog_sources.h"
#include "services/feed/catalog_wire.h"

namespace varnek {
namespace {

using Json = nlohmann::json;
namespace members = json_members;

// Tolerance for a server clock that runs ahead: with the local clock at 1,000,000, a time up to
// 1,060,000 is accepted.
constexpr qint64 kFutureSkewMs = 60'000;
// The lifetimes are exact, not upper limits: a token's expiry must equal its start time plus the
// lifetime of its kind.
constexpr qint64 kSnapshotLifeMs = 180'000;
constexpr qint64 kAlertsLifeMs = 120'000;
constexpr qint64 kDirectoryLifeMs = 120'000;
constexpr qsizetype kMaxDirectorySize = 128;
// Counted in UTF-16 units, as QString::size() does, so a character outside the basic plane takes
// two.
constexpr qsizetype kMaxLabelUnits = 240;
// Catalogue lists checked at once, each up to a whole frame; the stream reads
// no further while this many wait.
constexpr qsizetype kMaxListChecks = 8;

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

// Goes through milliseconds since the epoch, so every event time is written in the one format of
// iso_time, however the server spelled it.
QString isoTime(const Json& object, const char* key) {
    return iso_time::format(members::requireUtcTime(object, key).toMSecsSinceEpoch());
}

// Controls and the bidirectional overrides, which could make a label lie
// about its neighbours on screen.
bool hasLabelControl(const QString& label) {
    // The ranges are U+0000 to U+001F, U+007F, the embeddings and overrides U+202A to U+202E, and
    // the isolates U+2066 to U+2069.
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

// Catalogue lists being checked on workers, in the order their records came.
// Shared with the workers' continuations, which find it gone once the stream
// is dropped.
struct CatalogWire::ListChecks {
    // Slots are added at the back when a check starts and leave only from the front, so a check
    // that finishes early waits in its slot for those before it.
    std::deque<std::optional<worker::Outcome<CheckedList>>> checks;  // none while checking
    // Turns a check's lasting number into its present position. Check 8 sits at position 3 while
    // this is 5, and at position 1 once two more have been taken.
    qint64 firstIndex = 0;           // the number of checks handed out before the first held
    std::coroutine_handle<> waiter;  // the stream, while it waits for a check or a record

    bool frontDone() const { return !checks.empty() && checks.front().has_value(); }
    // Call only when frontDone() holds, since it reads the front slot's value. Raising firstIndex
    // together with the pop keeps the numbers held by running checks valid.
    worker::Outcome<CheckedList> takeFront() {
        worker::Outcome<CheckedList> done = std::move(*checks.front());
        checks.pop_front();
        ++firstIndex;
        return done;
    }
};

namespace {

// Suspends the stream until the coroutine left in the slot is taken out and resumed.
struct WaitIn {
    // A reference to the shared slot, so whoever finishes first, a check or the reader, finds the
    // coroutine there.
    std::coroutine_handle<>& slot;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter) noexcept { slot = waiter; }
    void await_resume() const noexcept {}
};

}  // namespace

// Reserves a slot in arrival order, then runs checkList on a worker and stores the outcome in that
// slot. Only checks that need no stream history happen there; acceptList does the rest later on
// the stream's side.
void CatalogWire::startListCheck(const std::shared_ptr<ListChecks>& lists, Json record) {
    // Taken before the slot is added, so it is the new slot's own number: with firstIndex 5 and
    // three checks held, it is 8.
    const qint64 index = lists->firstIndex + qint64(lists->checks.size());
    lists->checks.emplace_back();
    // The worker gets its own directory copy and the arrival time. A directory record read
    // meanwhile, or a slow worker, thus can't change how this list is judged.
    QFuture<worker::Outcome<CheckedList>> checking =
        worker::run([verifier = m_verifier, record = std::move(record), directory = m_directory,
                     nowMs = m_clock.nowMs()] {
            return checkList(*verifier, record, false, directory, nowMs);
        });
    // The weak pointer lets a result that arrives after the stream was dropped be discarded.
    worker::deliver(
        std::move(checking), QCoreApplication::instance(),
        [held = std::weak_ptr<ListChecks>(lists), index](worker::Outcome<CheckedList> result) {
            // Held until the callback returns, because resuming the stream may end it and release
            // its own share of the lists.
            const std::shared_ptr<ListChecks> alive = held.lock();
            if (!alive) {
                return;
            }
            // The position can't be negative: a slot is removed only after its result is in, and
            // this one has none yet. The result is stored before the resume so that the stream
            // finds it.
            alive->checks[std::size_t(index - alive->firstIndex)] = std::move(result);
            if (alive->waiter) {
                // The slot is emptied before the resume, since the resumed stream may at once put
                // a new handle there, which clearing afterwards would wipe out.
                std::exchange(alive->waiter, {}).resume();
            }
        });
}

// Each pass of the loop does one thing, in order of priority: deliver the oldest finished list,
// handle the record in hand, finish an ended stream, or fetch the next record. It suspends only
// when none of these can move on, and starts again from the top when woken.
QCoro::AsyncGenerator<CatalogUpdate> CatalogWire::decode(ByteBlocks body,
                                                         CatalogChallenge challenge,
                                                         const X25519KeyPair& keyPair,
                                                         QString keyAgreement) {
    auto stream = records(std::move(body), std::move(challenge), keyPair, std::move(keyAgreement));
    const auto lists = std::make_shared<ListChecks>();
    // Reader and list checks share one waiter slot, so either of them can wake the stream.
    ReadAhead<Json> ahead(stream, lists->waiter);
    while (true) {
        // Only the front is looked at. If the second list is done and the first is not, both wait,
        // which keeps the lists in the order of their records.
        if (lists->frontDone()) {
            if (std::optional<CatalogUpdate> update = acceptList(lists->takeFront().take())) {
                co_yield *update;
            }
            continue;
        }
        if (ahead.hasItem()) {
            const Json& record = ahead.peek();
            // With eight lists held, a ninth snapshot stays in hand and falls through to the wait
            // below. Nothing more is fetched while a record is in hand, so the records after it
            // wait too.
            if (isTypeText(record, "snapshot") &&
                qsizetype(lists->checks.size()) < kMaxListChecks) {
                startListCheck(lists, ahead.take());
                continue;
            }
            // Heartbeats and early warnings never wait for catalogue lists: those
            // sources are never the same.
            if (isTypeText(record, "heartbeat") || isTypeText(record, "alerts") ||
                lists->checks.empty()) {
                // Taken out as an owned value, because it is still in use across the yields below.
                const Json taken = ahead.take();
                if (!isTypeText(taken, "sources")) {
                    if (std::optional<CatalogUpdate> update = readRecord(taken)) {
                        co_yield *update;
                    }
                    continue;
                }
                // The new directory is in place before the first departure is delivered.
                QList<CatalogUpdate> gone = readDirectoryRecord(taken);
                for (CatalogUpdate& update : gone) {
                    co_yield update;
                }
                continue;
            }
            // Any other record waits for the lists before it.
        } else if (ahead.ended()) {
            // A failure of the connection is reported only after the lists received before it were
            // delivered; without a failure the stream ends normally.
            if (lists->checks.empty()) {
                ahead.rethrowFailure();
                co_return;
            }
        } else {
            ahead.fetch();
            // The fetch may finish at once. Suspending without this test could leave the stream
            // asleep with a record already in hand.
            if (ahead.hasItem() || ahead.ended()) {
                continue;
            }
        }
        // Reached with a record held back by earlier lists, with an ended stream whose checks
        // still run, or with a fetch under way. The wake-up doesn't say which has changed, so the
        // loop tests everything again.
        WaitIn wait{lists->waiter};
        co_await wait;
    }
}

// Installs the new directory and reports a "disabled" status for each entry of the old one that is
// missing from it. Entries that are new or stay produce no update.
QList<CatalogUpdate> CatalogWire::readDirectoryRecord(const Json& record) {
    const QByteArray token = members::requireText(record, "data").toUtf8();
    // Kept for the comparison, because the next call replaces m_directory. If that call throws,
    // the old directory and the replay history stay as they were.
    const QList<DirectoryEntry> previous = m_directory;
    readSourceDirectory(verified(token, "varnek-sources+jwt"));
    QList<CatalogUpdate> gone;
    for (const DirectoryEntry& entry : previous) {
        if (directoryEntry(entry.id) != nullptr) {
            continue;
        }
        // The replay history goes with the entry: should the source come back, its next list is
        // compared with nothing.
        m_lastSeen.remove(entry.id);
        // Label and kind come from the old entry; statusUpdate() would no longer find the source
        // in the directory.
        gone.append({.source = entry.id,
                     .status = QStringLiteral("disabled"),
                     .label = entry.label,
                     .isAlert = entry.isAlert});
    }
    return gone;
}

std::optional<CatalogUpdate> CatalogWire::readRecord(const Json& record) {
    if (isTypeText(record, "heartbeat")) {
        return std::nullopt;
    }
    if (isTypeText(record, "status")) {
        const QString source = members::requireText(record, "source");
        const QString status = members::requireText(record, "status");
        // A built-in source may have a status even when the directory doesn't list it, for
        // instance before the first directory arrives.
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
    // Checked and accepted in one step, without a worker, which is how early warnings get ahead of
    // catalogue lists still being checked.
    return acceptList(checkList(*m_verifier, record, alerts, m_directory, m_clock.nowMs()));
}

// Works only on its arguments and the constant label tables, not on the wire's members, which is
// what lets it run on a worker. Problems in the claims throw at once, while those in the events
// are stored in the result.
CatalogWire::CheckedList CatalogWire::checkList(const Ed25519Verifier& verifier, const Json& record,
                                                bool alerts, const QList<DirectoryEntry>& directory,
                                                qint64 nowMs) {
    const QByteArray token = members::requireText(record, "data").toUtf8();
    // The record's own type isn't signed, but it selects the token type required here, so an
    // alerts token inside a snapshot record fails.
    const Json claims =
        verifiedBy(verifier, token, alerts ? "varnek-alerts+jwt" : "varnek-feed+jwt");
    CheckedList list;
    list.source = members::requireText(claims, "source");
    list.alerts = alerts;

    // Built-in labels win over the directory's. Looking only in the table of the list's own kind
    // keeps a catalogue source from sending alerts, and the reverse.
    std::optional<QString> label =
        catalog_sources::labelIn(alerts ? alertSourceLabels() : catalogSourceLabels(), list.source);
    if (!label) {
        const DirectoryEntry* entry = entryIn(directory, list.source);
        // A directory entry of the other kind counts as no entry; the label stays empty and the
        // list is refused below.
        if (entry != nullptr && entry->isAlert == alerts) {
            label = entry->label;
        }
    }

    list.sourceAt = members::requireInteger(claims, "sourceAt");
    list.expiresAt = members::requireInteger(claims, "expiresAt");
    list.sequence = members::requireInteger(claims, "sequence");
    list.epoch = members::requireText(claims, "epoch");
    const qint64 life = alerts ? kAlertsLifeMs : kSnapshotLifeMs;
    // An alerts list with sourceAt 1,000,000 must expire at exactly 1,120,000, a catalogue list at
    // 1,180,000.
    if (!catalog_claims::textEquals(claims, "schema",
                                    alerts ? "varnek.alerts.v1" : "varnek.catalog.v1") ||
        !label || list.sequence < 1 || list.epoch.isEmpty() || list.sourceAt < 0 ||
        list.sourceAt > nowMs + kFutureSkewMs || list.expiresAt != list.sourceAt + life) {
        failList();
    }
    list.label = *label;
    list.stale = nowMs >= list.expiresAt;
    // The signature and claims were still checked, so a forged list fails the stream even when it
    // is old. Only the reading of the events is saved.
    if (list.stale) {
        return list;
    }
    try {
        const Json& elements = members::requireArray(claims, "events");
        list.events.reserve(qsizetype(elements.size()));
        for (const Json& element : elements) {
            list.events.append(event(element, list.label, alerts));
        }
    } catch (...) {
        // Only acceptList knows whether the list is a replay, so the failure is kept for it. The
        // events read so far stay in the list but are not used.
        list.eventFailure = std::current_exception();
    }
    return list;
}

// Must be called in stream order, because each accepted list becomes the mark that the next one
// from its source is measured against.
std::optional<CatalogUpdate> CatalogWire::acceptList(CheckedList list) {
    if (list.stale) {
        return std::nullopt;
    }
    const auto seen = m_lastSeen.constFind(list.source);
    // Suppose the last list had epoch A, sequence 7 and sourceAt 5000. A with 7 and 6000 is
    // dropped as a repeat, and A with 8 and 4999 as older. A with 8 and 5000 passes, and so does a
    // new epoch B with 1 and 5000, since sequences compare only within one epoch.
    if (seen != m_lastSeen.constEnd() &&
        (list.sourceAt < seen->sourceAt ||
         (list.epoch == seen->epoch && list.sequence <= seen->sequence))) {
        return std::nullopt;  // a replay, or older than what was shown
    }
    // Comes after the drop test, so a malformed replay is ignored, and before the insert, so a
    // malformed list leaves no mark.
    if (list.eventFailure) {
        std::rethrow_exception(list.eventFailure);
    }
    m_lastSeen.insert(list.source, {list.epoch, list.sequence, list.sourceAt});
    return CatalogUpdate{.source = list.source,
                         .events = std::move(list.events),
                         .expiresAt = list.expiresAt,
                         .label = list.label,
                         .isAlert = list.alerts};
}

EarthquakeEvent CatalogWire::event(const Json& element, const QString& label, bool alerts) {
    members::requireObject(element, "event");
    // A null value stands in for a missing epicenter, so that absence and a wrong type go through
    // the same check. It is static because the reference below must stay valid.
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
        // An absent or non-boolean "cancel" counts as not cancelled instead of failing the list.
        event.cancelled = cancel != element.end() && cancel->is_boolean() && cancel->get<bool>();
        event.finalMessage = members::optionalText(element, "finalMessage");
        event.kind = members::optionalText(element, "kind").value_or(QString());
    } else {
        // Catalogue events carry no report number that is read here, so each counts as a first
        // report.
        event.reportNum = 1;
    }
    return event;
}

// Collects the entries in a local list and assigns it as the last step, so one bad entry rejects
// the whole directory and the previous one stays in force.
void CatalogWire::readSourceDirectory(const Json& claims) {
    const qint64 nowMs = m_clock.nowMs();
    const std::optional<qint64> issuedAt = catalog_claims::integer(claims, "issuedAt");
    const std::optional<qint64> expiresAt = catalog_claims::integer(claims, "expiresAt");
    const auto sources = claims.find("sources");
    // An empty array passes, and then every source of the old directory is reported as gone. The
    // order matters: the type and optional tests guard the reads that follow them.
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
        // The length is measured before trimming, so surrounding spaces count towards the limit. A
        // label of spaces alone is refused.
        if (!isFeedSourceId(idText) || ids.contains(idText) || labelText.size() > kMaxLabelUnits ||
            hasLabelControl(labelText) || labelText.trimmed().isEmpty() ||
            (kindText != "catalog" && kindText != "alert")) {
            failSource();
        }
        const bool isAlert = kindText == "alert";
        const bool builtIn = catalog_sources::labelIn(builtInSourceLabels(), idText).has_value();
        // A built-in source may be listed, but only with its built-in kind: an id from the alert
        // table marked "catalog" fails.
        if (builtIn &&
            catalog_sources::labelIn(alertSourceLabels(), idText).has_value() != isAlert) {
            failSource();
        }
        ids.insert(idText);
        directory.append({idText, isAlert, labelText.trimmed()});
    }
    m_directory = std::move(directory);
}

// Answers a pointer into the given list, valid only while that list lives unchanged; null when the
// id isn't there.
const CatalogWire::DirectoryEntry* CatalogWire::entryIn(const QList<DirectoryEntry>& directory,
                                                        const QString& id) {
    for (const DirectoryEntry& entry : directory) {
        if (entry.id == id) {
            return &entry;
        }
    }
    return nullptr;
}

CatalogUpdate CatalogWire::statusUpdate(const QString& source, const QString& status) const {
    CatalogUpdate update{.source = source, .status = status};
    // Without a directory entry the label and kind stay unset, for built-in sources as well, and
    // the receiver must cope with that.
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
        // Built-in sources were added above, so a directory that lists them causes no second
        // update. With 18 built-in sources and a directory of 20 that includes them all, the
        // result has 20 updates.
        if (!catalog_sources::labelIn(builtInSourceLabels(), entry.id)) {
            updates.append(statusUpdate(entry.id, code));
        }
    }
    return updates;
}

}  // namespace varnek
