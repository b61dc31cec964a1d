#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <nlohmann/json.hpp>

#include "community_fixture.h"
#include "services/account/cloud_preferences.h"
#include "support/qt_printers.h"
#include "support/task_failure.h"

namespace varnek::testing {
namespace {

using nlohmann::json;

json encoded(const Settings& settings) {
    return json::parse(CloudPreferences::encode(settings).dump());
}

// The synchronised settings of the defaults with changes, as the cloud would hold them.
json cloudWith(const Settings::Changes& changes) {
    return encoded(Settings{}.copyWith(changes));
}

// Adds a start that returns only after the first check is over, so that a test's own steps do not
// overlap with it.
class CloudAutomationTest : public CommunityFixture {
protected:
    // Signs the user in with the automation running and waits for its first cycle.
    void start(const QString& user, qsizetype firstRequests = 1) {
        // The automation is created before the sign-in, so it is there when the user is loaded.
        automation();
        goOnline();
        signIn(user);
        // Waiting for idle alone could succeed before the cycle has begun, so its request must be
        // seen first. The log is not split by user: firstRequests counts everything sent to the
        // settings path so far.
        ASSERT_TRUE(eventually(
            [&] { return requests(QStringLiteral("/settings")).size() >= firstRequests; }));
        ASSERT_TRUE(idle());
    }

    // Computed from the settings at the time of the call. A test that needs the digest from before
    // a change must keep it beforehand.
    QString localDigest() { return CloudPreferences::digest(*settings().state()); }
};

TEST_F(CloudAutomationTest, TheFirstCheckRunsWithSyncOffAndOnlyPublishesTheDifference) {
    addUser(QStringLiteral("alice"));
    // showKnet is on by default, so exactly this one setting differs from the local ones.
    const json cloud = cloudWith({.showKnet = false});
    standin().storeSettings(QStringLiteral("alice"), cloud);
    start(QStringLiteral("alice"));

    // The request is logged before its result is published, so the difference is waited for
    // separately.
    ASSERT_TRUE(eventually([&] { return automationState().difference.has_value(); }));
    const CloudAutomationState state = automationState();
    EXPECT_FALSE(state.sync);
    EXPECT_FALSE(state.backup);
    EXPECT_FALSE(state.deferred);
    EXPECT_TRUE(state.conflict());
    EXPECT_EQ(state.difference->revision, 1);
    EXPECT_EQ(state.difference->localDigest, localDigest());
    EXPECT_EQ(state.difference->settings, cloud);
    // Compares the whole list, so an upload or a second read would fail here as well.
    EXPECT_EQ(requests(QStringLiteral("/settings")),
              QStringList{QStringLiteral("GET /v1/accounts/settings 200")})
        << "nothing is uploaded or downloaded without the user's choice";
    EXPECT_TRUE(settings().state()->showKnet);
    EXPECT_EQ(cloudSettings(QStringLiteral("alice")).at("revision"), 1);
}

TEST_F(CloudAutomationTest, MissingOrMistypedCloudValuesAgreeAndABadCloudObjectChangesNothing) {
    // The first two clouds still agree with the defaults: missing keys, mistyped values and
    // unknown keys are no difference. In the third, showKnet really differs, but the bad
    // appLanguage makes the whole object unusable, so not even that is reported. The fourth does
    // the same with a themeSeed given as text.
    const struct {
        const char* user;
        json cloud;
    } cases[] = {
        {"agree_lacking", json{{"showKnet", true}}},
        {"agree_mistyped",
         json{{"showKnet", "no"}, {"ttsRate", true}, {"soundPga1", 100.7}, {"unknown", 1}}},
        {"bad_language", json{{"appLanguage", 3}, {"showKnet", false}}},
        {"bad_seed", json{{"themeSeed", "3"}}},
    };
    automation();
    goOnline();
    for (const auto& [user, cloud] : cases) {
        SCOPED_TRACE(user);
        const QString name = QString::fromLatin1(user);
        addUser(name);
        standin().storeSettings(name, cloud);
        // The log keeps growing over the cases, so each one counts from where the last ended.
        const qsizetype before = requests(QStringLiteral("/settings")).size();
        signIn(name);
        ASSERT_TRUE(
            eventually([&] { return requests(QStringLiteral("/settings")).size() == before + 1; }));
        ASSERT_TRUE(idle());
        // Checked only once idle: before that, a missing difference could just mean that the cycle
        // has not finished.
        EXPECT_FALSE(automationState().difference.has_value());
        signOut();
    }
    EXPECT_FALSE(requests(QStringLiteral("/settings")).join(u'|').contains(QStringLiteral("PUT")));
}

TEST_F(CloudAutomationTest, AnEmptyCloudIsUploadedOnlyWithSyncOn) {
    addUser(QStringLiteral("carol"));
    start(QStringLiteral("carol"));
    // With sync off, the first check leaves the empty cloud as it is and reports no difference,
    // since there is nothing to compare with.
    EXPECT_TRUE(cloudSettings(QStringLiteral("carol")).at("settings").is_null());
    EXPECT_FALSE(automationState().difference.has_value());

    // Turning the switch on starts a cycle by itself; the clock is not moved here.
    settle(automation().setSync(true));
    ASSERT_TRUE(
        eventually([] { return cloudSettings(QStringLiteral("carol")).at("revision") == 1; }));
    ASSERT_TRUE(idle());
    EXPECT_EQ(cloudSettings(QStringLiteral("carol")).at("settings"), encoded(*settings().state()));
    // The first read belongs to the sign-in, the second to the cycle the switch started, and the
    // upload follows from that second read.
    EXPECT_EQ(requests(QStringLiteral("/settings")),
              (QStringList{QStringLiteral("GET /v1/accounts/settings 200"),
                           QStringLiteral("GET /v1/accounts/settings 200"),
                           QStringLiteral("PUT /v1/accounts/settings 200")}))
        << "uploaded with the revision as read";
    EXPECT_FALSE(automationState().difference.has_value());
    // Compared byte for byte, which also fixes the order of the keys and that unset values are
    // written as null.
    EXPECT_EQ(
        stateFile(QStringLiteral("carol")),
        QByteArray(
            R"({"sync":true,"backup":false,"deferredKey":null,"backupDigest":null,"backupAt":0})"));
}

TEST_F(CloudAutomationTest, ChangesLessThanTwoSecondsApartMakeOneCycleTwoSecondsAfterTheLast) {
    addUser(QStringLiteral("dora"));
    // The cloud starts equal to the defaults, so the first check finds nothing and later
    // differences come from this test's own changes.
    standin().storeSettings(QStringLiteral("dora"), encoded(Settings{}));
    start(QStringLiteral("dora"));
    const auto checks = [] { return requests(QStringLiteral("/settings")).size(); };
    ASSERT_EQ(checks(), 1);

    // Both switches off: a change starts no cycle.
    changeSettings({.showKma = false});
    ASSERT_TRUE(advance(CloudAutomation::kDebounceMs * 2));
    EXPECT_EQ(checks(), 1);
    // Brings the cloud in line with the showKma change, so that the cycle started by the switch
    // finds agreement again.
    standin().storeSettings(QStringLiteral("dora"), encoded(*settings().state()));

    settle(automation().setSync(true));
    ASSERT_TRUE(eventually([&] { return checks() == 2; }));
    ASSERT_TRUE(idle());
    ASSERT_FALSE(automationState().difference.has_value());

    // Each change starts the wait anew. The changes come at 0, 1500 and 3000 ms, so the cycle is
    // due at 5000 ms, not at 2000 or 3500. The advance by one less than the wait stops at 4999 ms,
    // and the last millisecond sets the cycle off.
    changeSettings({.showKnet = false});
    ASSERT_TRUE(advance(1'500));
    changeSettings({.ttsRate = 1.5});
    ASSERT_TRUE(advance(1'500));
    changeSettings({.soundPga1 = 150});
    ASSERT_TRUE(advance(CloudAutomation::kDebounceMs - 1));
    EXPECT_EQ(checks(), 2) << "no cycle before 2 s have passed since the last change";
    ASSERT_TRUE(advance(1));
    ASSERT_TRUE(eventually([&] { return automationState().difference.has_value(); }));
    ASSERT_TRUE(idle());
    // Three changes made one check: the count goes from 2 to 3.
    EXPECT_EQ(checks(), 3);
    EXPECT_EQ(automationState().difference->localDigest, localDigest());
    EXPECT_FALSE(automationState().deferred);

    // A setting that is not synchronised leaves the digest, and the difference, as they were.
    const std::shared_ptr<const CloudAutomationState> before = automation().state();
    // The change still starts a cycle, as the fourth check shows, but the result is the same, so
    // the state object is not replaced.
    changeSettings({.localName = QStringLiteral("Kobe")});
    ASSERT_TRUE(advance(CloudAutomation::kDebounceMs));
    ASSERT_TRUE(idle());
    EXPECT_EQ(checks(), 4);
    EXPECT_EQ(automation().state(), before) << "nothing published";
    // Sync is on here, yet a cloud that differs is neither overwritten nor applied: that takes a
    // choice by the user.
    EXPECT_EQ(requests(QStringLiteral("/settings")).filter(QStringLiteral("PUT")), QStringList{});
    EXPECT_EQ(settings().state()->showKnet, false) << "nothing downloaded";
}

TEST_F(CloudAutomationTest, AutomaticBackupsFollowTheDigestAndTheDay) {
    addUser(QStringLiteral("erin"));
    start(QStringLiteral("erin"));
    // Taken before the switch is turned on. The test does not move the clock until the first
    // backup is recorded, so this is also the time expected in the file.
    const qint64 firstAt = clock.nowMs();
    settle(automation().setBackup(true));
    ASSERT_TRUE(eventually([] { return backups(QStringLiteral("erin")).size() == 1; }));
    ASSERT_TRUE(idle());
    const json first = backups(QStringLiteral("erin")).at(0);
    EXPECT_EQ(first.at("label"), "Automatic");
    EXPECT_EQ(first.at("automatic"), 1);
    EXPECT_EQ(first.at("settings"), encoded(*settings().state()));
    const QByteArray recorded =
        QStringLiteral(
            R"({"sync":false,"backup":true,"deferredKey":null,"backupDigest":"%1","backupAt":%2})")
            .arg(localDigest())
            .arg(firstAt)
            .toUtf8();
    // The backup reaches the service before the record reaches the file, so the file is waited for
    // too.
    ASSERT_TRUE(eventually([&] { return stateFile(QStringLiteral("erin")) == recorded; }));

    // Sets the wall time, runs one cycle through refresh() instead of waiting for a timer, and
    // returns how many backups exist afterwards.
    const auto cycleAt = [&](qint64 wallMs) {
        clock.setWallMs(wallMs);
        settle(automation().refresh());
        return backups(QStringLiteral("erin")).size();
    };
    changeSettings({.showKnet = false});
    EXPECT_EQ(cycleAt(firstAt + 60'000), 1u) << "changed, but within a day of the last backup";
    // One millisecond short of the interval there is still one backup; exactly at the interval the
    // second is made.
    EXPECT_EQ(cycleAt(firstAt + CloudAutomation::kBackupIntervalMs - 1), 1u);
    EXPECT_EQ(cycleAt(firstAt + CloudAutomation::kBackupIntervalMs), 2u);
    EXPECT_EQ(backups(QStringLiteral("erin")).at(1).at("settings"), encoded(*settings().state()));
    // The age of the last backup is not enough: the digest must have changed as well.
    EXPECT_EQ(cycleAt(firstAt + 40 * CloudAutomation::kBackupIntervalMs), 2u)
        << "unchanged since the last backup, however long ago";
    // The time recorded is that of the second backup, one interval after the first. The cycle at
    // 40 intervals made no backup and so did not move it.
    EXPECT_TRUE(stateFile(QStringLiteral("erin"))
                    .contains(QStringLiteral(R"("backupDigest":"%1","backupAt":%2})")
                                  .arg(localDigest())
                                  .arg(firstAt + CloudAutomation::kBackupIntervalMs)
                                  .toUtf8()));
}

TEST_F(CloudAutomationTest, LaterIsRememberedByTheNextAutomationAndAManualSyncShowsItAgain) {
    addUser(QStringLiteral("fay"));
    standin().storeSettings(QStringLiteral("fay"), cloudWith({.ttsRate = 2.0}));
    start(QStringLiteral("fay"));
    ASSERT_TRUE(eventually([&] { return automationState().difference.has_value(); }));
    const CloudSettingsConflict conflict = *automationState().difference;

    // Postponing settles nothing, so resolve() returns false, and the difference stays published
    // with only its deferred mark set.
    EXPECT_FALSE(settle(automation().resolve(conflict, CloudSettingsChoice::later)));
    EXPECT_TRUE(automationState().deferred);
    EXPECT_EQ(automationState().difference, conflict);
    // The key is the revision, a colon and the local digest. A new cloud revision or a
    // synchronised local change gives another key, which the stored one no longer matches.
    EXPECT_TRUE(
        stateFile(QStringLiteral("fay"))
            .contains(QStringLiteral(R"("deferredKey":"1:%1")").arg(localDigest()).toUtf8()));
    EXPECT_EQ(conflict.key(), QStringLiteral("1:") + localDigest());

    // As after a restart: a new automation on the same folder finds the same difference
    // postponed and raises no prompt for it.
    CloudAutomation next(scope, storageDir());
    ASSERT_TRUE(eventually([&] { return next.state()->difference.has_value(); }));
    EXPECT_TRUE(next.state()->deferred);
    EXPECT_EQ(*next.state()->difference, conflict);

    // Returns true because there is a difference to decide on, and takes back the postponement.
    EXPECT_TRUE(settle(next.requestSync()));
    EXPECT_FALSE(next.state()->deferred) << "a manual sync shows it again";
    ASSERT_TRUE(idle());
}

TEST_F(CloudAutomationTest, AResolveForADifferenceNoLongerPendingSendsNothing) {
    addUser(QStringLiteral("gus"));
    standin().storeSettings(QStringLiteral("gus"), cloudWith({.showSnet = true}));
    start(QStringLiteral("gus"));
    ASSERT_TRUE(eventually([&] { return automationState().difference.has_value(); }));
    // A copy, which stays at revision 1 while the cloud and the published difference move on to 2.
    const CloudSettingsConflict stale = *automationState().difference;
    standin().storeSettings(QStringLiteral("gus"), cloudWith({.showSnet = true, .showKma = false}));
    EXPECT_TRUE(settle(automation().requestSync()));
    ASSERT_EQ(automationState().difference->revision, 2);

    const QStringList before = requests();
    // An outdated "later" counts too: it must not postpone the newer difference, which the user
    // has not seen yet.
    for (const CloudSettingsChoice choice :
         {CloudSettingsChoice::upload, CloudSettingsChoice::download, CloudSettingsChoice::later}) {
        EXPECT_FALSE(settle(automation().resolve(stale, choice)));
    }
    ASSERT_TRUE(idle());
    // Compares the whole log and not only the settings path, so a request of another kind would
    // fail it as well.
    EXPECT_EQ(requests(), before);
    EXPECT_EQ(automationState().difference->revision, 2);
    EXPECT_FALSE(automationState().deferred);
    EXPECT_EQ(cloudSettings(QStringLiteral("gus")).at("revision"), 2);
}

TEST_F(CloudAutomationTest, ACloudThatMovedOnMeanwhileLeadsToANewCheck) {
    addUser(QStringLiteral("hana"));
    standin().storeSettings(QStringLiteral("hana"), cloudWith({.basemap = QStringLiteral("dark")}));
    start(QStringLiteral("hana"));
    ASSERT_TRUE(eventually([&] { return automationState().difference.has_value(); }));

    // Upload: the service refuses the old revision.
    standin().storeSettings(QStringLiteral("hana"), cloudWith({.basemap = QStringLiteral("gray")}));
    EXPECT_FALSE(
        settle(automation().resolve(*automationState().difference, CloudSettingsChoice::upload)));
    // The first entry, the check from the sign-in, is left out.
    EXPECT_EQ(requests(QStringLiteral("/settings")).mid(1),
              (QStringList{QStringLiteral("PUT /v1/accounts/settings 409"),
                           QStringLiteral("GET /v1/accounts/settings 200")}));
    ASSERT_TRUE(automationState().difference.has_value());
    EXPECT_EQ(automationState().difference->revision, 2);
    EXPECT_EQ(cloudSettings(QStringLiteral("hana")).at("settings").at("basemap"), "gray");

    // Download: the revision read again is another one.
    standin().storeSettings(QStringLiteral("hana"),
                            cloudWith({.basemap = QStringLiteral("light")}));
    // The pending difference names revision 2, but the read before applying finds 3. Applying it
    // would bring in settings the user was never shown.
    EXPECT_FALSE(
        settle(automation().resolve(*automationState().difference, CloudSettingsChoice::download)));
    EXPECT_EQ(settings().state()->basemap, QStringLiteral("vector")) << "nothing applied";
    EXPECT_EQ(automationState().difference->revision, 3);
    // The counter goes up only when a download is applied; the test below that completes one sees
    // it reach 1.
    EXPECT_EQ(*scope.watch(cloudPreferencesImportProvider), 0);

    // Local settings changed since the difference was found.
    changeSettings({.showPWave = false});
    EXPECT_FALSE(
        settle(automation().resolve(*automationState().difference, CloudSettingsChoice::upload)));
    EXPECT_EQ(automationState().difference->localDigest, localDigest());
    // The one upload is the refused one from above: the changed digest is noticed before anything
    // is sent.
    EXPECT_EQ(requests(QStringLiteral("/settings")).filter(QStringLiteral("PUT")).size(), 1);
    ASSERT_TRUE(idle());
}

TEST_F(CloudAutomationTest, UploadAndDownloadSettleTheDifference) {
    addUser(QStringLiteral("ivy"));
    standin().storeSettings(QStringLiteral("ivy"), cloudWith({.showKnet = false}));
    start(QStringLiteral("ivy"));
    // The difference is postponed first, so that the upload also has a stored key to clear.
    ASSERT_TRUE(eventually([&] { return automationState().difference.has_value(); }));
    ASSERT_FALSE(
        settle(automation().resolve(*automationState().difference, CloudSettingsChoice::later)));

    EXPECT_TRUE(
        settle(automation().resolve(*automationState().difference, CloudSettingsChoice::upload)));
    EXPECT_EQ(cloudSettings(QStringLiteral("ivy")),
              (json{{"revision", 2}, {"settings", encoded(*settings().state())}}));
    // Equal to the default state: no difference, no postponement and both switches still off.
    EXPECT_EQ(automationState(), CloudAutomationState{});
    EXPECT_TRUE(stateFile(QStringLiteral("ivy")).contains(R"("deferredKey":null)"));

    standin().storeSettings(QStringLiteral("ivy"),
                            cloudWith({.ttsRate = 1.5, .stationMinShindo = 2.0}));
    EXPECT_TRUE(settle(automation().requestSync()));
    EXPECT_TRUE(
        settle(automation().resolve(*automationState().difference, CloudSettingsChoice::download)));
    EXPECT_EQ(settings().state()->ttsRate, 1.5);
    EXPECT_EQ(settings().state()->stationMinShindo, 2.0);
    // Loaded from disk again, as the settings in memory would not show that the download was
    // saved.
    EXPECT_EQ(settle(settingsFiles->load()).ttsRate, 1.5) << "settings.json saved";
    EXPECT_EQ(*scope.watch(cloudPreferencesImportProvider), 1);
    EXPECT_FALSE(automationState().difference.has_value());
    EXPECT_FALSE(settle(automation().requestSync())) << "local and cloud agree now";
    // Still only the earlier upload: applying the download does not send the same settings back.
    EXPECT_EQ(requests(QStringLiteral("/settings")).filter(QStringLiteral("PUT")).size(), 1);
}

TEST_F(CloudAutomationTest, ARefusedUploadOrBackupLosesNothingAndIsTriedAgain) {
    addUser(QStringLiteral("mia"));
    const json cloud = cloudWith({.showKnet = false});
    standin().storeSettings(QStringLiteral("mia"), cloud);
    start(QStringLiteral("mia"));
    ASSERT_TRUE(eventually([&] { return automationState().difference.has_value(); }));
    // Kept as a copy, because the same difference is given to resolve() twice.
    const CloudSettingsConflict pending = *automationState().difference;
    const QString local = localDigest();

    // The refusal is for one request only; the second upload below goes through.
    standin().arm({{"on", "api"},
                   {"path", "/v1/accounts/settings"},
                   {"status", 503},
                   {"code", "service_unavailable"}});
    // The service's error code reaches the caller through the task instead of turning into a plain
    // false.
    EXPECT_EQ(cloudErrorOf(automation().resolve(pending, CloudSettingsChoice::upload)),
              QStringLiteral("service_unavailable"));
    EXPECT_EQ(localDigest(), local);
    EXPECT_EQ(cloudSettings(QStringLiteral("mia")), (json{{"revision", 1}, {"settings", cloud}}));
    EXPECT_EQ(automationState().difference, pending) << "kept, postponed, for another try";
    // After a failed upload the difference counts as postponed: it stays available without being
    // raised again.
    EXPECT_TRUE(automationState().deferred);
    // The refused upload changed neither the revision nor the digest, so the same difference is
    // still valid.
    EXPECT_TRUE(settle(automation().resolve(pending, CloudSettingsChoice::upload)));
    EXPECT_EQ(cloudSettings(QStringLiteral("mia")).at("revision"), 2);

    standin().arm({{"on", "api"},
                   {"path", "/v1/accounts/backups"},
                   {"status", 503},
                   {"code", "service_unavailable"}});
    // Turning the switch on succeeds although the backup it starts is refused; the switch is
    // stored and only the backup is missing.
    settle(automation().setBackup(true));
    ASSERT_TRUE(idle());
    EXPECT_TRUE(backups(QStringLiteral("mia")).empty());
    ASSERT_TRUE(
        eventually([&] { return stateFile(QStringLiteral("mia")).contains(R"("backup":true)"); }));
    // With no digest and a time of 0, the next cycle finds no earlier backup and does not wait for
    // a day to pass.
    EXPECT_TRUE(stateFile(QStringLiteral("mia")).contains(R"("backupDigest":null,"backupAt":0)"))
        << "a refused backup is not counted as taken";
    // The retry comes from the regular cycle, without a change of settings or another turn of the
    // switch.
    ASSERT_TRUE(advance(CloudAutomation::kCycleMs));
    ASSERT_TRUE(eventually([] { return backups(QStringLiteral("mia")).size() == 1; }));
}

TEST_F(CloudAutomationTest, ASwitchOfUserDuringACycleStoresNothingForEither) {
    addUser(QStringLiteral("jack"));
    addUser(QStringLiteral("kate"));
    standin().storeSettings(QStringLiteral("jack"), cloudWith({.showKnet = false}));
    // Both switches are on and the cloud differs, so a cycle that went on after the switch of user
    // would have something to publish and to back up.
    CloudAutomationRecord jackRecord;
    jackRecord.sync = true;
    jackRecord.backup = true;
    ASSERT_EQ(cloud_automation_file::write(stateFilePath(QStringLiteral("jack")), jackRecord),
              std::nullopt);
    const QByteArray jackFile = stateFile(QStringLiteral("jack"));
    automation();
    goOnline();
    // Holds jack's check in flight, so that its answer arrives only when kate is signed in.
    standin().arm({{"on", "api"}, {"path", "/v1/accounts/settings"}, {"hold", true}});
    signIn(QStringLiteral("jack"));
    ASSERT_TRUE(eventually([] { return heldRequests() == 1; }));
    // The switches are published from the file before the check is answered.
    EXPECT_TRUE(automationState().sync);

    signOut();
    signIn(QStringLiteral("kate"));
    standin().release();
    // One request is jack's held check and the other is kate's own.
    ASSERT_TRUE(eventually([] { return requests(QStringLiteral("/settings")).size() == 2; }))
        << "a cycle of its own for the user loaded meanwhile";
    ASSERT_TRUE(idle());
    EXPECT_EQ(automationState(), CloudAutomationState{});
    EXPECT_EQ(stateFile(QStringLiteral("jack")), jackFile);
    // A user whose switches were never touched gets no state file from a check alone.
    EXPECT_FALSE(QFile::exists(stateFilePath(QStringLiteral("kate"))));
    EXPECT_TRUE(backups(QStringLiteral("jack")).empty());
    EXPECT_TRUE(backups(QStringLiteral("kate")).empty());
    EXPECT_EQ(requests(QStringLiteral("/settings")).filter(QStringLiteral("PUT")), QStringList{});
}

TEST_F(CloudAutomationTest, TheStateFileIsReadLeniently) {
    // A switch that is not a JSON boolean reads as off, and reading goes on. The other fields are
    // read in a fixed order, deferredKey, backupDigest, backupAt, with the switches last, and a
    // mistyped one ends the reading. So a digest of 7 keeps the key "3:ab" but loses backupAt and
    // sync, and a backupAt of "5" still keeps the key written after it. Content that is no JSON
    // object gives the defaults.
    const struct {
        const char* content;
        CloudAutomationRecord record;
    } cases[] = {
        {R"({"sync":true,"backup":true,"deferredKey":"3:ab","backupDigest":"cd","backupAt":5})",
         {true, true, QStringLiteral("3:ab"), QStringLiteral("cd"), 5}},
        {R"({"sync":"true","backup":true})", {false, true, {}, {}, 0}},
        {R"({"sync":1,"backup":null,"backupAt":null})", {}},
        {R"({"deferredKey":"3:ab","backupDigest":7,"backupAt":5,"sync":true})",
         {false, false, QStringLiteral("3:ab"), {}, 0}},
        {R"({"deferredKey":1,"backupDigest":"cd","sync":true})", {}},
        {R"({"backupAt":1.5,"sync":true})", {}},
        {R"({"backupAt":"5","deferredKey":"k","sync":true})",
         {false, false, QStringLiteral("k"), {}, 0}},
        {R"([true])", {}},
        {R"({"sync":true)", {}},
        {"", {}},
    };
    for (const auto& [content, record] : cases) {
        SCOPED_TRACE(content);
        EXPECT_EQ(cloud_automation_file::decode(QByteArray(content)), record);
    }
    const CloudAutomationRecord full{true, false, QStringLiteral("2:e3"), std::nullopt, 1'700};
    EXPECT_EQ(
        cloud_automation_file::encode(full),
        QByteArray(
            R"({"sync":true,"backup":false,"deferredKey":"2:e3","backupDigest":null,"backupAt":1700})"));
    EXPECT_EQ(cloud_automation_file::decode(cloud_automation_file::encode(full)), full);

    // The name is put in lower case, so spellings that differ only in case lead to the same file.
    EXPECT_EQ(
        cloud_automation_file::pathFor(QStringLiteral("/d"), QStringLiteral("Alice_7")),
        QStringLiteral("/d") + QDir::separator() + QStringLiteral("cloud-automation-alice_7.json"));
    // Names that are empty or hold a hyphen, dot, slash, space or accented letter give no path at
    // all, so a name such as "../x" cannot lead out of the folder.
    for (const char* name : {"", "a-b", "../x", "a b", "é"}) {
        EXPECT_EQ(cloud_automation_file::pathFor(QStringLiteral("/d"), QString::fromUtf8(name)),
                  std::nullopt)
            << name;
    }
}

TEST_F(CloudAutomationTest, ASyncTextTrueInTheFileReadsAsOff) {
    addUser(QStringLiteral("lena"));
    // The file is written before the automation has run, so the folder must be made here.
    QDir().mkpath(storageDir());
    QFile file(stateFilePath(QStringLiteral("lena")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"sync":"true","backup":true,"backupAt":null})");
    file.close();
    start(QStringLiteral("lena"));
    EXPECT_FALSE(automationState().sync);
    // The mistyped sync does not take the rest of the file with it: backup is still read as on.
    EXPECT_TRUE(automationState().backup);
}

TEST_F(CloudAutomationTest, AManualSyncFailsWithNetworkWhileTheAutomationIsUnavailable) {
    automation();
    goOnline();
    EXPECT_EQ(cloudErrorOf(automation().requestSync()), QStringLiteral("network")) << "signed out";
    // A name that cannot name a state file keeps the automation unloaded for that user.
    addUser(QStringLiteral("x-y"));
    // pathFor() refuses the hyphen, so no record is loaded. Signed in or not, a manual sync then
    // fails the same way, and no settings request is sent.
    signIn(QStringLiteral("x-y"));
    ASSERT_TRUE(idle());
    EXPECT_EQ(cloudErrorOf(automation().requestSync()), QStringLiteral("network"));
    EXPECT_EQ(requests(QStringLiteral("/settings")), QStringList{});
    EXPECT_FALSE(QFile::exists(stateFilePath(QStringLiteral("x-y"))));
}

TEST_F(CloudAutomationTest, AFailedWriteKeepsTheOldFileAndTheNextCycleWritesAgain) {
    addUser(QStringLiteral("liam"));
    start(QStringLiteral("liam"));
    settle(automation().setBackup(true));
    ASSERT_TRUE(eventually([] { return backups(QStringLiteral("liam")).size() == 1; }));
    ASSERT_TRUE(idle());
    // The record must be on disk before the folder is moved, or a late write could make the folder
    // again.
    ASSERT_TRUE(eventually(
        [&] { return stateFile(QStringLiteral("liam")).contains(R"("backupDigest":")"); }));
    const QByteArray old = stateFile(QStringLiteral("liam"));
    ASSERT_TRUE(old.contains(R"("sync":false)"));

    // The folder becomes unwritable whoever runs the test, root too: a file takes its place.
    const QString away = storageDir() + QStringLiteral(".away");
    ASSERT_TRUE(QDir().rename(storageDir(), away));
    QFile blocker(storageDir());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Counted before the switch, so that the wait below sees the check of the new cycle and not an
    // earlier one.
    const qsizetype checks = requests(QStringLiteral("/settings")).size();
    settle(automation().setSync(true));
    // The cycle the switch starts tries the write again before its check: once the check is
    // answered, no write is under way that could make the folder again.
    ASSERT_TRUE(eventually([&] { return requests(QStringLiteral("/settings")).size() > checks; }));
    ASSERT_TRUE(idle());
    // The switch takes effect in the published state although it could not be stored.
    EXPECT_TRUE(automationState().sync);
    EXPECT_FALSE(QFileInfo(storageDir()).isDir()) << "the write failed";
    QFile kept(away + QStringLiteral("/cloud-automation-liam.json"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), old) << "the old file stays whole";
    kept.close();

    // The blocking file has to go first, since its path is the one the folder is moved back to.
    ASSERT_TRUE(QFile::remove(storageDir()));
    ASSERT_TRUE(QDir().rename(away, storageDir()));
    // Nothing is changed in between: the automation itself remembers that its record is not yet on
    // disk.
    ASSERT_TRUE(advance(CloudAutomation::kCycleMs));
    ASSERT_TRUE(eventually([&] {
        return stateFile(QStringLiteral("liam")).startsWith(R"({"sync":true,"backup":true,)");
    })) << "the next cycle writes what the failed write could not";
}

}  // namespace
}  // namespace varnek::testing
