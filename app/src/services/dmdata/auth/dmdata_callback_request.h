#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// How the loopback end of DMDATA's browser redirect reads the one request it takes.
namespace varnek::dmdata_callback_request {

// A browser's redirect request is a few hundred bytes; anything far larger is not one.
inline constexpr qsizetype kMaxBytes = 16 * 1024;

// What one redirect request says.
struct Verdict {
    // The authorisation code, when the request carries one with the expected state.
    std::optional<QString> code;
    // The heading of the page the browser is shown; a refusal's text when there is no code.
    QString outcome;
};

// The request target of a head that has ended (it holds an empty line): the second word of
// its first line, empty when that line has none. Nothing while the head goes on.
std::optional<QByteArray> targetOf(const QByteArray& received);

// Judges the query of a request target ("+" stands for a space, as in a form): the service's
// "error" and "error_description" as a refusal, else the "code" when "state" is the
// expected one and the code is visible ASCII or spaces, else a refusal for the mismatch.
// Never fails.
Verdict judge(const QByteArray& target, const QString& expectedState);

// The page the browser is shown: the outcome as a heading, HTML-escaped.
QByteArray pageOf(const QString& outcome);

}  // namespace varnek::dmdata_callback_request
