/*
 * Assembles the panel lines that contain a number or a place. Each function writes out its line in
 * all four languages and lets inLanguage return the one asked for, so the variants must stay in
 * the order Chinese, English, Japanese, Korean.
 */
#include "ui/eew/eew_texts.h"

namespace varnek::eew_texts {

QString activeCount(TextLanguage language, qint64 count) {
    const QString n = QString::number(count);
    return inLanguage(language, n + QStringLiteral(" 条生效"), n + QStringLiteral(" active"),
                      n + QStringLiteral(" 件有効"), n + QStringLiteral("건 유효"));
}

// English puts the place last and the other three put it first, so no shared prefix or suffix
// would do.
QString placeHeadline(TextLanguage language, const QString& place) {
    return inLanguage(language, place + QStringLiteral("发生地震"),
                      QStringLiteral("Earthquake at ") + place, place + QStringLiteral("で地震"),
                      place + QStringLiteral("에서 지진"));
}

QString reportNumber(TextLanguage language, qint64 number) {
    const QString n = QString::number(number);
    return inLanguage(language, QStringLiteral("第 ") + n + QStringLiteral(" 报"),
                      QStringLiteral("Report ") + n,
                      QStringLiteral("第 ") + n + QStringLiteral(" 報"),
                      QStringLiteral("제 ") + n + QStringLiteral("보"));
}

}  // namespace varnek::eew_texts
