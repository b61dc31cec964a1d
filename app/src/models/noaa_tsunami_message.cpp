/*
 * Maps NOAA tsunami centres and levels to codes, labels and an alert flag, and builds the range
 * text of a segment and the event key of a message.
 */
#include "models/noaa_tsunami_message.h"

namespace varnek {
namespace {

// Both arrays are indexed by the enum's value and must follow the order of NoaaCenter.
constexpr std::array<QStringView, 2> kCenterCodes{u"PAAQ", u"PHEB"};
constexpr std::array<QStringView, 2> kCenterLabels{u"NTWC", u"PTWC"};

}  // namespace

QStringView code(NoaaCenter center) {
    return kCenterCodes[static_cast<std::size_t>(center)];
}

QStringView label(NoaaCenter center) {
    return kCenterLabels[static_cast<std::size_t>(center)];
}

bool isAlert(NoaaLevel level) {
    switch (level) {
        case NoaaLevel::warning:
        case NoaaLevel::advisory:
        case NoaaLevel::watch:
        case NoaaLevel::threat:
            return true;
        case NoaaLevel::information:
        case NoaaLevel::cancelled:
            return false;
    }
    // Serves only values outside the enumerators. Without a default label, compilers can warn
    // about a newly added level.
    return false;
}

QString NoaaSegment::breakpointText() const {
    if (!endName.isEmpty() && endName != startName) {
        return startName + QStringLiteral(" → ") + endName;
    }
    return startName;
}

QString NoaaTsunamiMessage::eventKey() const {
    // The bulletin number is left out, so successive bulletins of one event share a key.
    return code(center).toString() + u'-' + eventId;
}

}  // namespace varnek
