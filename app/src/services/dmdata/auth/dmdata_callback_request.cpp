/*
 * Reads the raw bytes of a browser's redirect and decides what they mean for a waiting OAuth
 * authorisation. The bytes go through targetOf until the head is complete, the target through
 * judge, and the verdict's text through pageOf to become the page shown. The functions keep no
 * state and do no input or output, so the caller does the reading, the answering and the ending of
 * the wait.
 */
#include "services/dmdata/auth/dmdata_callback_request.h"

#include <QList>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

namespace varnek::dmdata_callback_request {

namespace {

const QString kCallbackSucceeded = QStringLiteral("已授权，正在完成绑定…");
const QString kCallbackMismatch = QStringLiteral("授权结果无效或 state 不匹配。");

QUrlQuery queryOf(const QByteArray& target) {
    const qsizetype mark = target.indexOf('?');
    if (mark < 0) {
        return {};
    }
    QByteArray query = target.mid(mark + 1);
    const qsizetype fragment = query.indexOf('#');
    if (fragment >= 0) {
        query.truncate(fragment);
    }
    // Done before parsing, because QUrlQuery leaves "+" alone. An encoded plus is still "%2B" here
    // and survives: "a+b%2B" is read as "a b+".
    query.replace('+', "%20");
    return QUrlQuery(QString::fromUtf8(query));
}

QString valueOf(const QUrlQuery& query, const QString& name) {
    // Full decoding is asked for, since the default form leaves some characters percent-encoded.
    return query.queryItemValue(name, QUrl::FullyDecoded);
}

// OAuth 2 codes are visible ASCII and spaces; anything else is no code the service issued, and
// would not reach the token endpoint unchanged.
bool isCodeText(const QString& code) {
    // The emptiness check is needed because all_of is true for an empty text.
    return !code.isEmpty() && std::all_of(code.cbegin(), code.cend(), [](QChar c) {
        return c.unicode() >= 0x20 && c.unicode() <= 0x7e;
    });
}

}  // namespace

// The two empty results differ: nullopt means read on, an empty target means the head is complete
// but malformed, which judge then treats as another path. "GET /code?state=x HTTP/1.1" gives
// "/code?state=x".
std::optional<QByteArray> targetOf(const QByteArray& received) {
    if (!received.contains("\r\n\r\n")) {
        return std::nullopt;
    }
    const QList<QByteArray> requestLine = received.left(received.indexOf("\r\n")).split(' ');
    return requestLine.size() >= 2 ? requestLine.at(1) : QByteArray();
}

Verdict judge(const QByteArray& target, const QString& expectedState) {
    const qsizetype pathEnd = target.indexOf('?');
    // The path must match exactly, so "/code/" and "/codex" are other paths.
    if (target.left(pathEnd < 0 ? target.size() : pathEnd) != kPath) {
        return {std::nullopt, QString(), false};
    }
    const QUrlQuery query = queryOf(target);
    if (valueOf(query, QStringLiteral("state")) != expectedState) {
        return {std::nullopt, kCallbackMismatch, false};
    }
    // Looked at before the code, so a request with both is a refusal.
    if (query.hasQueryItem(QStringLiteral("error"))) {
        return {std::nullopt,
                QStringLiteral("授权失败：") + valueOf(query, QStringLiteral("error")) + u' ' +
                    valueOf(query, QStringLiteral("error_description")),
                true};
    }
    const QString code = valueOf(query, QStringLiteral("code"));
    if (isCodeText(code)) {
        return {code, kCallbackSucceeded, true};
    }
    // The state was right, so this is the awaited redirect and the wait ends, though without a
    // usable code.
    return {std::nullopt, kCallbackMismatch, true};
}

QByteArray pageOf(const QString& outcome) {
    return QStringLiteral(
               "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>DMDATA</title>"
               "</head><body style=\"font-family: sans-serif; padding: 32px\"><h2>%1</h2>"
               "<p>可以关闭本页面并返回应用。</p></body></html>")
        .arg(outcome.toHtmlEscaped())
        .toUtf8();
}

}  // namespace varnek::dmdata_callback_request
