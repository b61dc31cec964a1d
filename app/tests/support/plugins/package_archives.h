#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

// Archives for the package tests: honest ones written by libzip, and hostile ones written byte
// by byte, since libzip writes no lie.
namespace varnek::testing {

inline constexpr qint64 kMiB = 1024 * 1024;

// One entry of an archive written by libzip. A name ending in "/" is a folder.
struct ZipEntry {
    QString name{};
    QByteArray bytes{};
    std::optional<quint32> unixMode{};  // with its type bits, e.g. 0120777 for a link
    bool stored = false;                // not deflated
};
QByteArray zipOf(const QList<ZipEntry>& entries, const QByteArray& comment = {});

// One entry of a hand-made archive: the name's raw bytes, the data as it is stored, and what
// the archive claims about it.
struct RawEntry {
    QByteArray name{};
    QByteArray data{};  // stored bytes: deflated when deflated is set
    bool deflated = false;
    quint32 crc = 0;
    quint32 declaredSize = 0;  // the inflated size the headers claim
    quint32 unixMode = 0100644;
    bool utf8Name = true;  // the flag that says the name is UTF-8
};
QByteArray rawZipOf(const QList<RawEntry>& entries);
// An honest stored entry.
RawEntry storedEntry(const QByteArray& name, const QByteArray& bytes);

// Raw deflate (no zlib header) of the bytes.
QByteArray deflated(const QByteArray& bytes);
// A raw deflate stream of `mebibytes` MiB of zeros, each MiB one independent block, so that
// gigabytes cost a few megabytes to make.
QByteArray deflatedZeros(qint64 mebibytes);

// A plugin.json of the id and name given, valid otherwise.
QByteArray manifestText(const QString& id, const QString& name = QStringLiteral("Sample"));

}  // namespace varnek::testing
