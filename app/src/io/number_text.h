#pragma once

#include <QString>

namespace varnek {

// A real number as the shortest decimal text that reads back as the same double, spelled as
// the JSON tools of plugin authors and of the makers' service spell it, so that one value has
// one text wherever texts are compared (text forms of JSON values, settings digests):
// - whole values keep one fractional digit: "60.0", "-0.0";
// - magnitudes from 1e21 upward and below 1e-6 take an exponent with its sign: "1e+21",
//   "1.5e-7";
// - everything between is plain: "2.5", "0.000001", "100000000000000000000.0";
// - not-a-number and the infinities are "NaN", "Infinity" and "-Infinity".
QString numberText(double value);

}  // namespace varnek
