#include "services/products/product_answer.h"

#include <QLoggingCategory>

#include "services/cloud_error.h"
#include "services/failure_text.h"
#include "services/feed/first_resource.h"

namespace varnek::product_answer {
namespace {

Q_LOGGING_CATEGORY(lcProductAnswer, "varnek.products")

}  // namespace

QCoro::Task<std::optional<nlohmann::json>> firstData(QCoro::AsyncGenerator<FeedResource> stream) {
    FeedResource resource = co_await firstResource(std::move(stream));
    if (resource.expiresAt == 0) {
        throw CloudError(QStringLiteral("feed_denied"));
    }
    std::optional<nlohmann::json> data = std::move(resource.data);
    co_return data;
}

void logFailure(const QString& scope, const std::exception& failure) {
    qCWarning(lcProductAnswer).noquote() << scope << "read failed:" << failureText(failure);
}

void logUnknownFailure(const QString& scope) {
    qCWarning(lcProductAnswer).noquote() << scope << "read failed";
}

}  // namespace varnek::product_answer
