#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace varnek::eas_area_codes {

// One area of the emergency warning signal: its key, its 12-bit area division
// code (as "0"/"1" characters in sending order) and the words naming it.
struct EasArea {
    const char* key;
    const char* code;
    QStringList keywords;
};

// Sent when no area of a bulletin is known.
inline constexpr char kNationwideCode[] = "001101001101";

// The 47 prefectures in their official order.
const std::vector<EasArea>& prefectures();
// The 5 wide areas that share one code.
const std::vector<EasArea>& wideAreas();

}  // namespace varnek::eas_area_codes
