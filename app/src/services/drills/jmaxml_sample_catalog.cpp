/*
 * Serves the drill library from two asset files, with all file reading, parsing and inflating done
 * on the worker pool. Worker functions catch their exceptions and return the text, which the
 * awaiting coroutine throws again as a FormatError. Results live in a shared state block that has
 * no lock, so calls belong on one thread.
 */
#include "services/drills/jmaxml_sample_catalog.h"

#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include "async/worker_pool.h"
#include "config/asset_paths.h"
#include "io/format_error.h"
#include "io/json/utf8_json.h"
#include "services/drills/zip_entries.h"

namespace varnek {

// The inflated archive, or why there is none; immutable once made.
struct JmaXmlSampleCatalog::Archive {
    QList<zip_entries::Entry> entries;
    QString error;
};

namespace {

struct IndexRead {
    QList<JmaXmlSample> samples;
    QString error;
};

QByteArray readWholeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw FormatError(QStringLiteral("%1: %2").arg(path, file.errorString()));
    }
    return file.readAll();
}

IndexRead readIndexOnWorker(const QString& path) {
    try {
        return {jmaxml_sample::readIndex(readWholeFile(path)), {}};
    } catch (const std::exception& error) {
        return {{}, QString::fromUtf8(error.what())};
    }
}

// The result is shared because the kept future and each waiting reader hold the same inflated
// entries; const keeps them from changing one another's view.
std::shared_ptr<const JmaXmlSampleCatalog::Archive> readArchiveOnWorker(const QString& path) {
    auto archive = std::make_shared<JmaXmlSampleCatalog::Archive>();
    try {
        archive->entries = zip_entries::readAll(readWholeFile(path));
    } catch (const std::exception& error) {
        archive->error = QString::fromUtf8(error.what());
    }
    return archive;
}

}  // namespace

JmaXmlSampleCatalog& JmaXmlSampleCatalog::instance() {
    static JmaXmlSampleCatalog catalog(
        asset_paths::assetPath(QStringLiteral("data/jmaxml_sample_index.json")),
        asset_paths::assetPath(QStringLiteral("data/jmaxml_samples.zip")));
    return catalog;
}

JmaXmlSampleCatalog::JmaXmlSampleCatalog(QString indexPath, QString archivePath)
    : m_kept(std::make_shared<Kept>(Kept{std::move(indexPath), std::move(archivePath), {}, {}})) {}

QCoro::Task<QList<JmaXmlSample>> JmaXmlSampleCatalog::load() {
    // Owning the state locally lets the coroutine finish after the catalogue is destroyed; past
    // the co_await, m_kept must not be touched. Loads that overlap before the first result each
    // read the index.
    const std::shared_ptr<Kept> kept = m_kept;
    if (kept->samples) {
        // A copy: returning the member itself would move the kept list away.
        QList<JmaXmlSample> samples = *kept->samples;
        co_return samples;
    }
    const IndexRead read =
        co_await QtConcurrent::run(&worker::pool(), readIndexOnWorker, kept->indexPath);
    if (!read.error.isEmpty()) {
        throw FormatError(read.error);
    }
    kept->samples = read.samples;
    co_return read.samples;
}

QCoro::Task<QString> JmaXmlSampleCatalog::readXml(JmaXmlSample sample) {
    // The future is stored before anything is awaited, so a second call made meanwhile joins the
    // running read instead of starting another. It stays stored after a failure, and later calls
    // then throw the same error.
    if (!m_kept->archive) {
        m_kept->archive =
            QtConcurrent::run(&worker::pool(), readArchiveOnWorker, m_kept->archivePath);
    }
    // From here on only locals and the by-value sample are used, since the catalogue may be gone
    // when the coroutine resumes.
    const QFuture<std::shared_ptr<const Archive>> pending = *m_kept->archive;
    const std::shared_ptr<const Archive> archive = co_await pending;
    if (!archive->error.isEmpty()) {
        throw FormatError(archive->error);
    }
    for (const zip_entries::Entry& entry : archive->entries) {
        if (!entry.directory && entry.name == sample.path) {
            utf8_json::requireUtf8(entry.data, "sample telegram");
            co_return QString::fromUtf8(entry.data);
        }
    }
    throw FormatError(QStringLiteral("演练样例缺失：") + sample.path);
}

}  // namespace varnek
