// Opening a .vke package: PluginPackage::fromBytes reads the archive's directory, checks it and
// inflates every entry through its bounded read. Runs on a worker when the user installs a
// package or discovery meets one.
// The largest packages allowed, 512 entries each: 32 MiB unpacked from 511 files of data that
// deflates about as well as plugin data does; and a package of nearly 32 MiB itself, of data that
// does not deflate. Target: 250 ms each.

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QList>
#include <QRandomGenerator>

#include "plugins/package/package_archive.h"
#include "plugins/package/plugin_package.h"

namespace {

using varnek::PluginPackage;
using varnek::PluginPackageFile;

// Words drawn at random from a small vocabulary: JSON and scripts deflate about this well.
QByteArray textLike(QRandomGenerator& random, qsizetype size) {
    static const QList<QByteArray> kWords{"\"lat\":",   "37.51,",      "\"magnitude\":",
                                          "{\"id\":\"", "ev-",         "\"shindo\":\"5+\"},",
                                          "def ",       "return ",     "\n",
                                          "    ",       "import json", "0123",
                                          "45.6",       "能登"};
    QByteArray text;
    text.reserve(size + 32);
    while (text.size() < size) {
        text.append(kWords[random.bounded(qsizetype(kWords.size()))]);
        text.append(QByteArray::number(random.bounded(100000)));
    }
    text.truncate(size);
    return text;
}

QByteArray noise(QRandomGenerator& random, qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes) {
        byte = char(random.bounded(256));
    }
    return bytes;
}

// The manifest and 511 files of the size given, made by make.
template <typename Make>
QByteArray largestPackage(qsizetype fileSize, Make make) {
    QRandomGenerator random(116);
    QList<PluginPackageFile> files{
        {QStringLiteral("plugin.json"),
         R"({"schema": 1, "id": "bench", "name": "Bench", "version": "1.0.0",)"
         R"( "transport": {"type": "file", "file": "data/f0.json"}})"}};
    for (int i = 0; i < 511; ++i) {
        files.append({QStringLiteral("data/f%1.json").arg(i), make(random, fileSize)});
    }
    return varnek::package_archive::write(files, 0);
}

void open(benchmark::State& state, const QByteArray& bytes, qsizetype fileSize) {
    if (bytes.size() > PluginPackage::kMaxPackageBytes) {
        state.SkipWithError("the package is over the size limit");
        return;
    }
    for (auto _ : state) {
        const PluginPackage package = PluginPackage::fromBytes(bytes);
        benchmark::DoNotOptimize(package.files.size());
    }
    state.counters["package_MiB"] = double(bytes.size()) / (1024 * 1024);
    state.SetBytesProcessed(state.iterations() * 511 * fileSize);
}

void BM_OpenPackageOf32MiBUnpacked(benchmark::State& state) {
    open(state, largestPackage(64 * 1024, &textLike), 64 * 1024);
}
BENCHMARK(BM_OpenPackageOf32MiBUnpacked)->Unit(benchmark::kMillisecond);

void BM_OpenPackageOf32MiB(benchmark::State& state) {
    // Just under the limit with the archive's headers and deflate's stored blocks.
    constexpr qsizetype kFileSize = 65'400;
    open(state, largestPackage(kFileSize, &noise), kFileSize);
}
BENCHMARK(BM_OpenPackageOf32MiB)->Unit(benchmark::kMillisecond);

}  // namespace
