/*
 * Checks how a plugin's manifest is read from JSON, written back and validated. Most tests go
 * through PluginManifest::fromJson, which takes JSON that is already parsed; parse starts from raw
 * bytes and also returns a validation result. The tests fix how tolerant the reader is, the few
 * members that make it throw, the member order of the written form, and that writing and reading
 * again gives an equal manifest. One complete manifest serves the reading, parsing and writing
 * tests.
 */
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "io/format_error.h"
#include "plugins/manifest/plugin_manifest.h"
#include "plugins/plugin_json.h"
#include "support/qt_printers.h"

namespace varnek {
namespace {

using testing::pluginJson;
using Json = nlohmann::ordered_json;
using namespace Qt::StringLiterals;

// Goes through fromJson and not parse, so incomplete manifests such as "{}" can be read without a
// validation result coming into play.
PluginManifest readManifest(std::string_view text) {
    return PluginManifest::fromJson(pluginJson(text));
}

// Lists the keys in stored order, which ordered_json keeps as inserted; the default nlohmann::json
// would sort them and hide a wrong order. The argument must be an object, since key() throws on
// elements of an array.
std::vector<std::string> keysOf(const Json& object) {
    std::vector<std::string> keys;
    for (auto member = object.begin(); member != object.end(); ++member) {
        keys.push_back(member.key());
    }
    return keys;
}

// Member order matters in this text: icon comes before capabilities here but is written last, and
// mapping has z before a, so that any sorting would show.
constexpr const char* kFullManifest = R"({
    "schema": 1, "id": "quake.feed", "name": "Quake feed", "version": "1.2.0",
    "author": "A. Author", "description": "Events from a server", "homepage": "https://x.example",
    "license": "MIT", "minAppVersion": "3.0.0", "icon": "icon.png",
    "capabilities": ["events", "overlay", "webhook"],
    "permissions": {"hosts": ["api.example.com", "*.cdn.example.com"], "process": false,
                    "alerts": true, "sound": true, "overlay": true},
    "transport": {"type": "http", "url": "https://api.example.com/q?city={{city}}",
                  "method": "post", "headers": {"X-Key": "{{key}}", "Accept": "application/json"},
                  "body": "{}", "args": [], "intervalSeconds": 30, "timeoutSeconds": 5},
    "settings": [{"key": "city", "label": "城市", "type": "select", "default": "Tokyo",
                  "options": ["Tokyo", "Osaka"], "description": "Where"},
                 {"key": "key", "type": "text"},
                 {"key": "limit", "type": "number", "default": 2.5}],
    "mapping": {"z": [1, {"b": null}], "a": "x"}
})";

// Expects the values of the full manifest above, including the places where the reader changes or
// completes them.
TEST(PluginManifestReading, ReadsEveryMember) {
    const PluginManifest manifest = readManifest(kFullManifest);
    EXPECT_EQ(manifest.schema, 1);
    EXPECT_EQ(manifest.id, u"quake.feed");
    EXPECT_EQ(manifest.minAppVersion, u"3.0.0");
    EXPECT_EQ(manifest.icon, u"icon.png");
    EXPECT_EQ(manifest.capabilities, QList({PluginCapability::events, PluginCapability::overlay,
                                            PluginCapability::webhook}));
    EXPECT_TRUE(manifest.has(PluginCapability::webhook));
    EXPECT_FALSE(manifest.has(PluginCapability::stations));
    EXPECT_EQ(manifest.permissions.hosts, QStringList({QStringLiteral("api.example.com"),
                                                       QStringLiteral("*.cdn.example.com")}));
    EXPECT_TRUE(manifest.permissions.alerts && manifest.permissions.sound &&
                manifest.permissions.overlay && !manifest.permissions.process);
    const PluginTransport& transport = manifest.transport;
    EXPECT_EQ(transport.type, PluginTransportType::http);
    // The method is written "post" in the manifest and upper-cased on reading.
    EXPECT_EQ(transport.method, u"POST");
    EXPECT_EQ(transport.headers.value(QStringLiteral("X-Key")), u"{{key}}");
    EXPECT_EQ(transport.body, u"{}");
    // file is not given, and the optional member shows that by staying unset instead of holding an
    // empty text.
    EXPECT_EQ(transport.file, std::nullopt);
    EXPECT_EQ(transport.intervalSeconds, 30);
    EXPECT_EQ(transport.timeoutSeconds, 5);
    // The entries are accessed by index below, so a wrong count has to end the test first.
    ASSERT_EQ(manifest.settings.size(), 3);
    EXPECT_EQ(manifest.settings[0].type, PluginSettingType::select);
    EXPECT_EQ(manifest.settings[0].options, QStringList({u"Tokyo"_s, u"Osaka"_s}));
    EXPECT_EQ(manifest.settings[1].label, u"key") << "the key stands in for a missing label";
    EXPECT_EQ(manifest.settings[1].defaultValue, std::nullopt);
    // Defaults keep their JSON type, so 2.5 stays a number and is not turned into text.
    EXPECT_EQ(manifest.settings[2].defaultValue, Json(2.5));
    // Comparing the dumped text checks the order of the members as well as their values.
    EXPECT_EQ(manifest.mapping.dump(), R"({"z":[1,{"b":null}],"a":"x"})");
}

// The reader is lenient: a wrong type gives the default or a text form, not an error. The cases
// differ in which of the two applies, so each one brings its own check.
TEST(PluginManifestReading, MembersOfTheWrongTypeReadAsMissing) {
    const struct {
        const char* what;
        const char* json;
        std::function<void(const PluginManifest&)> check;
    } cases[] = {
        {"schema 1.9 is truncated", R"({"schema": 1.9})",
         [](const PluginManifest& m) { EXPECT_EQ(m.schema, 1); }},
        {"schema as a text", R"({"schema": "1"})",
         [](const PluginManifest& m) { EXPECT_EQ(m.schema, 0); }},
        {"schema beyond 64 bits is held", R"({"schema": 1e300})",
         [](const PluginManifest& m) { EXPECT_EQ(m.schema, std::numeric_limits<qint64>::max()); }},
        {"texts take the text form", R"({"id": 5, "name": 1.0, "version": [1, "a"]})",
         [](const PluginManifest& m) {
             // Text members accept any JSON value and take its written form: 5 becomes "5", and
             // 1.0 keeps its decimal.
             EXPECT_EQ(m.id, u"5");
             EXPECT_EQ(m.name, u"1.0");
             EXPECT_EQ(m.version, uR"([1,"a"])");
         }},
        {"null members are missing", R"({"id": null, "transport": null, "settings": null})",
         [](const PluginManifest& m) {
             EXPECT_EQ(m.id, u"");
             // A null transport equals a default-constructed one, just as if the member were
             // missing.
             EXPECT_EQ(m.transport, PluginTransport());
         }},
        {"capabilities: exact ids, each once",
         R"({"capabilities": ["events", "Events", "events", 5]})",
         [](const PluginManifest& m) {
             // "Events" fails the exact match, the second "events" is a repeat and 5 is no id, so
             // one capability is left.
             EXPECT_EQ(m.capabilities, QList({PluginCapability::events}));
         }},
        {"capabilities: not an array", R"({"capabilities": "events"})",
         [](const PluginManifest& m) { EXPECT_TRUE(m.capabilities.isEmpty()); }},
        {"transport ids are case-sensitive", R"({"transport": {"type": "HTTP", "method": null}})",
         [](const PluginManifest& m) {
             // An unknown type such as "HTTP" falls back to file, and a null method to GET.
             EXPECT_EQ(m.transport.type, PluginTransportType::file);
             EXPECT_EQ(m.transport.method, u"GET");
         }},
        {"transport periods: integer part, numbers only",
         R"({"transport": {"intervalSeconds": 2.9, "timeoutSeconds": "30"}})",
         [](const PluginManifest& m) {
             // 2.9 loses its fraction and becomes 2. The text "30" is not converted, so the
             // timeout keeps its default of 8.
             EXPECT_EQ(m.transport.intervalSeconds, 2);
             EXPECT_EQ(m.transport.timeoutSeconds, 8);
         }},
        {"header values in text form",
         R"({"transport": {"headers": {"a": 5, "b": null, "c": "x"}}})",
         [](const PluginManifest& m) {
             // Inside headers a null is not treated as missing: its key stays, with the text
             // "null".
             EXPECT_EQ(
                 m.transport.headers,
                 (QMap<QString, QString>{{u"a"_s, u"5"_s}, {u"b"_s, u"null"_s}, {u"c"_s, u"x"_s}}));
         }},
        {"headers and args of the wrong type", R"({"transport": {"headers": [1], "args": "a b"}})",
         [](const PluginManifest& m) {
             EXPECT_TRUE(m.transport.headers.isEmpty());
             EXPECT_TRUE(m.transport.args.isEmpty());
         }},
        {"permission flags only for true",
         R"({"permissions": {"hosts": ["A.com", 5, null], "process": 1, "alerts": "true", "sound": true}})",
         [](const PluginManifest& m) {
             // Hosts take the text form of each entry, null included, and keep their case.
             EXPECT_EQ(m.permissions.hosts, QStringList({u"A.com"_s, u"5"_s, u"null"_s}));
             // Only the JSON true grants a permission; 1 and "true" don't.
             EXPECT_FALSE(m.permissions.process || m.permissions.alerts);
             EXPECT_TRUE(m.permissions.sound);
         }},
        {"a setting that is no object has an empty key", R"({"settings": [3, {"type": "toggle"}]})",
         [](const PluginManifest& m) {
             // The entry 3 is not dropped but becomes a default definition, so the settings after
             // it keep their index. The count is asserted before the entries are accessed.
             ASSERT_EQ(m.settings.size(), 2);
             EXPECT_EQ(m.settings[0], PluginSettingDef());
             EXPECT_EQ(m.settings[1].type, PluginSettingType::toggle);
         }},
        {"unknown setting types are text", R"({"settings": [{"key": "k", "type": "Number"}]})",
         [](const PluginManifest& m) { EXPECT_EQ(m.settings[0].type, PluginSettingType::text); }},
        {"mapping must be an object", R"({"mapping": [1]})",
         [](const PluginManifest& m) { EXPECT_EQ(m.mapping, Json::object()); }},
        {"a top level that is no object", "[1, 2]",
         [](const PluginManifest& m) { EXPECT_EQ(m, PluginManifest()); }},
    };
    for (const auto& [what, json, check] : cases) {
        SCOPED_TRACE(what);
        check(readManifest(json));
    }
}

// These optional members are the exception to the lenient reading: a value that is no text throws
// TypeError instead of being converted.
TEST(PluginManifestReading, NonTextFilesUrlsBodiesCommandsAndIconsFailTheRead) {
    for (const char* json :
         {R"({"icon": 5})", R"({"transport": {"file": []}})", R"({"transport": {"url": {}}})",
          R"({"transport": {"body": true}})", R"({"transport": {"command": 1}})"}) {
        EXPECT_THROW(readManifest(json), TypeError) << json;
    }
    // Null counts as missing here too, so it doesn't throw.
    EXPECT_NO_THROW(readManifest(R"({"icon": null, "transport": {"file": null}})"));
}

// Covers what fails before any member is read, whereas a readable manifest comes back together
// with its validation result.
TEST(PluginManifestReading, ParseFailsOnTextThatIsNoJson) {
    // The name with the byte E9 is Latin-1 and not valid UTF-8. The last text is balanced, but
    // 100,000 levels deep, and must be refused with an exception and not exhaust the stack.
    for (const QByteArray& text : {QByteArray(), QByteArray("{"), QByteArray("plugin"),
                                   QByteArray("{\"name\": \"Caf\xE9\"}"),
                                   QByteArray(100'000, '[') + QByteArray(100'000, ']')}) {
        // Only the first 20 bytes are printed on a failure, as one of the texts is 200,000 bytes
        // long.
        EXPECT_THROW(PluginManifest::parse(text), FormatError) << text.left(20).toStdString();
    }
    // The errors are joined into the failure message, so a manifest that stops being valid shows
    // why.
    const auto [manifest, validation] = PluginManifest::parse(kFullManifest);
    EXPECT_EQ(manifest.name, u"Quake feed");
    EXPECT_TRUE(validation.isValid()) << validation.errors.join(u'\n').toStdString();
}

// Writing follows a fixed order, whatever the order of the text it was read from.
TEST(PluginManifestWriting, WritesMembersInTheFilesOrder) {
    const Json written = readManifest(kFullManifest).toJson();
    EXPECT_EQ(keysOf(written), (std::vector<std::string>{
                                   "schema", "id", "name", "version", "author", "description",
                                   "homepage", "license", "minAppVersion", "capabilities",
                                   "permissions", "transport", "settings", "mapping", "icon"}));
    EXPECT_EQ(written["capabilities"].dump(), R"(["events","overlay","webhook"])");
    EXPECT_EQ(keysOf(written["permissions"]),
              (std::vector<std::string>{"hosts", "process", "alerts", "sound", "overlay"}));
    EXPECT_EQ(keysOf(written["transport"]),
              (std::vector<std::string>{"type", "url", "method", "headers", "body", "args",
                                        "intervalSeconds", "timeoutSeconds"}));
    EXPECT_EQ(written["transport"]["type"], "http");
    // This setting gave only key and type, yet all six members are written.
    EXPECT_EQ(
        keysOf(written["settings"][1]),
        (std::vector<std::string>{"key", "label", "type", "default", "options", "description"}));
    // A missing default is written as null. operator[] doesn't tell a null from an absent member,
    // so the key list above is what proves it is there.
    EXPECT_EQ(written["settings"][1]["default"], nullptr);
    EXPECT_EQ(written["mapping"].dump(), R"({"z":[1,{"b":null}],"a":"x"})");

    // Optional members without a value (icon, url, body) are left out entirely, while method,
    // headers, args and the two periods are written with their defaults.
    const Json bare =
        readManifest(R"({"transport": {"type": "process", "command": "run"}})").toJson();
    EXPECT_FALSE(bare.contains("icon"));
    EXPECT_EQ(keysOf(bare["transport"]),
              (std::vector<std::string>{"type", "method", "headers", "command", "args",
                                        "intervalSeconds", "timeoutSeconds"}));
}

// Goes through dumped text, not just the JSON object, so that number formatting and escaping are
// covered as well.
TEST(PluginManifestWriting, WhatIsWrittenReadsBackEqual) {
    // The first reading may change a value, but a second must not change it again: schema -3.7 is
    // truncated to -3, which then stays. The empty object and the array check that the defaults
    // survive being written, and the last entry carries extreme numbers and a false default.
    for (
        const char* json :
        {kFullManifest, "{}", "[]",
         R"({"schema": -3.7, "capabilities": ["notifications", "tiles"]})",
         R"({"transport": {"type": "websocket", "url": "wss://h", "headers": {"b": [1], "a": 1.5}}})",
         R"({"settings": [{"default": {"x": [1e300, -0.0]}}, {"key": "k", "default": false}]})"}) {
        const PluginManifest manifest = readManifest(json);
        // Compares with the first manifest and not with the original text, which may hold members
        // the reader drops or converts.
        EXPECT_EQ(PluginManifest::fromJson(pluginJson(manifest.toJson().dump())), manifest) << json;
    }
}

// The repeated key b keeps its first place but takes its last default, so b is "later" and still
// comes before a. Entries whose key is empty or missing are left out, and a setting without a
// default gets null.
TEST(PluginManifestDefaults, OneEntryPerKeyInFirstPlaceWithTheLaterDefault) {
    const PluginManifest manifest = readManifest(R"({"settings": [
        {"key": "b", "default": 1}, {"key": "", "default": 2}, {"default": 3},
        {"key": "a"}, {"key": "b", "default": "later"}]})");
    EXPECT_EQ(manifest.defaultConfig().dump(), R"({"b":"later","a":null})");
}

// Pins the ids used in manifests and the labels shown for capabilities, and how unknown ids are
// handled.
TEST(PluginCapabilities, IdsAndLabels) {
    EXPECT_EQ(id(PluginCapability::notifications), u"notifications");
    EXPECT_EQ(label(PluginCapability::events), u"自定义事件");
    EXPECT_EQ(label(PluginCapability::webhook), u"Webhook");
    EXPECT_EQ(label(PluginCapability::notifications), u"应用内通知");
    EXPECT_EQ(transportTypeFromId(u"websocket"), PluginTransportType::websocket);
    // An unknown transport id gives nullopt, which leaves the fallback to the caller; the manifest
    // reader then uses file.
    EXPECT_EQ(transportTypeFromId(u"ws"), std::nullopt);
    EXPECT_EQ(settingTypeFromId(u"toggle"), PluginSettingType::toggle);
    // Setting types have their fallback built in: an unknown id gives text directly.
    EXPECT_EQ(settingTypeFromId(u"bool"), PluginSettingType::text);
}

}  // namespace
}  // namespace varnek
