/*
 * Checks how the monitoring settings are read from a JSON file, merged with those of the build,
 * located on disk and validated. Reading gives either a complete configuration or the defaults,
 * merging follows a rule of its own for each field, and the path lookup chooses between two
 * directories. Most checks are tables whose rows pair an input with the expected result.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>

#include "io/json/json_depth.h"
#include "monitoring/monitoring_config.h"

namespace varnek {
namespace {

// A failed open ends only this helper, not the calling test. Opening for writing truncates, so
// earlier content does not linger.
void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

TEST(MonitoringConfig, ReadsTheFileOrFallsBackToDefaultsWhole) {
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sentry.json"));
    struct Case {
        const char* content;  // nullptr: no file
        MonitoringConfig expected;
    };
    // An endpoint nested to the limit and one level more; the object itself is one level.
    const std::string deepest =
        std::string(json_depth::kMaxDepth - 1, '[') + std::string(json_depth::kMaxDepth - 1, ']');
    // The table below keeps pointers into these strings, so they must live as long as it does.
    const std::string dsnToTheLimit = "{\"dsn\":" + deepest + "}";
    const std::string dsnTooDeep = "{\"dsn\":[" + deepest + "]}";
    // Null counts as absent, while a wrong type in any field but dsn discards the valid fields
    // too. A dsn that is no string is kept as its JSON text, so 12 becomes "12". The sample rate
    // is clamped to 0 through 1: 5 gives 1.0 and -1 gives 0.0.
    const Case cases[] = {
        {nullptr, {}},
        {"not json", {}},
        {"[{\"dsn\":\"https://k@h/1\"}]", {}},
        {R"({"dsn":" https://k@h/1 ","enabled":false,"tracesSampleRate":0.25,)"
         R"("includeDeviceId":true,"environment":"staging"})",
         {"https://k@h/1", false, 0.25, true, QStringLiteral("staging")}},
        {R"({"dsn":null,"enabled":null,"tracesSampleRate":null,"includeDeviceId":null,)"
         R"("environment":null})",
         {}},
        {R"({"dsn":12})", {"12", true, 0.0, false, std::nullopt}},
        {R"({"tracesSampleRate":5})", {"", true, 1.0, false, std::nullopt}},
        {R"({"tracesSampleRate":-1})", {"", true, 0.0, false, std::nullopt}},
        {R"({"dsn":"https://k@h/1","enabled":"true"})", {}},
        {R"({"dsn":"https://k@h/1","tracesSampleRate":"0.5"})", {}},
        {R"({"dsn":"https://k@h/1","includeDeviceId":1})", {}},
        {R"({"dsn":"https://k@h/1","environment":5})", {}},
        {"{\"dsn\":\"https://k@h/1\",\"environment\":\"\xff\"}", {}},
        {dsnToTheLimit.c_str(), {QString::fromStdString(deepest), true, 0.0, false, std::nullopt}},
        {dsnTooDeep.c_str(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content ? c.content : "no file");
        // Removes the previous row's file, so the row without content really finds none.
        QFile::remove(path);
        if (c.content != nullptr) {
            writeFile(path, c.content);
        }
        EXPECT_EQ(MonitoringConfig::fromFile(path), c.expected);
    }
}

TEST(MonitoringConfig, MergesTheBuildsConfigurationWithTheFiles) {
    struct Case {
        const char* name;
        MonitoringConfig build, file, merged;
    };
    // The build's endpoint wins unless it is empty, and a disabling file overrides an enabled
    // build. A file rate of 0.0 counts as unset and leaves the build's 0.3, while 0.5 replaces it.
    // The device id is included if either side asks for it, and the file's environment wins when
    // present.
    const Case cases[] = {
        {"file fills what the build leaves open",
         {"", true, 0.3, false, QStringLiteral("build")},
         {"https://f@h/1", false, 0.0, true, std::nullopt},
         {"https://f@h/1", false, 0.3, true, QStringLiteral("build")}},
        {"build endpoint wins, file rate and environment win",
         {"https://b@h/1", true, 0.0, true, QStringLiteral("build")},
         {"https://f@h/1", true, 0.5, false, QStringLiteral("file")},
         {"https://b@h/1", true, 0.5, true, QStringLiteral("file")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The two sides are not interchangeable: merge is called on the build's configuration and
        // takes the file's.
        EXPECT_EQ(c.build.merge(c.file), c.merged);
    }
    const MonitoringConfig fileOnly{"https://f@h/1", true, 0.0, false, std::nullopt};
    EXPECT_TRUE(fileOnly.active());
    EXPECT_FALSE(MonitoringConfig{}.active());
    // An endpoint alone is not enough; enabled must hold as well. The extra parentheses keep the
    // macro from splitting its argument at the commas inside the braces.
    EXPECT_FALSE((MonitoringConfig{"https://f@h/1", false, 0.0, false, std::nullopt}.active()));
}

TEST(MonitoringConfig, LooksBesideTheExecutableFirst) {
    const QTemporaryDir root;
    const QString bundled = root.filePath(QStringLiteral("bundled"));
    const QString writable = root.filePath(QStringLiteral("writable"));
    QDir().mkpath(bundled);
    QDir().mkpath(writable);
    const QString bundledFile = QDir(bundled).filePath(QStringLiteral("sentry.json"));
    const QString writableFile = QDir(writable).filePath(QStringLiteral("sentry.json"));

    // With neither file present the writable path is still the answer, so the result may name a
    // file that does not exist.
    EXPECT_EQ(MonitoringConfig::configPath(bundled, writable), writableFile);
    writeFile(writableFile, R"({"dsn":"https://writable@h/1"})");
    EXPECT_EQ(MonitoringConfig::configPath(bundled, writable), writableFile);
    writeFile(bundledFile, R"({"dsn":"https://bundled@h/1"})");
    EXPECT_EQ(MonitoringConfig::configPath(bundled, writable), bundledFile);
    EXPECT_EQ(MonitoringConfig::resolve(MonitoringConfig::configPath(bundled, writable)).dsn,
              QStringLiteral("https://bundled@h/1"));
    // An empty bundled directory is passed over, even though the bundled file exists by now.
    EXPECT_EQ(MonitoringConfig::configPath(QString(), writable), writableFile);
}

TEST(MonitoringConfig, ValidatesTheDsnPattern) {
    struct Case {
        const char* dsn;
        bool valid;
    };
    // The scheme must be lowercase http or https, the key takes no hyphen, and the path must be a
    // number without a trailing slash. A port after the host is accepted, and blanks around the
    // whole are ignored.
    const Case cases[] = {
        {"https://abc123@o1.ingest.example.io/42", true},
        {"http://key@127.0.0.1:9000/7", true},
        {"  https://key@host/1\n", true},
        {"https://key@host/1/", false},
        {"https://host/1", false},
        {"https://key-1@host/1", false},
        {"https://key@host/project", false},
        {"https://key@ho st/1", false},
        {"ftp://key@host/1", false},
        {"HTTPS://key@host/1", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dsn);
        MonitoringConfig config;
        // Sets the field directly, without the trimming done when a file is read, so validDsn
        // itself has to tolerate the surrounding blanks.
        config.dsn = QString::fromUtf8(c.dsn);
        EXPECT_EQ(config.validDsn(), c.valid);
    }
}

}  // namespace
}  // namespace varnek
