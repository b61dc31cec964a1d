#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace varnek {

// What the settings automation keeps for one user between runs.
struct CloudAutomationRecord {
    bool sync = false;
    bool backup = false;
    std::optional<QString> deferredKey;   // the postponed difference
    std::optional<QString> backupDigest;  // the settings of the last automatic backup
    qint64 backupAt = 0;                  // epoch ms of that backup; 0 for none

    friend bool operator==(const CloudAutomationRecord&, const CloudAutomationRecord&) = default;
};

// The per-user state file "cloud-automation-<user in lower case>.json": one
// compact JSON object with the keys sync, backup, deferredKey, backupDigest
// and backupAt in that order.
namespace cloud_automation_file {

// The user's file in folder; none when the name is not made of letters,
// digits and underscores only, so that no name can reach another path.
std::optional<QString> pathFor(const QString& folder, const QString& user);

QByteArray encode(const CloudAutomationRecord& record);

// Reads leniently: text that is not a JSON object gives the defaults;
// deferredKey, backupDigest and backupAt are taken in this order (null gives
// none, or 0), and the first of them with a value of another type ends the
// reading, keeping what was read before and both switches off; a switch is on
// only when it is exactly true.
CloudAutomationRecord decode(const QByteArray& content);

// The file's record; the defaults when it is missing or cannot be read.
CloudAutomationRecord read(const QString& path);

// Replaces the whole file in one step (a temporary file, flushed, then
// renamed over it): a reader sees the old record or the new one, never a mix.
// Answers nothing on success, else why the old file stayed.
std::optional<QString> write(const QString& path, const CloudAutomationRecord& record);

}  // namespace cloud_automation_file

}  // namespace varnek
