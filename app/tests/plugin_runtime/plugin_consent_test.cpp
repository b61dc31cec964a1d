/*
 * Checks which plugins need the user's consent, which changes void it and how the record is kept
 * on disk. Manifests are parsed from JSON text, and a grant made for one is tested against another
 * of the same id. Granting, revoking and filtering return new data and leave the original as it
 * was, so one grant can serve several checks. Only the last test touches files.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <filesystem>

#include "plugins/runtime/plugin_consent.h"
#include "plugins/runtime/plugin_consent_file.h"
#include "support/qt_printers.h"
#include "support/task_wait.h"

namespace varnek {
namespace {

// The id is fixed, so a grant that fails to match does so because of the content and not because
// it belongs to another plugin. A manifest that breaks the checks fails the test but is still
// returned.
PluginManifest manifestOf(const char* permissions, const char* transport,
                          const char* version = "1.0.0") {
    const QByteArray text = QStringLiteral(R"({"schema": 1, "id": "runner", "name": "Runner",)"
                                           R"( "version": "%1", "permissions": %2,)"
                                           R"( "transport": %3})")
                                .arg(QString::fromLatin1(version), QString::fromLatin1(permissions),
                                     QString::fromLatin1(transport))
                                .toUtf8();
    auto [manifest, validation] = PluginManifest::parse(text);
    EXPECT_TRUE(validation.isValid()) << validation.errors.join(u'\n').toStdString();
    return manifest;
}

constexpr const char* kProcess = R"({"type": "process", "command": "./run", "args": ["--fast"]})";
constexpr const char* kFile = R"({"type": "file", "file": "data.json"})";

TEST(PluginConsent, IsAskedOnlyForProgramsAndAlerts) {
    const struct {
        const char* permissions;
        const char* transport;
        bool needed;
    } cases[] = {
        {"{}", kFile, false},
        {R"({"overlay": true, "sound": true, "hosts": ["a.example"]})", kFile, false},
        {R"({"alerts": true})", kFile, true},
        {R"({"process": true})", kFile, true},
        {R"({"process": true})", kProcess, true},
    };
    const PluginConsentData none;
    for (const auto& c : cases) {
        const PluginManifest manifest = manifestOf(c.permissions, c.transport);
        SCOPED_TRACE(c.permissions + std::string(" ") + c.transport);
        EXPECT_EQ(PluginConsentData::isNeeded(manifest), c.needed);
        EXPECT_EQ(none.allows(manifest), !c.needed);
        // Granting must also work for a manifest that needs no consent, and leave it allowed.
        EXPECT_TRUE(none.granting(manifest).allows(manifest));
    }
    // The transport runs the program whatever the package claims about itself.
    PluginManifest denying = manifestOf(R"({"process": true})", kProcess);
    // Clearing the flag after parsing leaves the process transport as the only reason to ask.
    denying.permissions.process = false;
    EXPECT_TRUE(PluginConsentData::isNeeded(denying));
}

TEST(PluginConsent, IsVoidedByANewCommandArgumentsOrPermissions) {
    const PluginManifest agreed = manifestOf(R"({"process": true})", kProcess);
    const PluginConsentData consent = PluginConsentData{}.granting(agreed);
    EXPECT_EQ(consent.fingerprints.valueAt(QStringLiteral("runner"))->size(), 64);

    // A new version of the same program keeps the agreement.
    EXPECT_TRUE(consent.allows(manifestOf(R"({"process": true})", kProcess, "2.0.0")));
    // Each row differs from the agreed manifest in one point: the command, an argument, the alerts
    // permission or a host. Hosts need no consent on their own, yet they are part of what was
    // agreed to.
    const struct {
        const char* permissions;
        const char* transport;
    } changed[] = {
        {R"({"process": true})",
         R"({"type": "process", "command": "./other", "args": ["--fast"]})"},
        {R"({"process": true})", R"({"type": "process", "command": "./run", "args": ["--all"]})"},
        {R"({"process": true, "alerts": true})", kProcess},
        {R"({"process": true, "hosts": ["*.example"]})", kProcess},
    };
    for (const auto& c : changed) {
        SCOPED_TRACE(c.permissions + std::string(" ") + c.transport);
        EXPECT_FALSE(consent.allows(manifestOf(c.permissions, c.transport)));
    }
    EXPECT_FALSE(consent.revoking(QStringLiteral("runner")).allows(agreed));
    EXPECT_TRUE(consent.keepingOnly({QStringLiteral("runner")}).allows(agreed));
    // Ids that are not on the list lose their grant, so the caller has to pass every plugin whose
    // consent should last.
    EXPECT_FALSE(consent.keepingOnly({QStringLiteral("other")}).allows(agreed));
}

TEST(PluginConsent, ReadsBackWhatItWritesAndNothingElse) {
    const PluginManifest agreed = manifestOf(R"({"alerts": true})", kFile);
    const PluginConsentData consent = PluginConsentData{}.granting(agreed);
    EXPECT_EQ(PluginConsentData::decode(consent.encode()), consent);
    // Pins the layout of the file as well: the version comes first, with two spaces of indent.
    EXPECT_TRUE(
        consent.encode().startsWith("{\n  \"version\": 1,\n  \"consents\": {\n    \"runner\""));

    // Broken text, a wrong top-level type, a wrong value type and a fingerprint that does not
    // match must all read as no consent, without an exception that would end the test.
    for (const char* text : {"", "not json", "[1]", R"({"consents": {"runner": true}})",
                             R"({"consents": {"runner": "abc"}})"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(PluginConsentData::decode(QByteArray(text)).allows(agreed));
    }
}

TEST(PluginConsent, FileIsTheOwnersAloneAndNeverWrittenThroughALink) {
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("plugins"));
    const QString path = plugin_consent_file::pathIn(root);
    // The plugins folder does not exist yet either, and reading must cope with that too.
    EXPECT_EQ(testing::settle(plugin_consent_file::read(path)), PluginConsentData{})
        << "no file agrees to nothing";

    // A link planted where the record goes is replaced, and what it pointed to stays.
    const QString outside = dir.filePath(QStringLiteral("outside.json"));
    QFile target(outside);
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.write("theirs");
    target.close();
    // The link needs an existing folder to stand in, and nothing has created it so far.
    ASSERT_TRUE(QDir().mkpath(root));
    ASSERT_TRUE(QFile::link(outside, path));

    const PluginConsentData consent =
        PluginConsentData{}.granting(manifestOf(R"({"alerts": true})", kFile));
    EXPECT_EQ(testing::settle(plugin_consent_file::write(path, consent)), std::nullopt);
    // Comes before the permission check because status() follows links and would otherwise
    // describe the file outside.
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    // Octal 0600 lets the owner read and write and gives group and others nothing. The comparison
    // is exact, so any further bit fails.
    EXPECT_EQ(std::filesystem::status(QFile::encodeName(path).toStdString()).permissions(),
              std::filesystem::perms(0600));
    EXPECT_EQ(testing::settle(plugin_consent_file::read(path)), consent);
    // Read through its own path, the outside file must still hold the bytes written before the
    // link was made.
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    EXPECT_EQ(target.readAll(), "theirs");
}

}  // namespace
}  // namespace varnek
