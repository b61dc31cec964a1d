/*
 * Writes the warning line for a failed product read, with the failure's text when a std::exception
 * was caught and with the scope alone otherwise.
 */
#include "services/products/product_answer.h"

#include <QLoggingCategory>

#include "services/cloud/failure_text.h"

namespace varnek::product_answer {
namespace {

Q_LOGGING_CATEGORY(lcProductAnswer, "varnek.products")

}  // namespace

void logFailure(const QString& scope, const std::exception& failure) {
    qCWarning(lcProductAnswer).noquote() << scope << "read failed:" << failureText(failure);
}

void logUnknownFailure(const QString& scope) {
    qCWarning(lcProductAnswer).noquote() << scope << "read failed";
}

}  // namespace varnek::product_answer
