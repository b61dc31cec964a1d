/*
 * Derives values from typhoon data on request: quadrant extremes, the newest point, a list entry's
 * number and naming, and Beijing-time text.
 */
#include "products/typhoon.h"

#include <QTimeZone>

#include <algorithm>

namespace varnek {
namespace {

constexpr int kBeijingOffsetSeconds = 8 * 3600;
constexpr qsizetype kBriefIdLength = 6;

}  // namespace

double WindRadii::max() const {
    return std::max({ne, se, nw, sw});
}

double WindRadii::min() const {
    return std::min({ne, se, nw, sw});
}

// The reference points into points, so changing that list can invalidate it. Q_ASSERT checks for
// emptiness only where assertions are enabled.
const TyphoonPoint& Typhoon::latest() const {
    Q_ASSERT(!points.isEmpty());
    return points.constLast();
}

std::optional<int> TyphoonBrief::number() const {
    if (id.size() != kBriefIdLength) {
        return std::nullopt;
    }
    // "202403" gives "03" and so 3.
    const QStringView lastTwo = QStringView(id).last(2);
    // Two characters read as an integer: a sign or a digit, then a digit.
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    const bool readable =
        isDigit(lastTwo[1]) && (isDigit(lastTwo[0]) || lastTwo[0] == u'+' || lastTwo[0] == u'-');
    bool ok = false;
    const int value = readable ? lastTwo.toInt(&ok) : 0;
    // Zero and negative results are no typhoon number, so "00" and "-3" yield nothing.
    if (!ok || value <= 0) {
        return std::nullopt;
    }
    return value;
}

bool TyphoonBrief::isNamed() const {
    return !name.isEmpty() && name != u"热带低压";
}

namespace typhoon {

QString formatBeijing(const QDateTime& time, bool withYear) {
    // Converts the instant before formatting: 20:00 UTC becomes 04:00 on the next day.
    const QDateTime beijing = time.toTimeZone(QTimeZone(kBeijingOffsetSeconds));
    return beijing.toString(withYear ? QStringLiteral("yyyy-MM-dd HH:mm")
                                     : QStringLiteral("MM-dd HH:mm"));
}

}  // namespace typhoon
}  // namespace varnek
