/*
 * Builds the medal panel's texts that contain a number, a medal name or a date. Each function
 * takes the language as an argument and keeps no state, so a caller has to ask again after a
 * language change. Where word order or plural differs, a switch holds one full sentence per
 * language, and Chinese uses the return after the switch.
 */
#include "ui/account/medal_texts.h"

#include <QDate>
#include <QDateTime>

namespace varnek::medal_texts {

namespace {

// English counts days in the singular for exactly one; the other languages have one form.
QString englishDays(qint64 days) {
    // Zero takes the plural, "0 days".
    return days == 1 ? QStringLiteral("1 day") : QStringLiteral("%1 days").arg(days);
}

}  // namespace

QString level(TextLanguage language, qint64 level) {
    const QString n = QString::number(level);
    // The number comes last in all four languages, so one prefix per language is enough.
    return inLanguage(language, QStringLiteral("等级 "), QStringLiteral("Level "),
                      QStringLiteral("レベル "), QStringLiteral("레벨 ")) +
           n;
}

QString currentStreak(TextLanguage language, qint64 days) {
    const QString n = QString::number(days);
    switch (language) {
        case TextLanguage::en:
            // English goes through englishDays for its plural, while the other languages put the
            // bare number into their sentence.
            return QStringLiteral("Current streak · ") + englishDays(days);
        case TextLanguage::ja:
            return QStringLiteral("現在の連続利用・%1 日").arg(n);
        case TextLanguage::ko:
            return QStringLiteral("현재 연속 사용 · %1일").arg(n);
        // Chinese leaves the switch for the return below, which also gives the function a result
        // on each path.
        case TextLanguage::zh:
            break;
    }
    return QStringLiteral("当前连续 %1 天").arg(n);
}

QString bestStreak(TextLanguage language, qint64 days) {
    const QString n = QString::number(days);
    switch (language) {
        case TextLanguage::en:
            return QStringLiteral("Best streak · ") + englishDays(days);
        case TextLanguage::ja:
            return QStringLiteral("最長の連続利用・%1 日").arg(n);
        case TextLanguage::ko:
            return QStringLiteral("최장 연속 사용 · %1일").arg(n);
        case TextLanguage::zh:
            break;
    }
    return QStringLiteral("最长连续 %1 天").arg(n);
}

QString nextMedal(TextLanguage language, qint64 days, const QString& medal) {
    const QString d = QString::number(days);
    switch (language) {
        case TextLanguage::en:
            // The word "more" stands between number and noun, so englishDays does not fit and the
            // singular is chosen here: 1 gives "1 more day to earn", 6 gives "6 more days to
            // earn".
            return (days == 1 ? QStringLiteral("1 more day")
                              : QStringLiteral("%1 more days").arg(d)) +
                   QStringLiteral(" to earn ") + medal;
        case TextLanguage::ja:
            // Both values are passed to one arg call, which replaces them in a single pass, so a
            // percent sign and digit inside the medal name would not be taken for a placeholder.
            return QStringLiteral("あと %1 日の連続利用で「%2」を獲得").arg(d, medal);
        case TextLanguage::ko:
            return QStringLiteral("%1일 더 연속으로 사용하면 ‘%2’을 획득합니다.").arg(d, medal);
        case TextLanguage::zh:
            break;
    }
    return QStringLiteral("再连续使用 %1 天可获得「%2」").arg(d, medal);
}

QString streakCaption(TextLanguage language, qint64 days) {
    const QString n = QString::number(days);
    switch (language) {
        case TextLanguage::en:
            // The English caption is the bare count, without a word for the streak.
            return englishDays(days);
        case TextLanguage::ja:
            return QStringLiteral("連続 %1 日").arg(n);
        case TextLanguage::ko:
            return QStringLiteral("연속 %1일").arg(n);
        case TextLanguage::zh:
            break;
    }
    return QStringLiteral("连续 %1 天").arg(n);
}

QString awardDate(TextLanguage language, qint64 epochMs) {
    // The input is in milliseconds, and the day depends on the device's time zone: 0 is January 1,
    // 1970 in Tokyo but December 31, 1969 in New York.
    const QDate date = QDateTime::fromMSecsSinceEpoch(epochMs).toLocalTime().date();
    // Plain numbers carry no leading zeros, so January is "1", not "01".
    const QString year = QString::number(date.year());
    const QString month = QString::number(date.month());
    const QString day = QString::number(date.day());
    switch (language) {
        case TextLanguage::en:
            return QStringLiteral("%1/%2/%3").arg(month, day, year);
        case TextLanguage::ko:
            return QStringLiteral("%1. %2. %3.").arg(year, month, day);
        // Japanese and Chinese share the year-first form below.
        case TextLanguage::ja:
        case TextLanguage::zh:
            break;
    }
    return QStringLiteral("%1/%2/%3").arg(year, month, day);
}

}  // namespace varnek::medal_texts
