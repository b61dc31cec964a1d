/*
 * Supplies the wording of the notification views in four languages. of() reads the language of a
 * view once and puts it into the object, so a view whose language changed needs a new object. Each
 * text method hands pick() its versions in the order Chinese, English, Japanese, Korean, and a new
 * text must keep that order.
 */
#include "ui/notifications/notification_texts.h"

#include "ui/language/view_language.h"

namespace varnek {

NotificationTexts NotificationTexts::of(const QWidget& view) {
    return NotificationTexts(viewLanguage(view));
}

QString NotificationTexts::pageTitle() const {
    return pick({u"通知推送", u"Notification push", u"通知プッシュ", u"알림 푸시"});
}

QString NotificationTexts::back() const {
    return pick({u"返回", u"Back", u"戻る", u"뒤로"});
}

QString NotificationTexts::clear() const {
    return pick(
        {u"清空通知记录", u"Clear notification history", u"通知履歴を消去", u"알림 기록 지우기"});
}

QString NotificationTexts::historyHeading() const {
    return pick({u"最近通知", u"Recent notifications", u"最近の通知", u"최근 알림"});
}

QString NotificationTexts::historyCount(qsizetype count) const {
    // The number goes in after the choice of language, so every version needs its %1. A count of 3
    // gives "3 items" in English.
    return pick({u"%1 条", u"%1 items", u"%1 件", u"%1건"}).arg(count);
}

QString NotificationTexts::emptyFirst() const {
    return pick({u"还没有收到新的推送信息", u"No new push notifications yet",
                 u"新しいプッシュ通知はまだありません", u"새 푸시 알림이 없습니다"});
}

QString NotificationTexts::emptySecond() const {
    return pick({u"新速报、地震与海啸信息会显示在这里",
                 u"New bulletins, earthquake and tsunami information appear here",
                 u"新しい速報・地震・津波情報はここに表示されます",
                 u"새 속보·지진·쓰나미 정보가 여기에 표시됩니다"});
}

QString NotificationTexts::bulletinHeading() const {
    return pick({u"JMA 地震与火山情报", u"JMA earthquake & volcano information",
                 u"JMA 地震・火山情報", u"JMA 지진·화산 정보"});
}

QString NotificationTexts::bulletinNumber(qint64 serial) const {
    // Serial 2 reads "Report 2" in English and "第2報" in Japanese.
    return pick({u"第%1报", u"Report %1", u"第%1報", u"제%1보"}).arg(serial);
}

QString NotificationTexts::affectedAreas() const {
    // Each version ends with its own colon and any space it needs, so callers append the areas
    // directly.
    return pick({u"影响区域：", u"Affected areas: ", u"影響区域: ", u"영향 지역: "});
}

QString NotificationTexts::close() const {
    return pick({u"关闭", u"Close", u"閉じる", u"닫기"});
}

}  // namespace varnek
