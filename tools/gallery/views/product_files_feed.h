#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

#include <nlohmann/json.hpp>

#include "services/feed/catalog_feed.h"

namespace varnek::gallery {

// The data of the stand-in's product file of a scope, none without one.
std::optional<nlohmann::json> standinProduct(const QString& scope);

// A feed that answers each scope with the stand-in's product file of it (".refresh" with the
// scope's own), and with the answers given here first. Its live media stream is the bytes given,
// once through, none by default.
class ProductFilesFeed final : public CatalogFeed {
public:
    ProductFilesFeed(qint64 nowMs, QHash<QString, nlohmann::json> answers,
                     QByteArray liveMedia = {})
        : m_nowMs(nowMs), m_answers(std::move(answers)), m_liveMedia(std::move(liveMedia)) {}

    QCoro::AsyncGenerator<CatalogUpdate> updates() override { co_return; }
    QCoro::AsyncGenerator<FeedResource> resources(QString scope) override;
    // An input-keyed product answers every input, as the stand-in serves it.
    QCoro::AsyncGenerator<FeedResource> resourcesWithInput(QString scope, nlohmann::ordered_json,
                                                           bool) override {
        return resources(std::move(scope));
    }
    QCoro::AsyncGenerator<QByteArray> liveMedia() override;
    void dispose() override {}

private:
    qint64 m_nowMs;
    QHash<QString, nlohmann::json> m_answers;
    QByteArray m_liveMedia;
};

}  // namespace varnek::gallery
