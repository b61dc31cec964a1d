/*
 * Builds ZIP archives in memory, along with the raw deflate data and manifest text that go into
 * them. One path hands entries to libzip and reads the finished archive back from a buffer; the
 * other writes the records itself and copies the caller's checksum, sizes and flags without
 * checking them. An entry for the second path can be filled in truthfully by a helper and then
 * altered field by field. Failures checked here are thrown as std::runtime_error, which ends the
 * test that asked for the archive.
 */
#include "support/plugins/package_archives.h"

#include <QtEndian>

#include <stdexcept>

#include <zip.h>
#include <zlib.h>

namespace varnek::testing {

namespace {

void fail(const char* what) {
    throw std::runtime_error(what);
}

// ZIP stores its numbers with the low byte first, so the value is converted before its bytes are
// copied: 0x0800 becomes 00 08 on any host.
void append16(QByteArray& out, quint16 value) {
    const quint16 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&le), 2);
}

void append32(QByteArray& out, quint32 value) {
    const quint32 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&le), 4);
}

// What the local header and the directory record both say of an entry, from the version needed
// (2.0) to the name's length: UTF-8 flag, method, time and date, CRC, sizes.
void appendDescription(QByteArray& out, const RawEntry& entry) {
    // These eight fields take 24 bytes, and their order is fixed by the format.
    append16(out, 20);
    append16(out, entry.utf8Name ? 0x0800 : 0);
    append16(out, entry.deflated ? 8 : 0);
    append32(out, 0);
    append32(out, entry.crc);
    // The stored size is that of the data really written, while the inflated size on the next line
    // is whatever the entry claims.
    append32(out, quint32(entry.data.size()));
    append32(out, entry.declaredSize);
    append16(out, quint16(entry.name.size()));
}

}  // namespace

QByteArray zipOf(const QList<ZipEntry>& entries, const QByteArray& comment) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    // The archive takes over one reference to the buffer and drops it in zip_close. This second
    // reference keeps the written bytes readable afterwards and is released by the last
    // zip_source_free.
    zip_source_keep(buffer);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        fail("libzip cannot open a new archive");
    }
    for (const ZipEntry& entry : entries) {
        const QByteArray name = entry.name.toUtf8();
        zip_int64_t index = -1;
        if (entry.name.endsWith(u'/')) {
            index = zip_dir_add(archive, name.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            // The final 0 leaves ownership of the bytes with the caller. libzip reads them only
            // when the archive is closed, so entries must stay alive until then.
            zip_source_t* source = zip_source_buffer(archive, entry.bytes.constData(),
                                                     zip_uint64_t(entry.bytes.size()), 0);
            index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
            if (index >= 0) {
                zip_set_file_compression(archive, zip_uint64_t(index),
                                         entry.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 1);
            }
        }
        if (index < 0) {
            fail("libzip cannot add an entry");
        }
        if (entry.unixMode) {
            // The Unix mode belongs in the upper 16 bits of the external attributes: 0120777 is
            // 0xA1FF and becomes 0xA1FF0000.
            zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             *entry.unixMode << 16);
        }
    }
    if (!comment.isEmpty()) {
        zip_set_archive_comment(archive, comment.constData(), zip_uint16_t(comment.size()));
    }
    // Compression and writing happen here, so the buffer's size can be asked for only after this
    // call.
    if (zip_close(archive) != 0) {
        fail("libzip cannot write the archive");
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    zip_source_stat(buffer, &stat);
    QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
    zip_source_open(buffer);
    zip_source_read(buffer, bytes.data(), stat.size);
    zip_source_close(buffer);
    zip_source_free(buffer);
    return bytes;
}

QByteArray rawZipOf(const QList<RawEntry>& entries) {
    QByteArray out;
    QByteArray directory;
    for (const RawEntry& entry : entries) {
        // Taken before the header is written, since the directory must point at its first byte. A
        // local header is 30 bytes plus name and data: after a first entry with a 5-byte name and
        // 10 bytes of data, the second starts at 45.
        const auto offset = quint32(out.size());
        // Local header: signature, description, no extra field.
        append32(out, 0x04034b50);
        appendDescription(out, entry);
        append16(out, 0);
        out.append(entry.name);
        out.append(entry.data);
        // Its central directory record, made on Unix: no extra field, no comment, first disk,
        // no internal attributes, then the mode and where the local header is.
        append32(directory, 0x02014b50);
        append16(directory, (3 << 8) | 20);
        appendDescription(directory, entry);
        for (int field = 0; field < 4; ++field) {
            append16(directory, 0);
        }
        append32(directory, entry.unixMode << 16);
        append32(directory, offset);
        directory.append(entry.name);
    }
    // The directory follows the last entry's data, and its start has to be noted before it is
    // appended.
    const auto directoryAt = quint32(out.size());
    out.append(directory);
    // The end record: two disk numbers, the entry count for this disk and in total, the
    // directory's size and position, and an empty comment.
    append32(out, 0x06054b50);
    append16(out, 0);
    append16(out, 0);
    append16(out, quint16(entries.size()));
    append16(out, quint16(entries.size()));
    append32(out, quint32(directory.size()));
    append32(out, directoryAt);
    append16(out, 0);
    return out;
}

RawEntry storedEntry(const QByteArray& name, const QByteArray& bytes) {
    RawEntry entry;
    entry.name = name;
    entry.data = bytes;
    entry.crc =
        quint32(crc32(0, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size())));
    entry.declaredSize = quint32(bytes.size());
    return entry;
}

namespace {

// Deflates the input into out with the flush given, from a stream set up by the caller.
void deflateInto(z_stream& stream, const QByteArray& input, int flush, QByteArray& out) {
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData()));
    stream.avail_in = uInt(input.size());
    char chunk[64 * 1024];
    // A completely filled chunk may mean that zlib still holds output, so deflate is called again
    // with the same flush until it leaves room.
    do {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        deflate(&stream, flush);
        out.append(chunk, qsizetype(sizeof chunk - stream.avail_out));
    } while (stream.avail_out == 0);
}

}  // namespace

QByteArray deflated(const QByteArray& bytes) {
    z_stream stream{};
    // Negative window bits ask for raw deflate without zlib's header and checksum, which is the
    // form a ZIP entry holds.
    if (deflateInit2(&stream, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
        fail("zlib cannot deflate");
    }
    QByteArray out;
    deflateInto(stream, bytes, Z_FINISH, out);
    deflateEnd(&stream);
    return out;
}

QByteArray deflatedZeros(qint64 mebibytes) {
    z_stream stream{};
    if (deflateInit2(&stream, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
        fail("zlib cannot deflate");
    }
    // A full flush ends the block on a byte boundary and forgets what came before: the block
    // decodes the same wherever it stands.
    QByteArray block;
    deflateInto(stream, QByteArray(1024 * 1024, '\0'), Z_FULL_FLUSH, block);
    deflateEnd(&stream);
    QByteArray out;
    out.reserve(block.size() * mebibytes + 2);
    for (qint64 i = 0; i < mebibytes; ++i) {
        out.append(block);
    }
    // The repeated blocks are not marked as last, so without these two bytes an inflater would
    // wait for more input. For zero mebibytes they are the whole stream.
    out.append("\x03\x00", 2);  // an empty final block
    return out;
}

QByteArray manifestText(const QString& id, const QString& name) {
    return QStringLiteral(R"({"schema": 1, "id": "%1", "name": "%2", "version": "1.0.0",)"
                          R"( "transport": {"type": "file", "file": "data.json"}})")
        .arg(id, name)
        .toUtf8();
}

}  // namespace varnek::testing
