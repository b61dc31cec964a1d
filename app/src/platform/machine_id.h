#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include <qcoro/qcorotask.h>

namespace varnek::machine_id {

// The machine's own identifier, or nothing when it cannot be read: the
// registry's cryptography MachineGuid on Windows, the systemd/D-Bus machine id on
// Linux, nothing elsewhere.
QCoro::Task<std::optional<QString>> read();

// Runs `<regProgram> query HKLM\SOFTWARE\Microsoft\Cryptography /v MachineGuid`
// and reads the GUID from its output; nothing when the program cannot run,
// exits with an error or prints no GUID.
QCoro::Task<std::optional<QString>> queryMachineGuid(QString regProgram);

// The GUID in the output of that query, without braces.
std::optional<QString> parseRegQueryOutput(const QString& output);

// The first non-empty identifier found in the files, trimmed.
std::optional<QString> readFirstIdFile(const QStringList& paths);

}  // namespace varnek::machine_id
