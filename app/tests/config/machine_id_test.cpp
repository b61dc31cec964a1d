/*
 * Checks how machine_id finds an identifier: by parsing registry query text, by running a query
 * program and reading its output, and by going through a list of files. The tests write their own
 * scripts and id files into a temporary directory that goes away with its QTemporaryDir object. In
 * all three functions std::nullopt means that no identifier was found.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/machine_id.h"

namespace varnek {
namespace {

// ASSERT_TRUE leaves only this helper, not the calling test, and it needs a function that returns
// void.
void writeFile(const QString& path, const QByteArray& content, bool executable = false) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    // The scripts are started as programs, so they need the execute bit.
    if (executable) {
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }
}

// QString::arg puts the value in place of %1. The blank lines, the key line and the CRLF endings
// are text the parser has to get past.
const char kRegOutput[] =
    "\r\nHKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Cryptography\r\n"
    "    MachineGuid    REG_SZ    %1\r\n\r\n";

TEST(MachineId, ReadsTheGuidFromRegQueryOutput) {
    // The name and type match in any case and across tabs, but a REG_DWORD does not count. Braces
    // around nothing leave no identifier.
    const std::pair<QString, std::optional<QString>> cases[] = {
        {QString::fromLatin1(kRegOutput)
             .arg(QStringLiteral("6f1c2a3b-0000-4000-8000-1234567890ab")),
         QStringLiteral("6f1c2a3b-0000-4000-8000-1234567890ab")},
        // Braces do not change the identifier.
        {QString::fromLatin1(kRegOutput)
             .arg(QStringLiteral("{6f1c2a3b-0000-4000-8000-1234567890ab}")),
         QStringLiteral("6f1c2a3b-0000-4000-8000-1234567890ab")},
        {QStringLiteral("machineguid\treg_sz\tABC"), QStringLiteral("ABC")},
        {QString::fromLatin1(kRegOutput).arg(QStringLiteral("{}")), std::nullopt},
        {QStringLiteral("MachineGuid REG_DWORD 0x1"), std::nullopt},
        {QStringLiteral(
             "ERROR: The system was unable to find the specified registry key or value."),
         std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto& [output, guid] : cases) {
        SCOPED_TRACE(output.toStdString());
        EXPECT_EQ(machine_id::parseRegQueryOutput(output), guid);
    }
}

TEST(MachineId, RunsTheQueryAndTrustsOnlyASuccessfulOne) {
    QTemporaryDir dir;
    const QString succeeds = dir.filePath(QStringLiteral("reg-ok"));
    const QString fails = dir.filePath(QStringLiteral("reg-fails"));
    // The stand-ins check that they were asked the right question.
    writeFile(
        succeeds,
        "#!/bin/sh\n"
        "[ \"$1 $2 $3 $4\" = 'query HKLM\\SOFTWARE\\Microsoft\\Cryptography /v MachineGuid' ] "
        "|| exit 2\n"
        "printf '\\r\\nHKEY_LOCAL_MACHINE\\\\SOFTWARE\\r\\n    MachineGuid    REG_SZ    "
        "{ab-cd}\\r\\n'\n",
        true);
    // This script prints a usable line, so only its exit code of 1 can turn the answer into
    // nullopt.
    writeFile(fails, "#!/bin/sh\necho '    MachineGuid    REG_SZ    ab-cd'\nexit 1\n", true);

    EXPECT_EQ(QCoro::waitFor(machine_id::queryMachineGuid(succeeds)), QStringLiteral("ab-cd"));
    EXPECT_EQ(QCoro::waitFor(machine_id::queryMachineGuid(fails)), std::nullopt);
    EXPECT_EQ(QCoro::waitFor(machine_id::queryMachineGuid(dir.filePath(QStringLiteral("missing")))),
              std::nullopt);
}

TEST(MachineId, TakesTheFirstIdFileThatHoldsOne) {
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty"));
    const QString second = dir.filePath(QStringLiteral("second"));
    // Blank content holds no identifier, so the search has to go on to the next file.
    writeFile(empty, " \n");
    writeFile(second, "0123456789abcdef0123456789abcdef\n");

    EXPECT_EQ(machine_id::readFirstIdFile({dir.filePath(QStringLiteral("missing")), empty, second}),
              QStringLiteral("0123456789abcdef0123456789abcdef"));
    EXPECT_EQ(machine_id::readFirstIdFile({empty}), std::nullopt);
}

}  // namespace
}  // namespace varnek
