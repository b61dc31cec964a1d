#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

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

}  // namespace varnek::zip_entries
