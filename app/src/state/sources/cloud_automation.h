#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>
#include <nlohmann/json.hpp>

#include "reactive/provider_scope.h"
#include "services/community/cloud_automation_file.h"

namespace varnek {

class ClockTimer;
class OperationChain;
struct Settings;

// A difference between the local synchronised settings and the account's copy
// in the cloud, as a settings check found it.
struct CloudSettingsConflict {
    qint64 revision = 0;  // the cloud's revision when the difference was found
    QString localDigest;  // CloudPreferences::digest of the local settings then
    // The cloud's settings object; none while the cloud holds no settings yet.
    std::optional<nlohmann::json> settings;

    // What a postponed difference is remembered by: "<revision>:<localDigest>".
    QString key() const;

    friend bool operator==(const CloudSettingsConflict&, const CloudSettingsConflict&) = default;
};

// What the user chose for a settings difference.
enum class CloudSettingsChoice { upload, download, later };

struct CloudAutomationState {
    bool sync = false;                                // automatic settings sync is on
    bool backup = false;                              // automatic backups are on
    std::optional<CloudSettingsConflict> difference;  // pending
    bool deferred = false;  // the pending difference was postponed: no prompt for it

    // A difference is pending and the cloud holds settings for it.
    bool conflict() const { return difference && difference->settings.has_value(); }

    friend bool operator==(const CloudAutomationState&, const CloudAutomationState&) = default;
};

// Keeps the signed-in user's synchronised settings in step with the account's
// copy and makes automatic cloud backups of them. It runs a cycle after
// sign-in, every 120 s, 2 s after the last of a burst of settings changes (while
// a switch is on), when a switch is flipped and when the sign-in gate sees the
// service become ready. A difference is only ever published: the user decides
// (resolve) what is uploaded or downloaded.
//
// The switches and what the automatic backups and a postponed difference need
// to be remembered are kept per user in a state file of the storage folder.
// Every asynchronous step tests the generation (one per user loaded) and that
// the automation still lives after each wait, so nothing found for one user is
// ever stored for another. Automatic cycles fail silently; the next one retries.
class CloudAutomation : public Notifier<CloudAutomationState> {
    Q_OBJECT
public:
    static constexpr qint64 kCycleMs = 120'000;
    static constexpr qint64 kDebounceMs = 2'000;
    static constexpr qint64 kBackupIntervalMs = 86'400'000;
    static constexpr auto kBackupLabel = "Automatic";

    // storageDirectory: the folder of the state files; the writable data folder when none.
    explicit CloudAutomation(ProviderScope& scope,
                             std::optional<QString> storageDirectory = std::nullopt);
    ~CloudAutomation() override;

    // One cycle: the settings check (always the first after loading, then
    // only while sync is on) and the automatic backup when it is due. Returns
    // at once while a cycle runs or the automation is not available. Never fails.
    QCoro::Task<void> refresh();
    // Switch, remember, then start a cycle.
    QCoro::Task<void> setSync(bool on);
    QCoro::Task<void> setBackup(bool on);
    // A settings check asked for by the user: true when a difference is
    // pending afterwards (shown even when it was postponed). Fails with
    // CloudError "network" while the automation is not available, and with
    // any failure of the check.
    QCoro::Task<bool> requestSync();
    // Applies the user's choice to the pending difference; true when it is
    // settled. false without a request when conflict is no longer the pending
    // one, and after "later", which remembers it as postponed. A failure of
    // upload or download leaves it postponed and passes on.
    QCoro::Task<bool> resolve(CloudSettingsConflict conflict, CloudSettingsChoice choice);

private:
    void load(std::optional<QString> user);
    QCoro::Task<void> readStateFile(qint64 generation);
    bool available() const;
    bool current(qint64 generation) const { return m_generation == generation; }
    void onSettingsChanged();
    QCoro::Task<void> backupWhenDue(qint64 generation);
    QCoro::Task<bool> check(qint64 generation, bool manual);
    QCoro::Task<bool> settle(qint64 generation, CloudSettingsConflict conflict,
                             CloudSettingsChoice choice);
    // Uploads or downloads for a chosen difference; true when it is settled.
    QCoro::Task<bool> exchange(qint64 generation, const CloudSettingsConflict& conflict,
                               CloudSettingsChoice choice);
    void publish(std::optional<CloudSettingsConflict> difference, bool deferred);
    // Writes the current record through the write chain; completes once it is written
    // or has failed. Nothing until the user's file has been read.
    QCoro::Task<void> persist();
    std::optional<QString> stateFile() const;
    Settings currentSettings() const;

    ProviderScope& m_scope;
    QString m_storageDirectory;
    std::optional<QString> m_user;
    qint64 m_generation = 0;
    bool m_loaded = false;
    bool m_settingsCompared = false;
    bool m_busy = false;
    // The last write of this user's record failed: the next cycle writes it again.
    bool m_unsaved = false;
    std::optional<QString> m_deferredKey;
    std::optional<QString> m_backupDigest;
    qint64 m_backupAt = 0;
    std::unique_ptr<ClockTimer> m_debounce;
    std::unique_ptr<ClockTimer> m_cycle;
    std::shared_ptr<OperationChain> m_settingsChain;
    std::shared_ptr<OperationChain> m_writeChain;
};

extern const Provider<CloudAutomation> cloudAutomationProvider;

}  // namespace varnek
