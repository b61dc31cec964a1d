/*
 * Reads ZIP archives held in memory through libzip, either all entries or just the first under a
 * caller's size cap. Both ways open the archive over the caller's bytes without copying them,
 * query an entry's name and size, then inflate it. Handles are owned by unique_ptr, so a throw at
 * any step still closes them, and libzip errors become FormatError.
 */
#include "services/drills/zip_entries.h"

#include <zip.h>

#include <memory>
#include <string>

#include "io/format_error.h"

namespace varnek::zip_entries {

namespace {

// Far above any telegram; refuses an entry that claims more than memory can hold.
constexpr zip_uint64_t kMaxEntryBytes = 256 * 1024 * 1024;

// Discarding closes the archive without writing anything back, and releases the source it was
// opened from.
struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// The error belongs to a handle that is still open. Its text is copied into the exception before
// unwinding closes that handle.
[[noreturn]] void failWith(const std::string& what, zip_error_t* error) {
    throw FormatError("ZIP archive: " + what + ": " + zip_error_strerror(error));
}

// For an error of our own, which must be released after its text is taken.
[[noreturn]] void failWithOwn(const std::string& what, zip_error_t* error) {
    const std::string reason = zip_error_strerror(error);
    zip_error_fini(error);
    throw FormatError("ZIP archive: " + what + ": " + reason);
}

std::unique_ptr<zip_t, ArchiveCloser> openArchive(QByteArrayView archive) {
    zip_error_t error;
    zip_error_init(&error);
    // The source only reads the caller's bytes; they outlive the archive.
    zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
    if (source == nullptr) {
        failWithOwn("cannot read", &error);
    }
    // A successful open takes over the source. After a failed one it still belongs to this
    // function, hence the explicit free below.
    std::unique_ptr<zip_t, ArchiveCloser> zip(zip_open_from_source(source, ZIP_RDONLY, &error));
    if (!zip) {
        zip_source_free(source);
        failWithOwn("cannot open", &error);
    }
    zip_error_fini(&error);
    return zip;
}

zip_stat_t statOf(zip_t* zip, zip_uint64_t index) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    // libzip marks which fields it filled in, so name and size count only with their flags set.
    // The name points into the archive's memory and is valid only while the archive is open.
    if (zip_stat_index(zip, index, 0, &stat) != 0 ||
        (stat.valid & (ZIP_STAT_NAME | ZIP_STAT_SIZE)) != (ZIP_STAT_NAME | ZIP_STAT_SIZE)) {
        failWith("entry " + std::to_string(index), zip_get_error(zip));
    }
    return stat;
}

}  // namespace

QList<Entry> readAll(QByteArrayView archive) {
    const std::unique_ptr<zip_t, ArchiveCloser> zip = openArchive(archive);
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    QList<Entry> entries;
    entries.reserve(count);
    for (zip_uint64_t index = 0; index < static_cast<zip_uint64_t>(count); ++index) {
        const zip_stat_t stat = statOf(zip.get(), index);
        Entry entry;
        entry.name = QString::fromUtf8(stat.name);
        entry.directory = entry.name.endsWith(u'/');
        // Directories and zero-length entries are listed with empty data and never opened.
        if (!entry.directory && stat.size > 0) {
            if (stat.size > kMaxEntryBytes) {
                throw FormatError("ZIP archive: entry " + std::string(stat.name) + " is too large");
            }
            std::unique_ptr<zip_file_t, EntryCloser> file(zip_fopen_index(zip.get(), index, 0));
            if (!file) {
                failWith(std::string("entry ") + stat.name, zip_get_error(zip.get()));
            }
            entry.data.resize(static_cast<qsizetype>(stat.size));
            // The buffer was sized from the recorded length, so a shorter read means the entry is
            // incomplete and the whole call fails.
            const zip_int64_t read = zip_fread(file.get(), entry.data.data(), stat.size);
            if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size) {
                failWith(std::string("entry ") + stat.name, zip_file_get_error(file.get()));
            }
        }
        entries.append(std::move(entry));
    }
    return entries;
}

std::optional<QByteArray> readFirst(QByteArrayView archive, qsizetype maxBytes) {
    const std::unique_ptr<zip_t, ArchiveCloser> zip = openArchive(archive);
    if (zip_get_num_entries(zip.get(), 0) < 1) {
        return std::nullopt;
    }
    const zip_stat_t stat = statOf(zip.get(), 0);
    const std::string name = stat.name;
    const auto tooLarge = [&name] {
        return FormatError("ZIP archive: entry " + name + " is too large");
    };
    // A cheap early refusal for an honest size; the loop below enforces the cap on what really
    // comes out.
    if (stat.size > static_cast<zip_uint64_t>(maxBytes)) {
        throw tooLarge();
    }
    std::unique_ptr<zip_file_t, EntryCloser> file(zip_fopen_index(zip.get(), 0, 0));
    if (!file) {
        failWith("entry " + name, zip_get_error(zip.get()));
    }
    // Read in blocks up to one byte past the cap: the claimed size is the sender's word.
    constexpr qsizetype kBlock = 64 * 1024;
    QByteArray data;
    while (true) {
        const qsizetype at = data.size();
        // Grow by a block, then trim to what arrived, so data.size() is the true count at the
        // check. With a cap of 100000, an entry that claims 10 bytes but inflates to 131072 passes
        // after 65536 and is refused after the second block. The overshoot is never more than one
        // block.
        data.resize(at + kBlock);
        const zip_int64_t read = zip_fread(file.get(), data.data() + at, kBlock);
        if (read < 0) {
            failWith("entry " + name, zip_file_get_error(file.get()));
        }
        data.resize(at + static_cast<qsizetype>(read));
        if (data.size() > maxBytes) {
            throw tooLarge();
        }
        // A read of 0 marks the end of the entry; a short read does not, and the loop goes on.
        if (read == 0) {
            return data;
        }
    }
}

}  // namespace varnek::zip_entries
