/*
 * Answers feed requests from JSON files on disk, or from answers handed in beforehand, and replays
 * given bytes as a media stream. A missing file, broken JSON or one without "data" yields no
 * resource instead of an error.
 */
#include "views/product_files_feed.h"

#include <QFile>

namespace varnek::gallery {

std::optional<nlohmann::json> standinProduct(const QString& scope) {
    QFile file(QStringLiteral(VARNEK_STANDIN_PRODUCTS "/") + scope + QStringLiteral(".json"));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const nlohmann::json product =
        nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
    if (!product.is_object() || !product.contains("data")) {
        return std::nullopt;
    }
    return product["data"];
}

QCoro::AsyncGenerator<FeedResource> ProductFilesFeed::resources(QString scope) {
    if (scope.endsWith(QStringLiteral(".refresh"))) {
        // Eight is the length of ".refresh"; both must change together.
        scope.chop(8);
    }
    std::optional<nlohmann::json> data =
        m_answers.contains(scope) ? std::optional(m_answers.value(scope)) : standinProduct(scope);
    if (data) {
        // Expires one hour after the feed's fixed time.
        co_yield FeedResource{std::move(data), m_nowMs + 3'600'000};
    }
}

QCoro::AsyncGenerator<QByteArray> ProductFilesFeed::liveMedia() {
    // In blocks of 256 transport packets, as a live source hands them over.
    constexpr qsizetype kBlock = 256 * 188;
    for (qsizetype at = 0; at < m_liveMedia.size(); at += kBlock) {
        // The last block may be shorter: 100,000 bytes come as 48,128, 48,128 and 3,744.
        co_yield m_liveMedia.mid(at, kBlock);
    }
}

}  // namespace varnek::gallery
