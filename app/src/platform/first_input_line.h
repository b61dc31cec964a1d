#pragma once

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <optional>

#include <qcoro/qcorotask.h>

namespace varnek {

class Clock;

// The first line of a byte stream such as the process's standard input, read on a thread of
// its own so that the event loop runs while it waits. The line ends at the first line feed or
// carriage return (a CR LF pair ends one line), or at the end of the input when that brings
// a last unfinished line. Answers none when no line arrives within limitMs of the clock, when
// the input ends with nothing, when its bytes are not UTF-8, or when the line is longer than
// maxBytes. A reader that is given up on stays blocked in its read until the input brings
// something or the process ends; it never touches the answer again.
QCoro::Task<std::optional<QString>> readFirstInputLine(std::FILE* input, Clock& clock,
                                                       qint64 limitMs, qsizetype maxBytes = 4'096);

}  // namespace varnek
