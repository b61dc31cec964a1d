#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace varnek::zip_entries {

// One entry of a ZIP archive, read whole.
struct Entry {
    QString name;  // as stored, "/"-separated
    bool directory = false;
    QByteArray data;
};

// Every entry of the archive, in archive order, with its data inflated. Fails
// with FormatError naming libzip's reason when the bytes are no readable ZIP or
// an entry does not inflate.
QList<Entry> readAll(QByteArrayView archive);

// The data of the archive's first entry, none when the archive has no entry; the
// later entries are not inflated. Fails with FormatError as readAll does, and when
// the entry inflates past maxBytes, whatever size it claims.
std::optional<QByteArray> readFirst(QByteArrayView archive, qsizetype maxBytes);

}  // namespace varnek::zip_entries
