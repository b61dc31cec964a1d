/*
 * Reads the compressed file on the calling thread, has it parsed on the worker pool and publishes
 * the result through a watcher's finished signal. m_load is set while a load runs and after it
 * succeeded, so later calls share its future; m_data is set only on success, and until then
 * describe returns nothing.
 */
#include "geo_names/overseas_gazetteer.h"

#include <QFile>
#include <QFutureWatcher>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include "async/worker_pool.h"
#include "config/asset_paths.h"
#include "geo_names/gazetteer_data.h"
#include "geo_names/gazetteer_describe.h"
#include "geo_names/gazetteer_text.h"
#include "geo_names/geo_names_log.h"

namespace varnek {

namespace {

// What the worker hands back: the data, or why there is none.
struct ParseOutcome {
    std::shared_ptr<const gazetteer::Data> data;
    QString error;
};

// Turns an exception into a value; otherwise it would be stored in the future and thrown again by
// result() inside the finished handler.
ParseOutcome parseOnWorker(const QByteArray& gzipped) {
    try {
        return {gazetteer::parse(gzipped), {}};
    } catch (const std::exception& error) {
        return {nullptr, QString::fromUtf8(error.what())};
    }
}

void logLoadFailure(const QString& error) {
    qCWarning(lcGeoNames).noquote() << "overseas gazetteer load failed:" << error;
}

}  // namespace

OverseasGazetteer::OverseasGazetteer(QString assetPath) : m_assetPath(std::move(assetPath)) {}

OverseasGazetteer::~OverseasGazetteer() = default;

OverseasGazetteer& OverseasGazetteer::instance() {
    static OverseasGazetteer gazetteer(
        asset_paths::assetPath(QStringLiteral("data/overseas_gazetteer.json.gz")));
    return gazetteer;
}

QFuture<void> OverseasGazetteer::ensureLoaded() {
    if (m_load) {
        return *m_load;
    }
    QFile file(m_assetPath);
    if (!file.open(QIODevice::ReadOnly)) {
        logLoadFailure(file.errorString());
        // m_load is still empty here, so the next call tries the file again.
        return QtFuture::makeReadyFuture();
    }
    const QByteArray bytes = file.readAll();

    // The returned future finishes on the UI thread once the data is published;
    // if the gazetteer ends first, the promise is dropped and its future
    // finishes cancelled.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    m_load = promise->future();
    auto* watcher = new QFutureWatcher<ParseOutcome>(&m_loads);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [this, watcher, promise] {
        const ParseOutcome outcome = watcher->result();
        watcher->deleteLater();
        if (outcome.data) {
            m_data = outcome.data;
        } else {
            logLoadFailure(outcome.error);
            // Cleared before the promise finishes, so a caller that reacts by calling ensureLoaded
            // again starts a new load instead of getting this finished one.
            m_load.reset();
        }
        promise->finish();
    });
    // Set only after the connection is made, so that even a very quick parse cannot finish
    // unnoticed.
    watcher->setFuture(QtConcurrent::run(&worker::pool(), parseOnWorker, bytes));
    return *m_load;
}

std::optional<QString> OverseasGazetteer::describe(const QString& lang, const QString& fallback,
                                                   double lat, double lon) const {
    if (!m_data) {
        return std::nullopt;
    }
    return gazetteer::describe(*m_data, gazetteer::languageOf(lang), fallback, lat, lon);
}

}  // namespace varnek
