/*
 * Checks how a computer gets a stable device identifier and when the stored one is kept. With a
 * machine id the identifier is derived from it, and the store is rewritten only if it disagrees.
 * Without one an identifier is generated and belongs to the host that stored it. Each test
 * prepares device.json in a temporary folder, runs load() to its end and then compares both the
 * answer and the file.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include "config/app_version.h"
#include "config/device_id_service.h"
#include "support/virtual_clock.h"

namespace varnek {
namespace {

// FNV-1a 64 of the machine ids below and of "VK|" + each, worked out by hand.
struct GuidVector {
    // The seed is the digest of the id alone, as sixteen hex digits. The identifier comes from the
    // second digest and has room for only twelve digits, in three groups of four.
    const char* guid;
    const char* seed;
    const char* deviceId;
};
// "é" fixes the encoding: its digest is that of the two UTF-8 bytes, so hashing Latin-1 or UTF-16
// would give another one.
const GuidVector kGuidVectors[] = {
    {"a", "af63dc4c8601ec8c", "VK-A45C-5D08-85B3"},
    {"foobar", "85944171f73967e8", "VK-5F21-3BED-17B6"},
    {"é", "0ac21707b7181e01", "VK-FE17-CD7B-31BF"},
    {"6f1c2a3b-0000-4000-8000-1234567890ab", "30588fda5f562abf", "VK-0C1B-AB93-41A8"},
};

class DeviceIdServiceTest : public ::testing::Test {
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("data/device.json")); }

    // An empty guid stands for a machine id that cannot be read. Both readers hold copies of the
    // arguments, so they do not depend on this call's parameters.
    DeviceIdService service(std::optional<QString> guid, QString host = QStringLiteral("host-a")) {
        return DeviceIdService(
            m_clock, m_dir.filePath(QStringLiteral("data")),
            [guid]() -> QCoro::Task<std::optional<QString>> { co_return guid; },
            [host] { return host; });
    }

    DeviceIdentity load(std::optional<QString> guid, QString host = QStringLiteral("host-a")) {
        // The temporary service lives until the end of this whole expression, so it is still there
        // while waitFor runs its coroutine.
        return QCoro::waitFor(service(std::move(guid), std::move(host)).load());
    }

    void writeStore(const QByteArray& content) const {
        QDir().mkpath(m_dir.filePath(QStringLiteral("data")));
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QByteArray readStore() const {
        // A missing file reads as empty, which storedJson() then reports as a parse error.
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    nlohmann::ordered_json storedJson() const {
        // The ordered type keeps the members as they stand in the file; the plain json type would
        // sort them by name.
        return nlohmann::ordered_json::parse(readStore().toStdString());
    }

    QTemporaryDir m_dir;
    // A fixed start, so creation times can be compared exactly.
    testing::VirtualClock m_clock{1'700'000'000'000};
};

TEST_F(DeviceIdServiceTest, MachineIdGivesItsDigestAndIdentifier) {
    for (const GuidVector& v : kGuidVectors) {
        SCOPED_TRACE(v.guid);
        // Each vector starts without a store, or the record of the one before would be found.
        QFile::remove(path());

        const DeviceIdentity identity = load(QString::fromUtf8(v.guid));

        EXPECT_EQ(identity.deviceId, QString::fromLatin1(v.deviceId));
        EXPECT_EQ(identity.source, QStringLiteral("machine-guid"));
        EXPECT_EQ(identity.seed, QString::fromLatin1(v.seed));
        EXPECT_EQ(identity.host, QStringLiteral("host-a"));
        EXPECT_EQ(identity.createdAt, m_clock.nowMs());
        EXPECT_FALSE(identity.isGenerated());

        const auto stored = storedJson();
        std::vector<std::string> keys;
        for (const auto& [key, value] : stored.items()) {
            keys.push_back(key);
        }
        const std::vector<std::string> expectedKeys{"deviceId", "source",     "seed",
                                                    "host",     "appVersion", "createdAt"};
        // The order of the members in the file is checked as well as their names.
        EXPECT_EQ(keys, expectedKeys);
        EXPECT_EQ(stored["deviceId"], v.deviceId);
        EXPECT_EQ(stored["seed"], v.seed);
        EXPECT_EQ(stored["appVersion"], AppVersion::label().toStdString());
        // Compared as a point in time, so the way the offset is written does not matter.
        const QDateTime createdAt = QDateTime::fromString(
            QString::fromStdString(stored["createdAt"].get<std::string>()), Qt::ISODateWithMs);
        EXPECT_EQ(createdAt.toMSecsSinceEpoch(), m_clock.nowMs());
    }
}

TEST_F(DeviceIdServiceTest, AStoreWithTheCurrentIdentityIsNotRewritten) {
    // The host and version are out of date on purpose: with a machine id, neither is a reason to
    // write the file again.
    const QByteArray current =
        R"({"deviceId":"VK-A45C-5D08-85B3","source":"machine-guid","seed":"af63dc4c8601ec8c",)"
        R"("host":"elsewhere","appVersion":"old","createdAt":"2020-01-02T03:04:05.000+00:00"})";
    writeStore(current);

    const DeviceIdentity identity = load(QStringLiteral("a"));

    EXPECT_EQ(readStore(), current);
    EXPECT_EQ(identity.createdAt, 1'577'934'245'000);  // the stored time
    // The answer carries the host of now, although the file still says "elsewhere".
    EXPECT_EQ(identity.host, QStringLiteral("host-a"));
}

TEST_F(DeviceIdServiceTest, AStoreWithAnotherIdentityIsRewrittenForTheMachine) {
    // Each of these differs in one respect that must cause a rewrite: the seed in the first, a
    // generated identity in the second although the machine id can now be read.
    const char* stale[] = {
        // the right identifier with a stale seed
        R"({"deviceId":"VK-A45C-5D08-85B3","source":"machine-guid","seed":"0000000000000000"})",
        // a generated identifier from before the machine id could be read
        R"({"deviceId":"VK-0000-0000-0000","source":"generated","host":"host-a"})",
    };
    for (const char* content : stale) {
        SCOPED_TRACE(content);
        writeStore(content);

        const DeviceIdentity identity = load(QStringLiteral("a"));

        EXPECT_EQ(identity.deviceId, QStringLiteral("VK-A45C-5D08-85B3"));
        EXPECT_EQ(storedJson()["seed"], "af63dc4c8601ec8c");
        EXPECT_EQ(storedJson()["source"], "machine-guid");
    }
}

TEST_F(DeviceIdServiceTest, AGeneratedIdentifierIsKeptOnItsHostOnly) {
    // No machine id, so the identifier is generated and has no seed, neither in the answer nor in
    // the file.
    const DeviceIdentity first = load(std::nullopt, QStringLiteral("host-a"));
    EXPECT_TRUE(device_record::isValidId(first.deviceId));
    EXPECT_TRUE(first.isGenerated());
    EXPECT_EQ(first.seed, std::nullopt);
    EXPECT_TRUE(storedJson()["seed"].is_null());
    const QByteArray written = readStore();

    // With the clock moved on, a second creation would show in createdAt and in the bytes of the
    // file.
    m_clock.advance(60'000);
    const DeviceIdentity again = load(std::nullopt, QStringLiteral("host-a"));
    EXPECT_EQ(again.deviceId, first.deviceId);
    EXPECT_EQ(again.createdAt, first.createdAt);
    EXPECT_EQ(readStore(), written);

    // The same folder on another host, as after copying it: the identifier must not follow, and
    // the new one replaces it in the file.
    const DeviceIdentity moved = load(std::nullopt, QStringLiteral("host-b"));
    EXPECT_NE(moved.deviceId, first.deviceId);
    EXPECT_TRUE(moved.isGenerated());
    EXPECT_EQ(storedJson()["host"], "host-b");
    EXPECT_EQ(storedJson()["deviceId"], moved.deviceId.toStdString());
}

TEST_F(DeviceIdServiceTest, StoredFilesAreReadByTheirRules) {
    struct Case {
        const char* content;
        bool reused;  // on host-a without a machine id
    };
    // A kept record needs a valid identifier in upper case, a generated or absent source and the
    // same host. An unreadable createdAt does no harm, but a seed of the wrong type rejects the
    // whole record, as does JSON that is cut short or not an object.
    const Case cases[] = {
        {R"({"deviceId":"VK-ABCD-0123-EF45","host":"host-a"})", true},  // no source: generated
        {R"({"deviceId":"VK-ABCD-0123-EF45","source":null,"host":"host-a"})", true},
        {R"({"deviceId":"VK-ABCD-0123-EF45","source":"generated","host":"host-a",)"
         R"("createdAt":"not a time"})",
         true},
        {R"({"deviceId":"vk-abcd-0123-ef45","host":"host-a"})", false},  // lower case
        {R"({"deviceId":"VK-ABCD-0123-EF45","source":"machine-guid","host":"host-a"})", false},
        {R"({"deviceId":"VK-ABCD-0123-EF45","host":"host-a","seed":5})", false},
        {R"({"deviceId":"VK-ABCD-0123-EF45"})", false},  // no host
        {R"(["VK-ABCD-0123-EF45"])", false},
        {R"({"deviceId":"VK-ABCD-0123-EF45")", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        writeStore(c.content);

        const DeviceIdentity identity = load(std::nullopt);

        EXPECT_EQ(identity.deviceId == QStringLiteral("VK-ABCD-0123-EF45"), c.reused);
        EXPECT_TRUE(device_record::isValidId(identity.deviceId));
        // A kept record leaves the file untouched byte for byte; a rejected one is replaced by the
        // new identity.
        EXPECT_EQ(readStore() == QByteArray(c.content), c.reused);
    }
}

TEST_F(DeviceIdServiceTest, AnIdentityIsAnsweredEvenWhenItCannotBeStored) {
    // The service's folder lies below device.json itself. Once the next statement makes that a
    // regular file, the folder cannot be created and saving must fail.
    const DeviceIdService blocked(
        m_clock, path() + QStringLiteral("/below-a-file"),
        []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; },
        [] { return QStringLiteral("host-a"); });
    writeStore("{}");

    const DeviceIdentity identity = QCoro::waitFor(blocked.load());

    EXPECT_TRUE(device_record::isValidId(identity.deviceId));
    // The failed save must not have touched the file that stood in its way.
    EXPECT_EQ(readStore(), QByteArray("{}"));
}

TEST(DeviceRecord, ValidIdentifiersMatchTheWholePattern) {
    // The case ending in a line break matters because "$" in a regular expression also matches
    // just before a final one. Only upper-case hex digits count, and an absent text is simply not
    // valid.
    const std::pair<std::optional<QString>, bool> cases[] = {
        {std::nullopt, false},
        {QStringLiteral("VK-0000-0000-0000"), true},
        {QStringLiteral("VK-09AF-FFFF-1234"), true},
        {QStringLiteral("VK-0000-0000-0000 "), false},
        {QStringLiteral("VK-0000-0000-0000\n"), false},
        {QStringLiteral(" VK-0000-0000-0000"), false},
        {QStringLiteral("VK-0000-0000-000g"), false},
        {QStringLiteral("VK-abcd-0000-0000"), false},
        {QStringLiteral("VK-0000-0000"), false},
        {QString(), false},
    };
    for (const auto& [text, valid] : cases) {
        SCOPED_TRACE(text.value_or(QStringLiteral("<nothing>")).toStdString());
        EXPECT_EQ(device_record::isValidId(text), valid);
    }
}

}  // namespace
}  // namespace varnek
