#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// How the loopback end of DMDATA's browser redirect reads the one request it takes.
namespace varnek::dmdata_callback_request {

// A browser's redirect request is a few hundred bytes; anything far larger is not one.
inline constexpr qsizetype kMaxBytes = 16 * 1024;
// The path of the redirect address.
inline constexpr char kPath[] = "/code";

// What one request to the loopback port says.
struct Verdict {
    // The authorisation code, when the request carries one with the expected state.
    std::optional<QString> code;
    // The heading of the page the browser is shown; a refusal's text when there is no code;
    // empty for a request to another path, which is answered "not found".
    QString outcome;
    // Whether this is the redirect the wait is for: the path and the expected state. Any
    // other program on the machine can reach the port, but only the service knows the state.
    bool settles = false;
};

// The request target of a head that has ended (it holds an empty line): the second word of
// its first line, empty when that line has none. Nothing while the head goes on.
std::optional<QByteArray> targetOf(const QByteArray& received);

// Judges a request target: only the redirect path with the expected "state" settles the wait.
// Its query ("+" stands for a space, as in a form) gives the service's "error" and
// "error_description" as a refusal, else the "code" when it is visible ASCII or spaces, else a
// refusal for the mismatch. Never fails.
Verdict judge(const QByteArray& target, const QString& expectedState);

// The page the browser is shown: the outcome as a heading, HTML-escaped.
QByteArray pageOf(const QString& outcome);

}  // namespace varnek::dmdata_callback_request
