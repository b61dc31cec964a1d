/*
 * Words one database event for display and finds its colour tone, with a fallback for a missing
 * time, magnitude or maximum.
 */
#include "products/jma/jma_shindo_event.h"

#include "geo_names/epicenter_regions.h"
#include "models/calendar_text.h"
#include "products/jma/jma_shindo_codes.h"
#include "texts/formatting.h"

namespace varnek {

bool JmaShindoEvent::isOldScale() const {
    // Without a time the answer is false.
    return timeJst && isBeforeJmaShindoNewScale(*timeJst);
}

QString JmaShindoEvent::magnitudeText() const {
    if (!formatting::isKnownNumber(magnitude)) {
        return QStringLiteral("不明");
    }
    // One decimal is kept even for whole values: 6 reads M6.0.
    return u'M' + QString::number(*magnitude, 'f', 1);
}

QString JmaShindoEvent::dateText() const {
    return timeJst ? calendar_text::dateMinute(*timeJst) : id;
}

QString JmaShindoEvent::fullTimeText() const {
    return timeJst ? calendar_text::dateSecond(*timeJst) : id;
}

QString JmaShindoEvent::placeName(EpicenterRegions& regions) const {
    return regions.label(latitude, longitude, name);
}

QString JmaShindoEvent::maxShort() const {
    return maxChar ? jmaShindoCodeText(*maxChar) : QStringLiteral("-");
}

const JmaColorTone* JmaShindoEvent::maxTone() const {
    return jmaShindoTone(maxChar);
}

QString JmaShindoEvent::toString() const {
    // All texts go into one arg call, so a percent sign followed by a digit inside a name is not
    // taken for a place marker.
    return QStringLiteral("JmaShindoEvent(%1, %2, %3, %4)")
        .arg(id, name, magnitudeText(), maxLabel);
}

}  // namespace varnek
