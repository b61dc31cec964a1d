#pragma once

#include <QFuture>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace varnek {

namespace gazetteer {
struct Data;
}

// Describes epicentres outside Japan in Chinese, English, Japanese or Korean
// from the shipped gazetteer: the land area or sea holding the point, with
// remarks on the nearby plate boundary, feature, fault or town as room allows.
// The data is parsed on a worker and read on the UI thread.
class OverseasGazetteer {
public:
    explicit OverseasGazetteer(QString assetPath);
    ~OverseasGazetteer();
    OverseasGazetteer(const OverseasGazetteer&) = delete;
    OverseasGazetteer& operator=(const OverseasGazetteer&) = delete;

    // The process-wide gazetteer over "data/overseas_gazetteer.json.gz".
    static OverseasGazetteer& instance();

    // Loads the data once on a worker; completes when it has loaded or failed.
    // A failed load is tried again on the next call.
    QFuture<void> ensureLoaded();

    bool isLoaded() const { return m_data != nullptr; }

    // A description of the point in lang ("en", "ja", "ko", else Chinese);
    // fallback names points in no known sea. Nothing before the data has loaded
    // or when there is nothing to say.
    std::optional<QString> describe(const QString& lang, const QString& fallback, double lat,
                                    double lon) const;

private:
    QString m_assetPath;
    std::shared_ptr<const gazetteer::Data> m_data;
    std::optional<QFuture<void>> m_load;
    // Parent of the watchers of loads in flight; they end with the gazetteer.
    QObject m_loads;
};

}  // namespace varnek
