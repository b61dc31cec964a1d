/*
 * Gives the tsunami views their wording in one of four languages. TsunamiTexts::of reads the
 * language from a view, and the object then answers from that stored choice through pick. The
 * variants stand in the order Chinese, English, Japanese, Korean, and a text put in another place
 * would show up in the wrong language.
 */
#include "ui/tsunami/tsunami_texts.h"

#include "ui/language/view_language.h"

namespace varnek {

// The language is read once, here, and the result has no way to change it, so a view whose
// language changes needs a new object.
TsunamiTexts TsunamiTexts::of(const QWidget& view) {
    return TsunamiTexts(viewLanguage(view));
}

QString TsunamiTexts::title() const {
    return pick({u"海啸", u"Tsunami", u"津波", u"쓰나미"});
}

QString TsunamiTexts::empty() const {
    return pick({u"暂无海啸信息", u"No tsunami information", u"津波情報なし", u"쓰나미 정보 없음"});
}

QString TsunamiTexts::drill() const {
    return pick({u"演练", u"Drill", u"訓練", u"훈련"});
}

// The source is appended untranslated after the prefix, so the space that closes each variant is
// what separates the two.
QString TsunamiTexts::drillFrom(const QString& source) const {
    return pick({u"演练 · ", u"Drill · ", u"訓練 · ", u"훈련 · "}) + source;
}

QString TsunamiTexts::report(qint64 serial) const {
    return pick({u"第%1报", u"Report %1", u"第%1報", u"제%1보"}).arg(serial);
}

QString TsunamiTexts::lifted() const {
    return pick({u"已解除", u"Lifted", u"解除済み", u"해제됨"});
}

// The %1 mark sits at a different place in each language, so the number goes in by arg and not by
// joining strings; every variant must keep the mark.
QString TsunamiTexts::moreStations(qsizetype count) const {
    return pick({u"还有 %1 个观测站 · 在详情里查看", u"%1 more observation stations · see details",
                 u"ほか %1 観測所 · 詳細で確認", u"외 %1개 관측소 · 상세 보기"})
        .arg(count);
}

QString TsunamiTexts::fullBulletin() const {
    return pick({u"查看完整报文", u"View full bulletin", u"完全な電文を表示", u"전문 보기"});
}

// Each variant opens with a separator, so the text is meant to follow another one on the same
// line.
QString TsunamiTexts::fullBulletinStations(qsizetype count) const {
    return pick(
               {u" · %1 观测站", u" · %1 observation stations", u" · %1 観測所", u" · %1개 관측소"})
        .arg(count);
}

QString TsunamiTexts::previousGradeCaption() const {
    return pick({u"上一报岸段等级", u"Coastal grade in previous report", u"前報の沿岸区分等級",
                 u"이전보 연안 등급"});
}

// Only the two higher grades are matched by name. "Watch" and anything else, an empty grade
// included, falls through to the advisory label.
QString TsunamiTexts::gradeLabel(const QString& grade) const {
    if (grade == u"MajorWarning") {
        return pick({u"大津波警報", u"Major tsunami warning", u"大津波警報", u"대쓰나미경보"});
    }
    if (grade == u"Warning") {
        return pick({u"津波警報", u"Tsunami warning", u"津波警報", u"쓰나미경보"});
    }
    return pick({u"津波注意報", u"Tsunami advisory", u"津波注意報", u"쓰나미주의보"});
}

QString TsunamiTexts::hypocenterPrefix() const {
    return pick({u"震源 ", u"Hypocenter: ", u"震源 ", u"진원 "});
}

QString TsunamiTexts::stationsTitle() const {
    return pick({u"潮位观测站", u"Tide observation stations", u"潮位観測所", u"조위 관측소"});
}

QString TsunamiTexts::commentsTitle() const {
    return pick({u"官方说明", u"Official explanation", u"公式説明", u"공식 설명"});
}

QString TsunamiTexts::arrival() const {
    return pick({u"到达 ", u"Arrival ", u"到達 ", u"도달 "});
}

QString TsunamiTexts::firstWave() const {
    return pick({u"初动 ", u"First wave ", u"初動 ", u"초동 "});
}

QString TsunamiTexts::maxWave() const {
    return pick({u"最大波 ", u"Max wave ", u"最大波 ", u"최대파 "});
}

QString TsunamiTexts::current() const {
    return pick({u"当前 ", u"Current ", u"現在 ", u"현재 "});
}

}  // namespace varnek
