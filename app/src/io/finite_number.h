#pragma once

#include <QStringView>

#include <optional>

namespace varnek {

// A text as a finite number: blanks around it are allowed; "", "null", "nan",
// "inf" and anything else that is not a finite decimal number give nothing.
std::optional<double> finiteNumber(QStringView text);

}  // namespace varnek
