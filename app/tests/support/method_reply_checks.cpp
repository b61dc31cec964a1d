/*
 * Turns a method reply into a GoogleTest result whose failure text says what the reply was. The
 * checks look at the reply's kind first and bring in its value only where the kind gives it a
 * meaning, sharing two small formatters for the messages.
 */
#include "support/method_reply_checks.h"

namespace varnek::testing {
namespace {

const char* kindName(MethodReply::Kind kind) {
    switch (kind) {
        case MethodReply::Kind::Success:
            return "success";
        case MethodReply::Kind::Error:
            return "error";
        case MethodReply::Kind::NotImplemented:
            return "not implemented";
    }
    return "?";
}

// An invalid QVariant, such as a reply without a result, reads as "no value"; otherwise the type
// name comes first, so that bool true and QString true can be told apart.
QString describe(const QVariant& value) {
    return value.isValid()
               ? QStringLiteral("%1 %2").arg(QString::fromUtf8(value.typeName()), value.toString())
               : QStringLiteral("no value");
}

}  // namespace

::testing::AssertionResult repliedWith(const MethodReply& reply, const QVariant& expected) {
    if (reply.kind != MethodReply::Kind::Success) {
        return ::testing::AssertionFailure()
               << "reply is " << kindName(reply.kind) << " " << reply.errorCode.toStdString() << " "
               << reply.errorMessage.toStdString();
    }
    // The types are compared separately because QVariant's own comparison converts between numeric
    // types and would take true and 1 as equal.
    if (reply.value.metaType() != expected.metaType() || reply.value != expected) {
        return ::testing::AssertionFailure()
               << "reply value is " << describe(reply.value).toStdString() << ", expected "
               << describe(expected).toStdString();
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult repliedNotImplemented(const MethodReply& reply) {
    if (reply.kind == MethodReply::Kind::NotImplemented) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "reply is " << kindName(reply.kind) << " with "
                                         << describe(reply.value).toStdString();
}

}  // namespace varnek::testing
