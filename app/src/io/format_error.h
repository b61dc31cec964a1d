#pragma once

#include <QString>

#include <stdexcept>
#include <string>

namespace varnek {

// Input that does not have the expected form: malformed JSON, a value of the
// wrong type, a broken compressed stream. The text is short and in English.
class FormatError : public std::runtime_error {
public:
    explicit FormatError(const char* message) : std::runtime_error(message) {}
    explicit FormatError(const std::string& message) : std::runtime_error(message) {}
    explicit FormatError(const QString& message) : std::runtime_error(message.toStdString()) {}

    QString message() const { return QString::fromUtf8(what()); }
};

// A JSON value of another type than the reader needs, or a required member
// that is missing. A kind of format error, told apart where it matters (the
// feed reports it as such).
class TypeError : public FormatError {
public:
    using FormatError::FormatError;
};

// A number of the right type outside the range its reader can represent
// (an instant beyond the calendar's range).
class RangeError : public FormatError {
public:
    using FormatError::FormatError;
};

// Bytes that should be UTF-8 text but are not (a stray continuation byte, an
// overlong form, an encoded surrogate).
class Utf8Error : public FormatError {
public:
    using FormatError::FormatError;
};

}  // namespace varnek
