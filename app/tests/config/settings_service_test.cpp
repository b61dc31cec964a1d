/*
 * Checks how Settings travel between memory, a JSON file and a secure store. Saving writes the
 * settings to data/settings.json but hands the OBS password to the store; loading joins the two
 * again and answers defaults when the file is missing or cannot be used. Most tests share a
 * fixture with its own temporary directory and fake store, while the burst tests build a service
 * on a virtual clock, so they decide when a store operation finishes. Log output is captured where
 * a warning, or its absence, is part of the behaviour.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/settings_json.h"
#include "config/settings_service.h"
#include "platform/secrets/fallback_secure_store.h"
#include "platform/secrets/memory_secure_store.h"
#include "support/fakes/fake_secure_store.h"
#include "support/log_capture.h"
#include "support/task_wait.h"
#include "support/virtual_clock.h"

namespace varnek {
namespace {

// The file keys in the order the file must hold them.
const std::vector<std::string> kFileKeys{"localName",
                                         "localLat",
                                         "localLon",
                                         "basemap",
                                         "tileSource",
                                         "tsunamiMagThreshold",
                                         "tsunamiIntThreshold",
                                         "autoZoom",
                                         "jmaMode",
                                         "soundEnabled",
                                         "soundQuakeInfoThreshold",
                                         "soundShindo0",
                                         "soundShindo1",
                                         "soundShindo2",
                                         "soundPga1",
                                         "soundPga2",
                                         "showSnet",
                                         "showSeisjs",
                                         "showPalert",
                                         "showKma",
                                         "showFdsn",
                                         "hypoEnabled",
                                         "showKnet",
                                         "showFault",
                                         "showBoundary",
                                         "showTsunamiArea",
                                         "showPWave",
                                         "showSWave",
                                         "showStationLayer",
                                         "showCityLabels",
                                         "showShindoRanking",
                                         "showShindoLegend",
                                         "showLocalStationCard",
                                         "showWaveCountdown",
                                         "showStationLabels",
                                         "hideStationOnEew",
                                         "showQuakeInfoInEewView",
                                         "showNmefcTsunami",
                                         "showJmaTsunami",
                                         "showNoaaTsunami",
                                         "showCancelledTsunami",
                                         "fetchNmefcCoastalRows",
                                         "autoPopupAlerts",
                                         "ttsEnabled",
                                         "ttsLanguage",
                                         "ttsVoice",
                                         "ttsRate",
                                         "ttsPitch",
                                         "ttsVolume",
                                         "ttsVerbose",
                                         "stationMinShindo",
                                         "waveSegments",
                                         "themeSeed",
                                         "showDevWatermark",
                                         "setupDone",
                                         "termsAcceptedVersion",
                                         "termsAcceptedAt",
                                         "appLanguage",
                                         "crashReporting",
                                         "minimizeToTray",
                                         "raiseOnAlert",
                                         "notificationsEnabled",
                                         "backgroundRefreshEnabled",
                                         "eewFullScreenEnabled",
                                         "eewFullScreenShindo",
                                         "eewFullScreenMag",
                                         "tsunamiFullScreenEnabled",
                                         "tsunamiFullScreenLevel",
                                         "autoStartEnabled",
                                         "dmdataEnabled",
                                         "dmdataTakeoverEew",
                                         "dmdataTakeoverEarthquake",
                                         "dmdataTakeoverTsunami",
                                         "obsEnabled",
                                         "obsHost",
                                         "obsPort",
                                         "obsTailSeconds",
                                         "obsMerge",
                                         "obsFfmpegPath",
                                         "localStationEnabled"};

// These keys must be written as JSON integers, and every other number with a fraction part, such
// as 7.0. The form matters on the way back in: soundPga1 accepts 100 but a file with 100.0 is
// refused as a whole.
const std::vector<std::string> kIntegerKeys{"soundPga1",
                                            "soundPga2",
                                            "waveSegments",
                                            "themeSeed",
                                            "termsAcceptedVersion",
                                            "tsunamiFullScreenLevel",
                                            "obsPort",
                                            "obsTailSeconds"};

// Every field away from its default.
Settings everyFieldChanged() {
    // The keys jmaMode and showFdsn are in the file but are not set here, because the file holds
    // them as true and false whatever the settings are. A new setting belongs here and in
    // kFileKeys, and in kIntegerKeys too if it is a whole number.
    Settings s;
    s.localName = QStringLiteral("东京");
    // Coordinates are text, so the spaces are part of the value and must survive a load.
    s.localLat = QStringLiteral(" 35.68 ");
    s.localLon = QStringLiteral("139.77");
    s.basemap = QStringLiteral("dark");
    s.tileSource = QStringLiteral("osm");
    s.tsunamiMagThreshold = 6.5;
    s.tsunamiIntThreshold = 4.25;
    s.autoZoom = false;
    s.soundEnabled = false;
    s.soundQuakeInfoThreshold = 3.5;
    s.soundShindo0 = 0.5;
    s.soundShindo1 = 2.0;
    s.soundShindo2 = 4.5;
    s.soundPga1 = 80;
    s.soundPga2 = 800;
    s.showSnet = true;
    s.showKnet = false;
    s.showSeisjs = false;
    s.showPalert = false;
    s.showKma = false;
    s.hypoEnabled = false;
    s.showFault = false;
    s.showBoundary = false;
    s.showTsunamiArea = false;
    s.showPWave = false;
    s.showSWave = true;
    s.showStationLayer = false;
    s.showCityLabels = false;
    s.showShindoRanking = false;
    s.showShindoLegend = false;
    s.showLocalStationCard = false;
    s.showWaveCountdown = false;
    s.showStationLabels = false;
    s.hideStationOnEew = true;
    s.showQuakeInfoInEewView = false;
    s.showNmefcTsunami = false;
    s.showJmaTsunami = false;
    s.showNoaaTsunami = false;
    s.showCancelledTsunami = true;
    s.fetchNmefcCoastalRows = false;
    s.autoPopupAlerts = true;
    s.ttsEnabled = true;
    s.ttsLanguage = QStringLiteral("ja");
    s.ttsVoice = QStringLiteral("Haruka");
    s.ttsRate = 1.25;
    s.ttsPitch = 0.75;
    s.ttsVolume = 0.5;
    s.ttsVerbose = false;
    s.stationMinShindo = 0.1;
    s.waveSegments = 96;
    s.themeSeed = 3;
    s.showDevWatermark = false;
    s.setupDone = true;
    s.termsAcceptedVersion = 2;
    s.termsAcceptedAt = QStringLiteral("2024-01-01T00:00:00.000Z");
    s.appLanguage = QStringLiteral("ko");
    s.crashReporting = true;
    s.minimizeToTray = false;
    s.raiseOnAlert = false;
    s.notificationsEnabled = true;
    s.backgroundRefreshEnabled = false;
    s.eewFullScreenEnabled = false;
    s.eewFullScreenShindo = 5.5;
    s.eewFullScreenMag = 6.0;
    s.tsunamiFullScreenEnabled = false;
    s.tsunamiFullScreenLevel = 2;
    s.autoStartEnabled = false;
    s.dmdataEnabled = true;
    s.dmdataTakeoverEew = false;
    s.dmdataTakeoverEarthquake = false;
    s.dmdataTakeoverTsunami = false;
    s.obsEnabled = true;
    s.obsHost = QStringLiteral("192.168.1.5");
    s.obsPort = 4460;
    // The quotes and the space check that the store hands the password back unchanged.
    s.obsPassword = QStringLiteral("s3cret \"pw\"");
    s.obsTailSeconds = 45;
    s.obsMerge = false;
    // Backslashes have to be escaped in JSON and restored on load.
    s.obsFfmpegPath = QStringLiteral("C:\\ffmpeg\\bin\\ffmpeg.exe");
    s.localStationEnabled = true;
    return s;
}

// Gives each test a fresh directory, an empty fake store and a service that uses both. The data
// folder does not exist at the start, so a test can also see whether the service creates anything.
class SettingsServiceTest : public ::testing::Test {
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("data/settings.json")); }

    // Puts a settings file in place without going through the service, which allows content the
    // service would not write. The folder must be made first, since QFile does not create missing
    // directories. The file is closed when the function returns, so a following load sees all of
    // it.
    void writeFile(const QByteArray& content) const {
        QDir().mkpath(m_dir.filePath(QStringLiteral("data")));
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // A file that cannot be opened reads as empty content, so a test that cares about existence
    // asks QFile::exists instead.
    static QByteArray readFile(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The service works with coroutines; waitFor runs an event loop until the task is done, which
    // lets the tests read as plain sequential code.
    Settings load() const { return QCoro::waitFor(m_service.load()); }
    // Drops the answer of the save. Tests that look at the failure call the service directly.
    void save(const Settings& settings) const { QCoro::waitFor(m_service.save(settings)); }

    // Members are built in the order of declaration. The service takes its path from m_dir and
    // shares m_store, so both must stay above it.
    QTemporaryDir m_dir;
    std::shared_ptr<testing::FakeSecureStore> m_store =
        std::make_shared<testing::FakeSecureStore>();
    SettingsService m_service{m_dir.filePath(QStringLiteral("data")), m_store};
};

TEST_F(SettingsServiceTest, RoundTripKeepsEveryKeyInTableOrderAndNumberForm) {
    const Settings original = everyFieldChanged();
    save(original);

    const QByteArray content = readFile(path());
    // ordered_json keeps the keys as they stand in the file. The plain json type sorts them by
    // name, and the order could not be compared with kFileKeys.
    const auto json = nlohmann::ordered_json::parse(content.toStdString());
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items()) {
        keys.push_back(key);
        // Works in both directions: a listed key must parse as an integer and an unlisted number
        // must not. The parser keeps the two apart by their text, so 7 is an integer and 7.0 is
        // not.
        const bool integer = std::ranges::find(kIntegerKeys, key) != kIntegerKeys.end();
        if (value.is_number()) {
            EXPECT_EQ(value.is_number_integer(), integer) << key;
        } else {
            // Reached for strings and booleans. A key listed as an integer fails here if it was
            // written as text.
            EXPECT_FALSE(integer) << key;
        }
    }
    EXPECT_EQ(keys, kFileKeys);
    // These two are checked by value because everyFieldChanged cannot influence them.
    EXPECT_EQ(json["jmaMode"], true);
    EXPECT_EQ(json["showFdsn"], false);
    EXPECT_FALSE(content.contains("s3cret"));

    const Settings loaded = load();
    // Comparing the serialized bytes covers every key of the file at once. The password is not
    // among them, so it needs its own comparison.
    EXPECT_EQ(settings_json::serialize(loaded), content);
    EXPECT_EQ(loaded.obsPassword, original.obsPassword);
}

TEST_F(SettingsServiceTest, DefaultsAreWrittenCompactlyWithTheirNumberForms) {
    save(Settings{});
    const QByteArray content = readFile(path());
    EXPECT_TRUE(
        content.startsWith(R"({"localName":"","localLat":"","localLon":"","basemap":"vector")"));
    // The comma at the end of each piece closes the number: "obsPort":4455, would not match 44550.
    // Doubles with a whole value keep their .0, while soundPga1 stays a bare 100.
    for (const char* expected :
         {R"("tsunamiMagThreshold":7.0,)", R"("jmaMode":true,)", R"("soundPga1":100,)",
          R"("stationMinShindo":-3.0,)", R"("showFdsn":false,)", R"("obsPort":4455,)",
          R"("obsHost":"127.0.0.1",)", R"("obsTailSeconds":20,)"}) {
        EXPECT_TRUE(content.contains(expected)) << expected;
    }
    // Works as a check for compact output because no default value contains a space.
    EXPECT_FALSE(content.contains(' '));
    EXPECT_FALSE(content.contains("obsPassword"));
}

TEST_F(SettingsServiceTest, ReadsEachKeyByItsRule) {
    const QByteArray defaults = settings_json::serialize(Settings{});
    struct Case {
        const char* file;
        std::function<void(const Settings&)> check;  // null: the whole load answers the defaults
    };
    // A case with a check function must load without a warning. Some rules shown here: 1e300 for
    // obsPort stops at the largest qint64 instead of overflowing; soundNoticeThreshold is used
    // only when soundQuakeInfoThreshold is absent or null, so 5 beside 3 gives 5 but null beside
    // 2.5 gives 2.5; unknown keys are ignored, and so are the file's values for jmaMode and
    // showFdsn.
    const Case cases[] = {
        {"{}", [&](const Settings& s) { EXPECT_EQ(settings_json::serialize(s), defaults); }},
        {R"({"obsPort":4455.9,"obsTailSeconds":-2.9})",
         [](const Settings& s) {
             // Fractions are cut toward zero, not rounded: 4455.9 becomes 4455, and -2.9 becomes
             // -2 where rounding down would give -3.
             EXPECT_EQ(s.obsPort, 4455);
             EXPECT_EQ(s.obsTailSeconds, -2);
         }},
        {R"({"obsPort":1e300})",
         [](const Settings& s) { EXPECT_EQ(s.obsPort, std::numeric_limits<qint64>::max()); }},
        {R"({"localLat":35.5,"localLon":7.0,"localName":true,"ttsVoice":[1,{"a":"b"}]})",
         [](const Settings& s) {
             // A text setting accepts any JSON value and takes its JSON form as the text. The
             // number 7.0 keeps its fraction, and an array becomes compact JSON.
             EXPECT_EQ(s.localLat, QStringLiteral("35.5"));
             EXPECT_EQ(s.localLon, QStringLiteral("7.0"));
             EXPECT_EQ(s.localName, QStringLiteral("true"));
             EXPECT_EQ(s.ttsVoice, QStringLiteral(R"([1,{"a":"b"}])"));
         }},
        {R"({"autoZoom":null,"basemap":null,"soundPga1":-5,"ttsRate":2})",
         [](const Settings& s) {
             // null counts as absent, so the default stays. The load does not check ranges either,
             // which is why -5 comes through, and a double accepts the integer 2.
             EXPECT_TRUE(s.autoZoom);
             EXPECT_EQ(s.basemap, QStringLiteral("vector"));
             EXPECT_EQ(s.soundPga1, -5);
             EXPECT_EQ(s.ttsRate, 2.0);
         }},
        {R"({"soundNoticeThreshold":3})",
         [](const Settings& s) { EXPECT_EQ(s.soundQuakeInfoThreshold, 3.0); }},
        {R"({"soundQuakeInfoThreshold":5,"soundNoticeThreshold":3})",
         [](const Settings& s) { EXPECT_EQ(s.soundQuakeInfoThreshold, 5.0); }},
        {R"({"soundQuakeInfoThreshold":null,"soundNoticeThreshold":2.5})",
         [](const Settings& s) { EXPECT_EQ(s.soundQuakeInfoThreshold, 2.5); }},
        {R"({"jmaMode":false,"showFdsn":true,"unknown":1})",
         [&](const Settings& s) { EXPECT_EQ(settings_json::serialize(s), defaults); }},
        {R"({"localName":"mine","soundPga1":100.0})", nullptr},
        {R"({"localName":"mine","soundPga1":1e2})", nullptr},
        {R"({"localName":"mine","soundPga1":9223372036854775808})", nullptr},
        {R"({"localName":"mine","obsPort":1e400})", nullptr},
        {R"({"localName":"mine","autoZoom":"true"})", nullptr},
        {R"({"localName":"mine","ttsRate":"1.0"})", nullptr},
        {R"({"localName":"mine","obsPort":"4455"})", nullptr},
        {R"({"localName":"mine","soundNoticeThreshold":"3"})", nullptr},
        {R"(["localName"])", nullptr},
        {R"({"localName":"mine")", nullptr},
        {"{\"localName\":\"\xC0\xAF\"}", nullptr},
    };
    // The cases without a check function each have one thing that spoils the file: a wrong type, a
    // number in the wrong form or out of range, a top level that is not an object, a missing brace
    // or bytes that are not UTF-8. For example, 9223372036854775808 is one more than a qint64 can
    // hold. Most of them also carry a good localName, which must be lost too, because a load takes
    // the whole file or none of it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        writeFile(c.file);
        // Created anew for each case, so the warning count below belongs to one load.
        testing::LogCapture log;

        const Settings loaded = load();

        if (c.check) {
            c.check(loaded);
            EXPECT_TRUE(log.warnings().isEmpty());
        } else {
            EXPECT_EQ(settings_json::serialize(loaded), defaults);
            // Must be an ASSERT, as front() on an empty list is undefined.
            ASSERT_EQ(log.warnings().size(), 1);
            EXPECT_TRUE(
                log.warnings().front().startsWith(QStringLiteral("settings load failed: ")));
            EXPECT_EQ(readFile(path()), QByteArray(c.file));  // loading never changes the file
        }
    }
}

TEST_F(SettingsServiceTest, MissingFileGivesTheDefaultsAndCreatesNothing) {
    testing::LogCapture log;
    // A missing file is the normal state of a first run, so unlike a broken file it causes no
    // warning.
    EXPECT_EQ(settings_json::serialize(load()), settings_json::serialize(Settings{}));
    EXPECT_FALSE(QFile::exists(path()));
    EXPECT_TRUE(log.warnings().isEmpty());
}

TEST_F(SettingsServiceTest, PasswordComesFromTheStoreThenFromAnOlderFile) {
    // The store is still empty at this point, so the password in the file is the one that counts.
    writeFile(R"({"obsPassword":"from file"})");
    EXPECT_EQ(load().obsPassword, QStringLiteral("from file"));

    Settings settings;
    settings.obsPassword = QStringLiteral("from store");
    save(settings);
    // A save writes the file without the password, so the copy from the older file is gone and the
    // next load can only get it from the store.
    EXPECT_FALSE(readFile(path()).contains("obsPassword"));
    EXPECT_EQ(load().obsPassword, QStringLiteral("from store"));

    // The stored password counts even when the file cannot be used.
    writeFile("{broken");
    EXPECT_EQ(load().obsPassword, QStringLiteral("from store"));

    // An empty password leaves no entry behind.
    save(Settings{});
    EXPECT_FALSE(m_store->contains(SettingsService::obsPasswordKey()));
    EXPECT_EQ(load().obsPassword, QString());
}

TEST_F(SettingsServiceTest, WithoutAKeychainThePasswordStaysInMemoryOnly) {
    m_store->setAvailable(false);
    auto memory = std::make_shared<MemorySecureStore>();
    // Uses the same data folder as the fixture's service, so path() still names the file it
    // writes.
    const SettingsService service(m_dir.filePath(QStringLiteral("data")),
                                  std::make_shared<FallbackSecureStore>(m_store, memory));
    Settings settings;
    settings.obsPassword = QStringLiteral("kept in memory");
    // Starts before the first save, because that is when the missing keyring is reported.
    testing::LogCapture log;

    QCoro::waitFor(service.save(settings));
    // A second secret goes through the same fallback store to show that the warning is not
    // repeated.
    settings.obsPassword = QStringLiteral("changed, still in memory");
    QCoro::waitFor(service.save(settings));

    EXPECT_TRUE(memory->contains(SettingsService::obsPasswordKey()));
    // Both passwords contain the words "in memory", so one search covers the two saves.
    EXPECT_FALSE(readFile(path()).contains("in memory"));
    EXPECT_EQ(QCoro::waitFor(service.load()).obsPassword,
              QStringLiteral("changed, still in memory"));
    // Said once per run, however many secrets follow.
    ASSERT_EQ(log.warnings().size(), 1);
    EXPECT_TRUE(log.warnings().front().startsWith(QStringLiteral("no system keyring (")));
    EXPECT_TRUE(log.warnings().front().contains(QStringLiteral("kept for this run only")));
}

TEST_F(SettingsServiceTest, WithoutAKeyringTheFallbackAloneAnswersReadsAndRemovals) {
    m_store->setAvailable(false);
    FallbackSecureStore store(m_store, std::make_shared<MemorySecureStore>());
    const QString key = QStringLiteral("never written");
    // The caller sees the plain NotFound of the fallback, not an error about the keyring that is
    // unavailable.
    EXPECT_EQ(QCoro::waitFor(store.read(key)).status, SecureStore::Status::NotFound);
    // Removing a key that was never written counts as success, so callers need not look first.
    EXPECT_EQ(QCoro::waitFor(store.remove(key)).status, SecureStore::Status::Ok);
    ASSERT_EQ(QCoro::waitFor(store.write(key, QStringLiteral("v"))).status,
              SecureStore::Status::Ok);
    EXPECT_EQ(QCoro::waitFor(store.read(key)).value, QStringLiteral("v"));
    EXPECT_EQ(QCoro::waitFor(store.remove(key)).status, SecureStore::Status::Ok);
    EXPECT_EQ(QCoro::waitFor(store.read(key)).status, SecureStore::Status::NotFound);
}

TEST_F(SettingsServiceTest, AnUnreadableFileIsKeptAsideBeforeTheFirstSaveReplacesIt) {
    // Valid JSON, but the 100.0 for an integer key makes the whole load fall back to defaults.
    // Saving those defaults would wipe out "mine" and "ja" if the old content were not copied to
    // the .bad file first.
    const QByteArray mistyped = R"({"localName":"mine","appLanguage":"ja","soundPga1":100.0})";
    writeFile(mistyped);
    Settings loaded = load();
    // Confirms that the file was refused; otherwise the rest of the test would prove nothing.
    ASSERT_EQ(loaded.localName, QString());

    loaded.ttsEnabled = true;
    save(loaded);
    EXPECT_EQ(readFile(path() + QStringLiteral(".bad")), mistyped);
    EXPECT_TRUE(load().ttsEnabled);

    // Once the file is sound again, later saves leave the kept copy alone.
    loaded.ttsEnabled = false;
    // The file now holds good content. Copying it over the .bad file would destroy the only
    // remains of the user's old settings.
    save(loaded);
    EXPECT_EQ(readFile(path() + QStringLiteral(".bad")), mistyped);
    EXPECT_FALSE(load().ttsEnabled);
}

TEST_F(SettingsServiceTest, ABurstOfSavesWritesOneAtATimeAndTheNewestWins) {
    testing::VirtualClock clock;
    // Operations on this store finish only when the virtual clock has moved on by 50, which keeps
    // the first save busy while the others arrive.
    const auto store = std::make_shared<testing::FakeSecureStore>(clock, 50);
    const SettingsService service(m_dir.filePath(QStringLiteral("data")), store);
    std::vector<QCoro::Task<SettingsService::SaveFailure>> saves;
    for (int i = 1; i <= 5; ++i) {
        Settings settings;
        settings.localName = QStringLiteral("v%1").arg(i);
        settings.obsPassword = QStringLiteral("pw%1").arg(i);
        // Nothing is awaited here, so v1 is under way while v2 to v5 queue up behind it. The tasks
        // are kept so that each one's answer can be checked.
        saves.push_back(service.save(settings));
    }

    // Stops as soon as all saves are done and gives up after ten steps, so a save that hangs fails
    // the assertion below instead of looping forever.
    for (int step = 0; step < 10 && !std::ranges::all_of(
                                        saves, &QCoro::Task<SettingsService::SaveFailure>::isReady);
         ++step) {
        clock.advance(50);
    }

    ASSERT_TRUE(std::ranges::all_of(saves, &QCoro::Task<SettingsService::SaveFailure>::isReady));
    EXPECT_EQ(store->maxInFlight(), 1);
    EXPECT_EQ(store->writes(), 2);  // the first save, then only the newest of those waiting
    // The saves of v2 to v4 were never written themselves, yet they answer success because the
    // newer v5 was written in their place.
    for (auto& save : saves) {
        EXPECT_EQ(testing::resultOf(save), std::nullopt);
    }
    // Reading the password takes store time too. The load is started first and the clock moved
    // afterwards; waiting straight away would block, as nothing else moves the clock.
    auto loading = service.load();
    clock.advance(50);
    ASSERT_TRUE(loading.isReady());
    const Settings loaded = QCoro::waitFor(loading);
    // File and store must both come from the last save; a mix such as v5 with pw1 would mean the
    // two had drifted apart.
    EXPECT_EQ(loaded.localName, QStringLiteral("v5"));
    EXPECT_EQ(loaded.obsPassword, QStringLiteral("pw5"));
}

TEST_F(SettingsServiceTest, ASaveThatFailsIsLoggedOnceAndCreatesNothing) {
    writeFile("{}");
    // The data folder is placed below a regular file, where no directory can be created. This
    // makes the save fail without relying on file permissions.
    const SettingsService service(path() + QStringLiteral("/below-a-file"), m_store);
    testing::LogCapture log;

    const SettingsService::SaveFailure failure = QCoro::waitFor(service.save(Settings{}));

    ASSERT_TRUE(failure.has_value());
    EXPECT_FALSE(failure->isEmpty());
    EXPECT_FALSE(QFile::exists(path() + QStringLiteral("/below-a-file")));
    EXPECT_EQ(readFile(path()), QByteArray("{}"));
    ASSERT_EQ(log.warnings().size(), 1);
    // The caller gets the same error text that is logged, without the prefix.
    EXPECT_EQ(log.warnings().front(), QStringLiteral("settings save failed: ") + *failure);
}

TEST_F(SettingsServiceTest, EverySaveOfABurstThatCannotBeWrittenAnswersTheError) {
    writeFile("{}");
    testing::VirtualClock clock;
    // The slow store again makes the later saves wait behind the first one, so their answers come
    // from the queue.
    const auto store = std::make_shared<testing::FakeSecureStore>(clock, 50);
    const SettingsService service(path() + QStringLiteral("/below-a-file"), store);
    std::vector<QCoro::Task<SettingsService::SaveFailure>> saves;
    for (int i = 0; i < 3; ++i) {
        saves.push_back(service.save(Settings{}));
    }
    // Runs all ten steps without looking at the tasks; the loop below checks that each has
    // finished before its result is taken.
    for (int step = 0; step < 10; ++step) {
        clock.advance(50);
    }

    std::vector<SettingsService::SaveFailure> answers;
    for (auto& save : saves) {
        ASSERT_TRUE(save.isReady());
        answers.push_back(testing::resultOf(save));
    }
    // Checked before the comparison, since three answers of nullopt would be equal as well.
    ASSERT_TRUE(answers.front().has_value());
    EXPECT_FALSE(answers.front()->isEmpty());
    // Saves that waited must report the same error as the first one, so no caller believes that
    // its settings were stored.
    EXPECT_EQ(answers, std::vector<SettingsService::SaveFailure>(3, answers.front()));
}

}  // namespace
}  // namespace varnek
