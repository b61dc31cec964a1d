#include "plugins/package/package_archive.h"

#include <QHash>
#include <QUtf8StringView>

#include <zip.h>

#include <memory>
#include <stdexcept>

namespace varnek::package_archive {

namespace {

// The type bits of a Unix mode, as ZIP tools keep it in the high half of the external
// attributes.
constexpr zip_uint32_t kTypeMask = 0170000;
constexpr zip_uint32_t kRegularFile = 0100000;
constexpr zip_uint32_t kDirectory = 0040000;
constexpr zip_uint32_t kPackedMode = kRegularFile | 0644;

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

[[noreturn]] void refuse(const QString& message) {
    throw PluginPackageException(message);
}

[[noreturn]] void refuseUnreadable(const QString& reason) {
    refuse(QStringLiteral("不是有效的 .vke / ZIP 包：") + reason);
}

QString reasonOf(zip_error_t* error) {
    return QString::fromUtf8(zip_error_strerror(error));
}

// Writing fails only for want of memory: there is no file and no outside input.
[[noreturn]] void failWriting(zip_error_t* error) {
    throw std::runtime_error("ZIP archive: " + reasonOf(error).toStdString());
}

Archive open(QByteArrayView bytes) {
    zip_error_t error;
    zip_error_init(&error);
    // The source only reads the caller's bytes, which outlive the archive.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    Archive archive(source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr);
    if (!archive) {
        if (source) {
            zip_source_free(source);
        }
        const QString reason = reasonOf(&error);
        zip_error_fini(&error);
        refuseUnreadable(reason);
    }
    zip_error_fini(&error);
    return archive;
}

// One entry as the archive's directory describes it.
struct Declared {
    zip_uint64_t index = 0;
    QString path{};
    zip_uint64_t size = 0;
};

// The entry's name as stored: raw bytes, which must be UTF-8 (a name in another code page would
// read as some other path on another machine).
QString storedName(zip_t* archive, zip_uint64_t index) {
    const char* raw = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
    if (raw == nullptr) {
        refuseUnreadable(reasonOf(zip_get_error(archive)));
    }
    const QUtf8StringView name(raw);
    if (!name.isValidUtf8()) {
        refuse(QStringLiteral("包内存在非法路径：") + name.toString());
    }
    return name.toString();
}

// The Unix file type of the entry, 0 when the archive names none (made on another system).
zip_uint32_t unixType(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) {
        refuseUnreadable(reasonOf(zip_get_error(archive)));
    }
    return system == ZIP_OPSYS_UNIX ? (attributes >> 16) & kTypeMask : 0;
}

QList<Declared> declaredFiles(zip_t* archive, zip_uint64_t count) {
    QList<Declared> files;
    QHash<QString, bool> seen;
    zip_uint64_t total = 0;
    for (zip_uint64_t index = 0; index < count; ++index) {
        const QString name = storedName(archive, index);
        const zip_uint32_t type = unixType(archive, index);
        if (name.endsWith(u'/')) {
            // A folder is never written, so neither its name nor its size matters; a link or a
            // device posing as one is still refused.
            if (type != 0 && type != kDirectory && type != kRegularFile) {
                refuse(QStringLiteral("包内存在链接或特殊文件：") + name);
            }
            continue;
        }
        const std::optional<QString> path = PluginPackage::normalizeEntryName(name);
        if (!path) {
            refuse(QStringLiteral("包内存在非法路径：") + name);
        }
        if (type != 0 && type != kRegularFile) {
            refuse(QStringLiteral("包内存在链接或特殊文件：") + name);
        }
        // Two readers of the same archive could take different copies of a path.
        if (seen.contains(*path)) {
            refuse(QStringLiteral("包内存在重复路径：") + *path);
        }
        seen.insert(*path, true);
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
            refuseUnreadable(reasonOf(zip_get_error(archive)));
        }
        if (stat.size > zip_uint64_t(PluginPackage::kMaxFileBytes)) {
            refuse(QStringLiteral("单文件过大：") + *path);
        }
        total += stat.size;
        if (total > zip_uint64_t(PluginPackage::kMaxTotalBytes)) {
            refuse(QStringLiteral("解压后总体积超过上限（防 zip 炸弹）"));
        }
        files.append({index, *path, stat.size});
    }
    return files;
}

// The entry's bytes, read up to one byte past its declared size: one byte more or less than
// declared is a lie, told without inflating the rest.
QByteArray inflate(zip_t* archive, const Declared& entry) {
    const auto mismatch = [&entry] {
        refuse(QStringLiteral("包内文件大小与声明不符：") + entry.path);
    };
    std::unique_ptr<zip_file_t, EntryCloser> file(zip_fopen_index(archive, entry.index, 0));
    if (!file) {
        refuseUnreadable(reasonOf(zip_get_error(archive)));
    }
    QByteArray bytes(qsizetype(entry.size) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const zip_int64_t read =
            zip_fread(file.get(), bytes.data() + filled, zip_uint64_t(bytes.size() - filled));
        if (read < 0) {
            // libzip checks the inflated size against the declaration itself at the end.
            if (zip_error_code_zip(zip_file_get_error(file.get())) == ZIP_ER_INCONS) {
                mismatch();
            }
            refuseUnreadable(reasonOf(zip_file_get_error(file.get())));
        }
        if (read == 0) {
            break;
        }
        filled += qsizetype(read);
    }
    if (filled != qsizetype(entry.size)) {
        mismatch();
    }
    bytes.truncate(filled);
    return bytes;
}

}  // namespace

QList<PluginPackageFile> readFiles(QByteArrayView bytes) {
    const Archive archive = open(bytes);
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count < 0) {
        refuseUnreadable(reasonOf(zip_get_error(archive.get())));
    }
    if (count > PluginPackage::kMaxEntries) {
        refuse(QStringLiteral("包内文件数超过 512"));
    }
    QList<PluginPackageFile> files;
    for (const Declared& entry : declaredFiles(archive.get(), zip_uint64_t(count))) {
        files.append({entry.path, inflate(archive.get(), entry)});
    }
    return files;
}

QByteArray write(const QList<PluginPackageFile>& files, qint64 modifiedAtMs) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (buffer == nullptr) {
        failWriting(&error);
    }
    // Kept past zip_close, which writes the archive into it.
    zip_source_keep(buffer);
    const std::unique_ptr<zip_source_t, decltype(&zip_source_free)> output(buffer,
                                                                           &zip_source_free);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        zip_source_free(buffer);
        failWriting(&error);
    }
    zip_error_fini(&error);
    const time_t modifiedAt = time_t(modifiedAtMs / 1000);
    for (const PluginPackageFile& file : files) {
        // libzip reads the bytes at zip_close; the caller's list holds them until then.
        zip_source_t* source =
            zip_source_buffer(archive, file.bytes.constData(), zip_uint64_t(file.bytes.size()), 0);
        const zip_int64_t index =
            source ? zip_file_add(archive, file.path.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8)
                   : -1;
        if (index < 0) {
            if (source) {
                zip_source_free(source);
            }
            Archive discarded(archive);
            failWriting(zip_get_error(archive));
        }
        const auto at = zip_uint64_t(index);
        if (zip_set_file_compression(archive, at, ZIP_CM_DEFLATE, 0) != 0 ||
            zip_file_set_external_attributes(archive, at, 0, ZIP_OPSYS_UNIX, kPackedMode << 16) !=
                0 ||
            zip_file_set_mtime(archive, at, modifiedAt, 0) != 0) {
            Archive discarded(archive);
            failWriting(zip_get_error(archive));
        }
    }
    if (zip_close(archive) != 0) {
        Archive discarded(archive);
        failWriting(zip_get_error(archive));
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_stat(buffer, &stat) != 0 || zip_source_open(buffer) != 0) {
        failWriting(zip_source_error(buffer));
    }
    QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
    const zip_int64_t read = zip_source_read(buffer, bytes.data(), stat.size);
    zip_source_close(buffer);
    if (read != zip_int64_t(stat.size)) {
        failWriting(zip_source_error(buffer));
    }
    return bytes;
}

}  // namespace varnek::package_archive
