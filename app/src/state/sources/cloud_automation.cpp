/*
 * Compares the signed-in user's settings with those in the cloud and takes automatic backups of
 * them. The timers, a loaded state file and the two switches lead to refresh, which runs check and
 * then backupWhenDue. A difference is published and waits for resolve, which uploads, applies or
 * defers it. The user or the object may be gone after an await, so the coroutines compare the
 * generation they began with before they go on. Comparisons and resolutions queue in one chain,
 * writes of the state file in another.
 */
#include "state/sources/cloud_automation.h"

#include <QPointer>
#include <QTimer>

#include <qcoro/qcorofuture.h>

#include "async/alive_guard.h"
#include "async/operation_chain.h"
#include "async/unawaited_task.h"
#include "async/worker_outcome.h"
#include "config/data_dir.h"
#include "config/settings.h"
#include "io/json/json_members.h"
#include "services/account/cloud_preferences.h"
#include "services/cloud/cloud_error.h"
#include "state/clock_provider.h"
#include "state/settings_provider.h"
#include "state/sources/cloud_providers.h"

namespace varnek {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// The code of a failure that is a CloudError; none for any other failure.
std::optional<QString> cloudErrorCode(const std::exception_ptr& failure) {
    // An exception_ptr shows its type only when thrown again. It must not be null.
    try {
        std::rethrow_exception(failure);
    } catch (const CloudError& error) {
        return error.error;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The revision of a settings answer; fails with TypeError when it is no integer.
qint64 revisionOf(const json& answer) {
    return json_members::requireInteger(answer, "revision");
}

}  // namespace

// Revision 7 with digest ab gives "7:ab". A change on either side gives a new key, so a deferral
// covers just the pair it was made for.
QString CloudSettingsConflict::key() const {
    return QString::number(revision) + u':' + localDigest;
}

CloudAutomation::CloudAutomation(ProviderScope& scope, std::optional<QString> storageDirectory)
    : Notifier(std::make_shared<const CloudAutomationState>()),
      m_scope(scope),
      m_storageDirectory(storageDirectory ? std::move(*storageDirectory) : DataDir::writable()),
      m_debounce(scope.read(clockProvider).get().createTimer()),
      m_cycle(scope.read(clockProvider).get().createTimer()),
      m_settingsChain(OperationChain::create()),
      m_writeChain(OperationChain::create()) {
    scope.listenSelect(cloudAccountProvider, this, &signedInUserName,
                       [this](const std::optional<QString>& user) { load(user); });
    scope.listen(settingsProvider, this, [this](const auto&) { onSettingsChanged(); });
    m_debounce->setSingleShot(true);
    connect(m_debounce.get(), &ClockTimer::timeout, this,
            [this] { startUnawaited(QStringLiteral("cloud automation: refresh"), refresh()); });
    connect(m_cycle.get(), &ClockTimer::timeout, this,
            [this] { startUnawaited(QStringLiteral("cloud automation: refresh"), refresh()); });
    m_cycle->start(kCycleMs);
    // A user who is already signed in is no change for the listener above, so the first load is
    // started here.
    if (const std::optional<QString> user = signedInUserName(*scope.watch(cloudAccountProvider))) {
        // Once the step that made the automation has finished; a load for a change of user
        // that came first wins.
        QTimer::singleShot(0, this, [this, user] {
            // The generation is 0 only as long as no load has run.
            if (m_generation == 0) {
                load(user);
            }
        });
    }
}

CloudAutomation::~CloudAutomation() = default;

// Clears what belonged to the previous user before the new file is read; without a user the
// automation stays unloaded. m_busy is left alone: a refresh under way resets it and then starts
// one for the new user.
void CloudAutomation::load(std::optional<QString> user) {
    const qint64 generation = ++m_generation;
    m_user = std::move(user);
    m_loaded = false;
    m_settingsCompared = false;
    m_unsaved = false;
    m_backupDigest.reset();
    m_deferredKey.reset();
    m_backupAt = 0;
    setState(CloudAutomationState{});
    if (m_user) {
        startUnawaited(QStringLiteral("cloud automation: read state file"),
                       readStateFile(generation));
    }
}

QCoro::Task<void> CloudAutomation::readStateFile(qint64 generation) {
    const AliveGuard alive(this);
    // A write of the previous user's record still under way lands first.
    const std::shared_ptr<OperationChain> writes = m_writeChain;
    // The local handle keeps the chain alive should the automation be destroyed during the wait.
    co_await writes->settled();
    const std::optional<QString> path = alive && current(generation) ? stateFile() : std::nullopt;
    if (!path) {
        // Gone, superseded, or a user name that names no file: the automation stays unloaded.
        co_return;
    }
    const CloudAutomationRecord record = cloud_automation_file::read(*path);
    m_deferredKey = record.deferredKey;
    m_backupDigest = record.backupDigest;
    m_backupAt = record.backupAt;
    setState(CloudAutomationState{record.sync, record.backup, std::nullopt, false});
    // Set once the fields hold what the file says, because persist writes nothing and available
    // answers false until then.
    m_loaded = true;
    startUnawaited(QStringLiteral("cloud automation: refresh"), refresh());
}

bool CloudAutomation::available() const {
    return m_loaded && m_user && m_scope.watch(cloudProvider)->accountReady();
}

Settings CloudAutomation::currentSettings() const {
    return *m_scope.watch(settingsProvider);
}

void CloudAutomation::onSettingsChanged() {
    const CloudAutomationState& now = *state();
    // With both switches off a change schedules nothing; the cycle timer runs regardless.
    if (now.sync || now.backup) {
        m_debounce->start(kDebounceMs);
    }
}

QCoro::Task<void> CloudAutomation::refresh() {
    // A refresh asked for while another runs is dropped, not queued.
    if (m_busy || !available()) {
        co_return;
    }
    const QPointer<CloudAutomation> self(this);
    const qint64 generation = m_generation;
    m_busy = true;
    // The last write of the state file failed, so it is tried again first. The cycle goes on even
    // if it fails once more.
    if (m_unsaved) {
        co_await persist();
        if (!self) {
            co_return;
        }
    }
    // With sync off, one completed comparison per loaded user is enough; with sync on, each cycle
    // compares. A check that throws before setting the flag is repeated by the next cycle.
    if (!m_settingsCompared || state()->sync) {
        // The operation may wait in the chain behind a resolve, so it holds a QPointer and finds
        // out when it runs whether the automation still exists.
        std::function<QCoro::Task<bool>()> operation = [self, generation]() -> QCoro::Task<bool> {
            if (!self) {
                co_return false;
            }
            co_return co_await self->check(generation, /*manual=*/false);
        };
        try {
            co_await m_settingsChain->run(std::move(operation));
        } catch (const std::exception&) {
            // Silent: the next cycle checks again.
        }
        if (!self) {
            co_return;
        }
    }
    // Runs even when the comparison failed, and outside the settings chain.
    co_await backupWhenDue(generation);
    if (!self) {
        co_return;
    }
    m_busy = false;
    // The refresh started by that user's load was dropped while m_busy was set.
    if (!current(generation) && available()) {
        // A user loaded meanwhile gets a cycle of their own.
        startUnawaited(QStringLiteral("cloud automation: refresh"), refresh());
    }
}

QCoro::Task<void> CloudAutomation::backupWhenDue(qint64 generation) {
    if (!current(generation) || !available() || !state()->backup) {
        co_return;
    }
    const AliveGuard alive(this);
    const Settings settings = currentSettings();
    const QString digest = CloudPreferences::digest(settings);
    const qint64 now = m_scope.read(clockProvider).get().nowMs();
    // A backup needs both changed settings and a passed interval. After load there is no digest,
    // which equals no real one, and the time is 0.
    if (digest == m_backupDigest || now - m_backupAt < kBackupIntervalMs) {
        co_return;
    }
    bool taken = false;
    try {
        const QString path = QStringLiteral("backups");
        AccountCall call{.method = "POST",
                         .body = ordered_json{{"label", kBackupLabel},
                                              {"automatic", true},
                                              {"settings", CloudPreferences::encode(settings)}}};
        co_await m_scope.read(cloudAccountProvider).authorized(path, std::move(call));
        taken = true;
    } catch (const std::exception&) {
        // Silent: the next cycle tries again.
    }
    // Only a backup the service took counts, so a crash before this costs one backup more,
    // never one missed.
    if (!taken || !alive || !current(generation)) {
        co_return;
    }
    // The digest and time from before the request are kept. Settings changed while it ran
    // therefore still differ from the backup and are taken by a later one.
    m_backupDigest = digest;
    m_backupAt = now;
    co_await persist();
}

// Answers true when a difference is left for the user to decide. Failures of the request go to the
// caller: refresh swallows them, requestSync passes them on.
QCoro::Task<bool> CloudAutomation::check(qint64 generation, bool manual) {
    if (!current(generation) || !available()) {
        co_return false;
    }
    const AliveGuard alive(this);
    const QString path = QStringLiteral("settings");
    const json answer = co_await m_scope.read(cloudAccountProvider).authorized(path);
    if (!alive || !current(generation) || !available()) {
        co_return false;
    }
    // Read after the await, so that changes made during the request are part of the comparison.
    const Settings settings = currentSettings();
    const QString digest = CloudPreferences::digest(settings);
    const qint64 revision = revisionOf(answer);
    std::optional<json> cloud;
    if (const json* stored = json_members::memberOf(answer, "settings")) {
        cloud = json_members::requireObject(*stored, "settings");
    }
    // The cloud's settings are merged into the local ones first. An unchanged digest means that
    // applying them would alter nothing the digest covers.
    if (cloud && CloudPreferences::digest(CloudPreferences::merge(settings, *cloud)) == digest) {
        m_settingsCompared = true;
        if (state()->difference) {
            publish(std::nullopt, false);
        }
        // The sides agree again, so the old deferral is dropped from the file too.
        if (m_deferredKey) {
            m_deferredKey.reset();
            co_await persist();
        }
        co_return false;
    }
    // A manual check publishes a difference even when the cloud holds no settings, so the user can
    // decide about a first upload.
    if (cloud || manual) {
        m_settingsCompared = true;
        CloudSettingsConflict candidate{revision, digest, std::move(cloud)};
        // A manual check ignores the deferral. In an automatic one, a deferred "7:ab" no longer
        // matches once the cloud is at revision 8, and the difference shows again.
        const bool deferred = !manual && m_deferredKey == candidate.key();
        const CloudAutomationState& now = *state();
        // Readers are not told again in each cycle of a difference they already have.
        if (!now.difference || now.difference->key() != candidate.key() ||
            now.deferred != deferred) {
            publish(std::move(candidate), deferred);
        }
        co_return true;
    }
    // The cloud is empty and a manual check has already asked the user, so the automatic upload
    // below must not decide for them.
    if (state()->difference) {
        co_return true;
    }
    if (state()->sync) {
        // The cloud holds nothing yet: it takes the local settings.
        AccountCall call{.method = "PUT",
                         .body = ordered_json{{"revision", revision},
                                              {"settings", CloudPreferences::encode(settings)}}};
        co_await m_scope.read(cloudAccountProvider).authorized(path, std::move(call));
        if (!alive || !current(generation)) {
            co_return false;
        }
    }
    // Not reached when the upload throws.
    m_settingsCompared = true;
    co_return false;
}

// Unlike refresh, this lets failures reach the caller.
QCoro::Task<bool> CloudAutomation::requestSync() {
    if (!available()) {
        throw CloudError(QStringLiteral("network"));
    }
    const QPointer<CloudAutomation> self(this);
    const qint64 generation = m_generation;
    std::function<QCoro::Task<bool>()> operation = [self, generation]() -> QCoro::Task<bool> {
        if (!self) {
            co_return false;
        }
        co_return co_await self->check(generation, /*manual=*/true);
    };
    co_return co_await m_settingsChain->run(std::move(operation));
}

QCoro::Task<bool> CloudAutomation::resolve(CloudSettingsConflict conflict,
                                           CloudSettingsChoice choice) {
    // The generation is taken now, not when the chain gets to the operation, so a choice made by
    // one user is never carried out for the next.
    const QPointer<CloudAutomation> self(this);
    const qint64 generation = m_generation;
    std::function<QCoro::Task<bool>()> operation =
        [self, generation, conflict = std::move(conflict), choice]() -> QCoro::Task<bool> {
        if (!self) {
            co_return false;
        }
        co_return co_await self->settle(generation, conflict, choice);
    };
    co_return co_await m_settingsChain->run(std::move(operation));
}

QCoro::Task<bool> CloudAutomation::settle(qint64 generation, CloudSettingsConflict conflict,
                                          CloudSettingsChoice choice) {
    // Only the difference now published can be settled. A second upload queued behind one that
    // succeeded finds none and answers false.
    if (!current(generation) || state()->difference != conflict) {
        co_return false;
    }
    const AliveGuard alive(this);
    // Comes before the availability check, so deferring also works while the account is not ready.
    // The stored key keeps the deferral across restarts.
    if (choice == CloudSettingsChoice::later) {
        m_deferredKey = conflict.key();
        publish(conflict, true);
        co_await persist();
        co_return false;
    }
    if (!available()) {
        // Marks the difference as deferred in the state but does not store its key, so unless that
        // key was stored before, the next automatic check that finds it shows it again.
        publish(conflict, true);
        throw CloudError(QStringLiteral("network"));
    }
    bool settled = false;
    // A handler cannot contain co_await, so the failure is kept and dealt with after the catch.
    std::exception_ptr failure;
    try {
        settled = co_await exchange(generation, conflict, choice);
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    if (!failure) {
        co_return settled;
    }
    const bool gone = !alive || !current(generation);
    const std::optional<QString> code = cloudErrorCode(failure);
    // A cloud error no longer concerns anyone once the user has changed; any other failure is
    // still thrown on below.
    if (gone && code) {
        co_return false;
    }
    if (code == QStringLiteral("settings_conflict")) {
        // The cloud moved on since the difference was found: look again.
        publish(std::nullopt, false);
        co_await check(generation, /*manual=*/true);
        co_return false;
    }
    if (!gone) {
        if (code) {
            // Makes the next refresh compare again even with sync off.
            m_settingsCompared = false;
        }
        publish(conflict, true);
    }
    std::rethrow_exception(failure);
}

// The reference to conflict stays valid across the awaits because settle keeps the object in its
// own frame until this finishes.
QCoro::Task<bool> CloudAutomation::exchange(qint64 generation,
                                            const CloudSettingsConflict& conflict,
                                            CloudSettingsChoice choice) {
    const AliveGuard alive(this);
    // Settings changed since the difference was found: what the user decided on is out of
    // date, so look again instead.
    if (CloudPreferences::digest(currentSettings()) != conflict.localDigest) {
        co_await check(generation, /*manual=*/true);
        co_return false;
    }
    CloudAccount& account = m_scope.read(cloudAccountProvider);
    const QString path = QStringLiteral("settings");
    if (choice == CloudSettingsChoice::upload) {
        // No await lies between the digest check and this encoding, so what is sent is what the
        // user decided on. The revision names the cloud state it is meant to replace.
        AccountCall call{
            .method = "PUT",
            .body = ordered_json{{"revision", conflict.revision},
                                 {"settings", CloudPreferences::encode(currentSettings())}}};
        co_await account.authorized(path, std::move(call));
    } else if (conflict.settings) {
        // The cloud is asked again because time has passed since the user saw the difference. Its
        // settings are applied only if the revision and the local digest both still match. A
        // conflict without cloud settings skips this and is just cleared.
        const json answer = co_await account.authorized(path);
        if (!alive || !current(generation) || !available()) {
            co_return false;
        }
        if (revisionOf(answer) != conflict.revision ||
            CloudPreferences::digest(currentSettings()) != conflict.localDigest) {
            co_await check(generation, /*manual=*/true);
            co_return false;
        }
        CloudPreferencesImport& imports = m_scope.read(cloudPreferencesImportProvider);
        const json cloud = *conflict.settings;
        co_await imports.apply(cloud);
    }
    if (!alive || !current(generation)) {
        co_return false;
    }
    // Reset before persist, which would otherwise write the old key back.
    m_deferredKey.reset();
    publish(std::nullopt, false);
    co_await persist();
    co_return true;
}

void CloudAutomation::publish(std::optional<CloudSettingsConflict> difference, bool deferred) {
    const CloudAutomationState& now = *state();
    setState(CloudAutomationState{now.sync, now.backup, std::move(difference), deferred});
}

QCoro::Task<void> CloudAutomation::setSync(bool on) {
    const AliveGuard alive(this);
    const CloudAutomationState& now = *state();
    // The state changes before the write because persist takes the switches from it. The refresh
    // follows even when the write failed.
    setState(CloudAutomationState{on, now.backup, now.difference, now.deferred});
    co_await persist();
    if (alive) {
        startUnawaited(QStringLiteral("cloud automation: refresh"), refresh());
    }
}

QCoro::Task<void> CloudAutomation::setBackup(bool on) {
    const AliveGuard alive(this);
    const CloudAutomationState& now = *state();
    setState(CloudAutomationState{now.sync, on, now.difference, now.deferred});
    // The refresh after this can take a backup at once if one is due.
    co_await persist();
    if (alive) {
        startUnawaited(QStringLiteral("cloud automation: refresh"), refresh());
    }
}

std::optional<QString> CloudAutomation::stateFile() const {
    return m_user ? cloud_automation_file::pathFor(m_storageDirectory, *m_user) : std::nullopt;
}

QCoro::Task<void> CloudAutomation::persist() {
    // Before the file is read, a write would replace what it holds with the cleared fields.
    const std::optional<QString> path = m_loaded ? stateFile() : std::nullopt;
    if (!path) {
        co_return;
    }
    const AliveGuard alive(this);
    const qint64 generation = m_generation;
    const CloudAutomationState& now = *state();
    // Copied now, so a write waiting in the chain carries the values of this call, and the latest
    // call is written last.
    const CloudAutomationRecord record{now.sync, now.backup, m_deferredKey, m_backupDigest,
                                       m_backupAt};
    // The write itself runs on a worker; the chain keeps the writes of the file in order.
    std::function<QCoro::Task<std::optional<QString>>()> write =
        [file = *path, record]() -> QCoro::Task<std::optional<QString>> {
        const QFuture<worker::Outcome<std::optional<QString>>> writing =
            worker::run([file, record] { return cloud_automation_file::write(file, record); });
        worker::Outcome<std::optional<QString>> outcome = co_await qCoro(writing).waitForFinished();
        co_return outcome.take();
    };
    const std::optional<QString> failure = co_await m_writeChain->run(std::move(write));
    if (alive && current(generation)) {
        // A text means the write failed; the next refresh then writes the values current at that
        // time. The result of a previous user's write is ignored.
        m_unsaved = failure.has_value();
    }
}

const Provider<CloudAutomation> cloudAutomationProvider{
    [](ProviderScope& scope) { return std::make_unique<CloudAutomation>(scope); }};

}  // namespace varnek
