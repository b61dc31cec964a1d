/*
 * Feeds malformed and malicious zip archives to PluginPackage::fromBytes and checks two things for
 * each: the exact refusal message and how much memory the attempt took. The archives are built in
 * memory, mostly from raw entries whose declared size, mode or name can contradict their content.
 * Memory is measured through Linux's /proc files, by resetting the process's peak and comparing it
 * with the resident size before the work.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>

#include <zlib.h>

#include "plugins/package/plugin_package.h"
#include "support/plugins/package_archives.h"
#include "support/qt_printers.h"

namespace varnek {
namespace {

using testing::deflated;
using testing::deflatedZeros;
using testing::kMiB;
using testing::manifestText;
using testing::RawEntry;
using testing::rawZipOf;
using testing::storedEntry;
using testing::zipOf;

// A line of /proc/self/status in bytes.
qint64 statusBytes(const QByteArray& key) {
    // The kernel gives these lines in kB, so "VmRSS:  2048 kB" is cut after the colon, trimmed,
    // split at the space and returned as 2048 * 1024 = 2097152. A missing file or key gives -1.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key + ':')) {
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
        }
    }
    return -1;
}

// How far the process's peak resident memory rose above what it held before the work.
qint64 peakGrowthOf(const std::function<void()>& work) {
    // Writing 5 to clear_refs sets VmHWM back to the current resident size. Without that, a peak
    // left by earlier work, such as building the archives, would count against this call.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1) {
        ADD_FAILURE() << "cannot reset the peak resident memory";
    }
    // QFile buffers the write, so the reset reaches the kernel at the latest here. It has to come
    // before VmRSS is read and the work runs.
    clear.close();
    const qint64 before = statusBytes("VmRSS");
    work();
    return statusBytes("VmHWM") - before;
}

// The refusal of the package, with the memory its reading took.
struct MeasuredRefusal {
    // Stays empty when the package is accepted, which then fails the comparison with the expected
    // message.
    QString message;
    qint64 peakGrowth = 0;
};
MeasuredRefusal measuredRefusalOf(const QByteArray& bytes) {
    MeasuredRefusal refusal;
    refusal.peakGrowth = peakGrowthOf([&] {
        // The catch sits inside the measured work, so a refusal still reaches the second memory
        // reading. Exceptions of other types pass through and fail the test.
        try {
            PluginPackage::fromBytes(bytes);
        } catch (const PluginPackageException& error) {
            refusal.message = error.message();
        }
    });
    return refusal;
}

// An entry whose content expands about a thousandfold, under whatever size the caller lets it
// claim.
RawEntry bomb(quint32 declaredSize) {
    RawEntry entry;
    entry.name = "bomb.bin";
    entry.data = deflatedZeros(4 * 1024);  // 4 GiB of zeros in about 4 MB
    entry.deflated = true;
    entry.declaredSize = declaredSize;
    return entry;
}

TEST(HostilePackage, EachIsRefusedWithinBoundedMemory) {
    RawEntry lying;
    lying.name = "data.bin";
    const QByteArray nineMiB(9 * kMiB, 'z');
    lying.data = deflated(nineMiB);
    lying.deflated = true;
    // The checksum is that of the full 9 MiB, so the declared size is what contradicts the data.
    lying.crc = quint32(
        crc32(0, reinterpret_cast<const Bytef*>(nineMiB.constData()), uInt(nineMiB.size())));
    lying.declaredSize = 100;
    RawEntry shortOne = storedEntry("data.bin", "only this");
    shortOne.declaredSize = 200;
    shortOne.data = "only this";

    RawEntry link = storedEntry("evil", "/etc/passwd");
    // The top octal digits of a Unix mode give the file type: 0120000 is a symbolic link and
    // 0010000 a named pipe.
    link.unixMode = 0120777;
    RawEntry fifo = storedEntry("pipe", "");
    fifo.unixMode = 0010644;
    // The trailing slash marks a folder in a zip, but the mode says link; the mode must decide.
    RawEntry linkFolder = storedEntry("up/", "..");
    linkFolder.unixMode = 0120777;

    const RawEntry manifest = storedEntry("plugin.json", manifestText(QStringLiteral("sample")));
    struct Case {
        const char* what;
        QByteArray bytes;
        QString message;
    };
    // The size field has 32 bits, so the first bomb claims 0xFFFFFFF0, 16 bytes short of 4 GiB,
    // and is refused as too large. The second claims 1000 bytes, and only the mismatch with its
    // data gives it away. In the last case the backslash counts as a separator, so both entries
    // come to bin/run.
    const QList<Case> cases{
        {"4 GiB of zeros declared as such", rawZipOf({manifest, bomb(0xFFFFFFF0u)}),
         QStringLiteral("单文件过大：bomb.bin")},
        {"4 GiB of zeros declared as 1000 bytes", rawZipOf({manifest, bomb(1000)}),
         QStringLiteral("包内文件大小与声明不符：bomb.bin")},
        {"9 MiB declared as 100 bytes", rawZipOf({manifest, lying}),
         QStringLiteral("包内文件大小与声明不符：data.bin")},
        {"fewer bytes than declared", rawZipOf({manifest, shortOne}),
         QStringLiteral("包内文件大小与声明不符：data.bin")},
        {"a link to /etc/passwd", rawZipOf({manifest, link}),
         QStringLiteral("包内存在链接或特殊文件：evil")},
        {"a link written by libzip",
         zipOf({{QStringLiteral("plugin.json"), manifestText(QStringLiteral("sample"))},
                {QStringLiteral("evil"), "/etc/passwd", 0120777}}),
         QStringLiteral("包内存在链接或特殊文件：evil")},
        {"a named pipe", rawZipOf({manifest, fifo}),
         QStringLiteral("包内存在链接或特殊文件：pipe")},
        {"a link posing as a folder", rawZipOf({manifest, linkFolder}),
         QStringLiteral("包内存在链接或特殊文件：up/")},
        {"two manifests of different ids",
         rawZipOf({manifest, storedEntry("plugin.json", manifestText(QStringLiteral("other")))}),
         QStringLiteral("包内存在重复路径：plugin.json")},
        {"one path written two ways",
         rawZipOf({manifest, storedEntry("bin/run", "a"), storedEntry("bin\\run", "b")}),
         QStringLiteral("包内存在重复路径：bin/run")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MeasuredRefusal refusal = measuredRefusalOf(c.bytes);
        EXPECT_EQ(refusal.message, c.message);
        // Unpacking a bomb whole would need 4096 MiB, so this bound fails if the reader inflates
        // an entry before checking it.
        EXPECT_LT(refusal.peakGrowth, 64 * kMiB);
    }
}

}  // namespace
}  // namespace varnek
