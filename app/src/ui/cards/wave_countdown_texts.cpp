/*
 * Supplies the countdown's wording in four languages and the arithmetic behind its numbers. Each
 * text is written out in all its translations and pick keeps the one asked for; the hints then get
 * their seconds filled in. The functions in wave_countdown hold no state, and those that take a
 * remaining time expect it to fall to zero or below once the wave is in.
 */
#include "ui/cards/wave_countdown_texts.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

#include "models/earthquake_event.h"
#include "seismology/jma_intensity.h"
#include "texts/intensity_class_labels.h"

namespace varnek {
namespace {

// Translations are matched by position: Chinese, English, Japanese, Korean. A new text must keep
// that order or it appears in the wrong language.
QString pick(TextLanguage language, const LocalizedText& text) {
    return text.in(language).toString();
}

}  // namespace

WaveCountdownTexts WaveCountdownTexts::of(TextLanguage language) {
    // The initialisers must follow the order in which the fields are declared. Subtitle, estimate
    // and depth texts carry their own spaces and separators, so they can be joined to other text
    // as they are.
    return WaveCountdownTexts{
        .title = pick(language,
                      {u"地震波抵达", u"Seismic wave arrival", u"地震波の到達", u"지진파 도착"}),
        .subtitle = pick(
            language, {u"  ·  到所在地", u" · To your location", u" · 所在地まで", u" · 위치까지"}),
        .drillBadge = pick(language, {u"演练", u"Drill", u"訓練", u"훈련"}),
        .estimateLabel =
            pick(language, {u"预计震度 ", u"Estimated intensity ", u"推定震度 ", u"예상 진도 "}),
        .pLabel = pick(language, {u"P 波", u"P wave", u"P 波", u"P파"}),
        .sLabel = pick(language, {u"S 波", u"S wave", u"S 波", u"S파"}),
        .arrived = pick(language, {u"已到达", u"Arrived", u"到達", u"도착"}),
        .secondsUnit = pick(language, {u"秒", u"s", u"秒", u"초"}),
        .defaultPlace = pick(language, {u"所在地", u"Location", u"所在地", u"위치"}),
        .depthLabel = pick(language, {u" · 深 ", u" · Depth ", u" · 深さ ", u" · 깊이 "}),
        .noLocation =
            pick(language, {u"尚未设置所在地 —— 设置 → 所在地，可在地图上直接标点",
                            u"No location set yet — go to Settings → Location and pick a point "
                            u"on the map",
                            u"所在地が未設定です —— 設定 → 所在地 で地図上で選択できます",
                            u"위치가 설정되지 않았습니다 —— 설정 → 위치에서 지도로 지정하세요"}),
    };
}

QString WaveCountdownTexts::pComing(TextLanguage language, qint64 seconds) {
    // Each translation needs its own %1, where arg puts the seconds.
    return pick(language,
                {u"P 波 %1 秒后抵达 · 请就近躲避", u"P wave arrives in %1s · Take cover nearby",
                 u"P 波 %1秒後に到達 · 近くで身を守ってください",
                 u"P파 %1초 후 도착 · 가까운 곳으로 대피"})
        .arg(seconds);
}

QString WaveCountdownTexts::sComing(TextLanguage language, qint64 seconds) {
    return pick(language, {u"P 波已抵达 · S 波 %1 秒后到（最强摇晃）",
                           u"P wave arrived · S wave in %1s (strongest shaking)",
                           u"P 波到達 · S 波 %1秒後（最も強い揺れ）",
                           u"P파 도착 · S파 %1초 후 (가장 강한 흔들림)"})
        .arg(seconds);
}

QString WaveCountdownTexts::bothArrived(TextLanguage language) {
    return pick(language, {u"主要摇晃已到达 · 留意余震与掉落物",
                           u"Main shaking arrived · Watch for aftershocks and falling objects",
                           u"主要な揺れが到達 · 余震と落下物に注意",
                           u"주요 흔들림 도착 · 여진과 낙하물 주의"});
}

namespace wave_countdown {

bool hasArrived(std::chrono::microseconds remaining) {
    return remaining < std::chrono::microseconds(1);
}

// 3000 ms gives 3999 / 1000 = 3, and 3001 ms gives 4000 / 1000 = 4. From 1 to 999 microseconds the
// cast yields 0 ms, so the result is 0 although hasArrived is still false.
qint64 ceilSeconds(std::chrono::microseconds remaining) {
    const qint64 ms = std::chrono::duration_cast<std::chrono::milliseconds>(remaining).count();
    return ms > 0 ? (ms + 999) / 1000 : 0;
}

QString clockText(EpochMs instant) {
    // Fractions of a second are cut off, not rounded: 5.9 s past the minute shows as 05.
    return QDateTime::fromMSecsSinceEpoch(instant.time_since_epoch().count())
        .toLocalTime()
        .toString(QStringLiteral("HH:mm:ss"));
}

QString oneDecimal(double value) {
    // Just an exact whole number loses its decimal; 6.04 comes out as 6.0.
    if (value == std::round(value)) {
        return QString::number(value, 'f', 0);
    }
    return QString::number(value, 'f', 1);
}

double progress(std::chrono::microseconds remaining, double travelS) {
    // The negated test also catches a NaN travel time, and it keeps a zero out of the division
    // below.
    if (!(travelS > 0)) {
        return 1.0;
    }
    const double ms = static_cast<double>(
        std::chrono::duration_cast<std::chrono::milliseconds>(remaining).count());
    // With 20 s of travel, 5 s left gives 1 - 5000 / 20000 = 0.75. The clamp holds 25 s left at 0
    // and a negative remainder at 1.
    return std::clamp(1.0 - ms / (travelS * 1000.0), 0.0, 1.0);
}

QString localShindoText(const EarthquakeEvent& event, LatLng home, double arv600,
                        TextLanguage language) {
    const QString code =
        jma_intensity::shindoAtPoint(event.depthKm, event.latitude, event.longitude,
                                     event.magnitude, home.latitude, home.longitude, arv600);
    return intensityClassLabel(code, language);
}

}  // namespace wave_countdown
}  // namespace varnek
