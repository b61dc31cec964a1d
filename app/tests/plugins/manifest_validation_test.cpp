/*
 * Checks which faults validation reports for a plugin manifest, along with the two helpers that
 * judge host names and relative paths. A manifest case starts from one valid base, lays a few
 * members over it, parses the result and compares the complete error list, so an extra message
 * fails a case just as a missing one does. The lists are ordered, which makes the order of the
 * checks part of what is tested. The host and path tests call their helpers directly and need no
 * manifest.
 */
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <string>

#include <nlohmann/json.hpp>

#include "plugins/manifest/plugin_manifest.h"
#include "plugins/plugin_json.h"
#include "support/qt_printers.h"

namespace varnek {
namespace {

using namespace Qt::StringLiterals;

// A valid manifest with the given members put over it.
QStringList errorsWith(const std::string& members) {
    nlohmann::ordered_json json = testing::pluginJson(
        R"({"schema": 1, "id": "ab", "name": "N", "version": "1",
            "transport": {"type": "file", "file": "data.json"}})");
    // update() replaces top-level members whole instead of merging into them. An override of
    // {"transport": {}} therefore drops the base's type and file together, and the errors show
    // that a transport without a type is then checked as a file transport.
    json.update(testing::pluginJson(members));
    return PluginManifest::fromJson(json).validate().errors;
}

// Dumping through the library escapes the id, so a value such as "ab" followed by a line feed
// still arrives as valid JSON.
std::string idOf(const std::string& id) {
    return nlohmann::ordered_json({{"id", id}}).dump();
}

// One message covers each way an id can be wrong, so the id table needs just a flag for each case,
// and the case about check order can reuse the text.
const QString kIdError =
    u"id 非法：只允许小写字母/数字/点/下划线/连字符，长度 2-64，且以字母数字开头。"_s;

TEST(PluginManifestValidation, Ids) {
    // The lengths sit on both sides of each bound: 1 fails and 2 passes, 64 passes and 65 fails.
    // The id ending in a line feed matters because in a PCRE pattern a closing $ also matches
    // before a final line feed.
    const struct {
        std::string id;
        bool valid;
    } cases[] = {
        {"a", false},
        {"ab", true},
        {"0a", true},
        {std::string(64, 'a'), true},
        {std::string(65, 'a'), false},
        {"-ab", false},
        {".ab", false},
        {"_ab", false},
        {"aB", false},
        {"Ab", false},
        {"a.b_c-d9", true},
        {"ab\n", false},
        {" ab", false},
        {"a b", false},
        {"ab/", false},
        {"", false},
    };
    for (const auto& [id, valid] : cases) {
        EXPECT_EQ(errorsWith(idOf(id)), valid ? QStringList() : QStringList({kIdError}))
            << "\"" << id << "\"";
    }
}

TEST(PluginManifestValidation, MessagesOfEachCheck) {
    const struct {
        const char* what;
        const char* members;
        // Expected messages in the order the checks run; an empty list means the manifest is
        // valid.
        QStringList errors;
    } cases[] = {
        {"schema 1.9", R"({"schema": 1.9})", {}},
        {"schema as a text",
         R"({"schema": "1"})",
         {u"schema 必须是 1（当前 0），版本不匹配无法加载。"_s}},
        {"schema 2", R"({"schema": 2})", {u"schema 必须是 1（当前 2），版本不匹配无法加载。"_s}},
        {"blank name", R"({"name": " \t"})", {u"name 不能为空。"_s}},
        {"missing version", R"({"version": null})", {u"version 不能为空。"_s}},
        {"any version", R"({"version": "not semver"})", {}},
        {"faults in check order",
         R"({"schema": 0, "id": "X", "name": "", "version": ""})",
         {u"schema 必须是 1（当前 0），版本不匹配无法加载。"_s, kIdError, u"name 不能为空。"_s,
          u"version 不能为空。"_s}},
        // The file transport.
        {"no file", R"({"transport": {}})", {u"transport.type=file 时必须提供 transport.file。"_s}},
        {"blank file",
         R"({"transport": {"file": "  "}})",
         {u"transport.type=file 时必须提供 transport.file。"_s}},
        {"file below a dot", R"({"transport": {"file": "./data/x.json"}})", {}},
        {"file climbing out",
         R"({"transport": {"file": "data/../../x"}})",
         {u"transport.file 不能包含 .. 或绝对路径。"_s}},
        {"file climbing out, backslashes",
         R"({"transport": {"file": "data\\..\\x"}})",
         {u"transport.file 不能包含 .. 或绝对路径。"_s}},
        {"absolute file",
         R"({"transport": {"file": "\\etc\\x"}})",
         {u"transport.file 不能包含 .. 或绝对路径。"_s}},
        {"file on a drive",
         R"({"transport": {"file": "c:x.json"}})",
         {u"transport.file 不能包含 .. 或绝对路径。"_s}},
        // The URL transports.
        {"http without url",
         R"({"transport": {"type": "http"}})",
         {u"transport.url 不是合法 URL：null"_s}},
        {"url without scheme",
         R"({"transport": {"type": "http", "url": "example.com/x"}})",
         {u"transport.url 不是合法 URL：example.com/x"_s}},
        {"url without host",
         R"({"transport": {"type": "http", "url": "http:///x"}})",
         {u"transport.url 不是合法 URL：http:///x"_s}},
        {"ftp",
         R"({"transport": {"type": "http", "url": "ftp://files.example.com/x"}})",
         {u"transport.url 只支持 http/https/ws/wss。"_s}},
        {"wss without hosts",
         R"({"transport": {"type": "websocket", "url": "wss://h:8443/s"}})",
         {u"主机 h 不在 permissions.hosts 白名单内。"_s}},
        {"allowed host in capitals and blanks, any scheme for either type",
         R"({"transport": {"type": "websocket", "url": "HTTPS://API.Example.com:8443/q?k={{key}}"},
             "permissions": {"hosts": [" Api.EXAMPLE.com "]}})",
         {}},
        {"pattern below its domain",
         R"({"transport": {"type": "http", "url": "https://a.b.example.com/"},
             "permissions": {"hosts": ["*.example.com"]}})",
         {}},
        {"pattern not for its domain itself",
         R"({"transport": {"type": "http", "url": "https://example.com/"},
             "permissions": {"hosts": ["*.example.com"]}})",
         {u"主机 example.com 不在 permissions.hosts 白名单内。"_s}},
        // The process transport.
        {"process: drive path without permission",
         R"({"transport": {"type": "process", "command": "C:\\tools\\feed.exe"}})",
         {u"使用 process 通道必须在 permissions.process 显式设为 true。"_s,
          u"transport.command 不能带路径穿越。"_s}},
        {"process: bare name with permission",
         R"({"transport": {"type": "process", "command": "python3"},
             "permissions": {"process": true}})",
         {}},
        {"process: nothing given",
         R"({"transport": {"type": "process"}})",
         {u"transport.type=process 时必须提供 transport.command。"_s,
          u"使用 process 通道必须在 permissions.process 显式设为 true。"_s}},
        // Setting keys.
        {"repeated key",
         R"({"settings": [{"key": "k"}, {"key": "j"}, {"key": "k"}]})",
         {u"settings 里存在空 key 或重复 key：k"_s}},
        {"setting without key",
         R"({"settings": [{"label": "x"}]})",
         {u"settings 里存在空 key 或重复 key："_s}},
    };
    for (const auto& [what, members, errors] : cases) {
        EXPECT_EQ(errorsWith(members), errors) << what;
    }
}

TEST(PluginPermissions, AllowsHostsByNameOrPattern) {
    PluginPermissions permissions;
    // Two entries look like wildcards but match none of the hosts tried: "*" alone, and
    // "*example.net", which lacks the dot after the star. "*.cdn.example.org" stands for names
    // ending in ".cdn.example.org", so "a.b.cdn.example.org" passes, while "xcdn.example.org" and
    // "cdn.example.org" itself do not.
    permissions.hosts = {u" API.Example.com "_s, u""_s, u"*.cdn.example.org"_s, u"*"_s,
                         u"*example.net"_s};
    const struct {
        const char* host;
        bool allowed;
    } cases[] = {
        {"api.example.com", true},   {"API.EXAMPLE.COM", true},     {"example.com", false},
        {"a.cdn.example.org", true}, {"a.b.cdn.example.org", true}, {"cdn.example.org", false},
        {"xcdn.example.org", false}, {"anything", false},           {"example.net", false},
        {"a.example.net", false},
    };
    for (const auto& [host, allowed] : cases) {
        EXPECT_EQ(permissions.allowsHost(QString::fromLatin1(host)), allowed) << host;
    }
    EXPECT_FALSE(PluginPermissions().allowsHost(u"api.example.com"_s)) << "no hosts, no host";
}

TEST(PluginManifestPaths, UnsafeRelativePaths) {
    // Segments count as climbing when they are exactly "..", with backslashes read as slashes.
    // "a/../b" is flagged although it would end inside the folder, while "..b" is an ordinary name
    // and " .." keeps its blank and so is not flagged. A letter before a colon marks a drive, so
    // "C:x" is flagged and "1:x" is not.
    const struct {
        const char* path;
        bool unsafe;
    } cases[] = {
        {"data.json", false}, {"./data.json", false}, {"a/./b", false},    {"a//b", false},
        {" ../x", false},     {"a/..b/c", false},     {"..", true},        {"../x", true},
        {"a/../b", true},     {"a\\..\\b", true},     {"a/..", true},      {"/etc/x", true},
        {"\\x", true},        {"C:x", true},          {"z:\\tools", true}, {"1:x", false},
    };
    for (const auto& [path, unsafe] : cases) {
        EXPECT_EQ(PluginManifest::isUnsafeRelativePath(QString::fromLatin1(path)), unsafe) << path;
    }
}

}  // namespace
}  // namespace varnek
