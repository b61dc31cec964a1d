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

}  // namespace varnek
