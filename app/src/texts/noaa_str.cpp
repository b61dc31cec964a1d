/*
 * Gives the wording around NOAA tsunami messages in the language whose code a NoaaStr holds. Fixed
 * texts sit in constant tables with four forms each; a method picks its entry, resolves lang
 * through LocalizedText::in and copies the view into a QString of its own. Level and centre names
 * are found by enum value, so those tables depend on the order of the enums. zoneCount builds its
 * text around a number instead. summarizeNoaaZones does not depend on the language: it cuts zone
 * codes to two-letter prefixes and looks up English names.
 */
#include "texts/noaa_str.h"

#include <array>
#include <utility>

#include "texts/localized_text.h"
#include "l10n/app_locale.h"

namespace varnek {
namespace {

constexpr LocalizedText kLeftHeader{u"▼预计首波(UTC)", u"▼ETA (UTC)", u"▼第1波(UTC)",
                                    u"▼첫 파도(UTC)"};
constexpr LocalizedText kRightHeader{u"▼最大波高", u"▼Max height", u"▼最大波高", u"▼최대 파고"};
// In the order of NoaaLevel.
constexpr std::array<LocalizedText, 6> kLevelNames{{
    {u"海啸警报 Warning", u"Tsunami Warning", u"津波警報 Warning", u"쓰나미 경보 Warning"},
    {u"海啸注意 Advisory", u"Tsunami Advisory", u"津波注意報 Advisory", u"쓰나미 주의보 Advisory"},
    {u"海啸监视 Watch", u"Tsunami Watch", u"津波ウォッチ Watch", u"쓰나미 감시 Watch"},
    {u"海啸威胁 Threat", u"Tsunami Threat", u"津波の脅威 Threat", u"쓰나미 위협 Threat"},
    {u"海啸情报 Information", u"Tsunami Information Statement", u"津波情報 Information",
     u"쓰나미 정보 Information"},
    {u"已取消 Cancelled", u"Cancelled", u"取消 Cancelled", u"취소 Cancelled"},
}};
// In the order of NoaaCenter.
constexpr std::array<LocalizedText, 2> kCenterNames{{
    {u"美国国家海啸预警中心（阿拉斯加 Palmer）", u"National Tsunami Warning Center (Palmer, AK)",
     u"米国国家津波警報センター（アラスカ州パーマー）",
     u"미국 국립 쓰나미 경보센터 (알래스카 팔머)"},
    {u"太平洋海啸预警中心（夏威夷檀香山）", u"Pacific Tsunami Warning Center (Honolulu, HI)",
     u"太平洋津波警報センター（ハワイ州ホノルル）", u"태평양 쓰나미 경보센터 (하와이 호놀룰루)"},
}};
constexpr LocalizedText kNoThreat{u"电文表示当前没有威胁", u"No threat according to the message",
                                  u"電文では現在脅威なしとされています",
                                  u"메시지상 현재 위협 없음"};
constexpr LocalizedText kSettingLabel{u"NOAA 海啸（美国 / 国际）",
                                      u"NOAA tsunami (US / international)",
                                      u"NOAA 津波（米国・国際）", u"NOAA 쓰나미 (미국·국제)"};
constexpr LocalizedText kSourceLabel{
    u"NOAA 海啸预警中心（NTWC / PTWC）", u"NOAA Tsunami Warning Centers (NTWC / PTWC)",
    u"NOAA 津波警報センター（NTWC / PTWC）", u"NOAA 쓰나미 경보센터 (NTWC / PTWC)"};
// Neighbouring literals join with nothing between them. The English and Korean pieces therefore
// end in a space, while the Japanese one breaks inside a word and must not have one.
constexpr LocalizedText kInternationalNote{
    u"PTWC 国际威胁电文仅供各国主管部门参考，各国自行决定本国警报级别；此处不代表该国官方警报。",
    u"PTWC international threat messages are guidance for national authorities, who decide "
    u"their own alert levels. This is not an official alert of those countries.",
    u"PTWC の国際向け脅威情報は各国の担当機関への参考情報です。各国の警報等級は各国が決定し"
    u"ます。当該国の公式警報ではありません。",
    u"PTWC 국제 위협 메시지는 각국 당국을 위한 참고 정보이며, 경보 등급은 각국이 정합니다. "
    u"해당국의 공식 경보가 아닙니다.",
};

// The size must follow the number of rows: a row too many does not compile, and a row too few
// leaves a pair of empty views, which no two-letter prefix matches.
constexpr std::array<std::pair<QStringView, QStringView>, 30> kStateNames{{
    {u"AK", u"Alaska"},
    {u"WA", u"Washington"},
    {u"OR", u"Oregon"},
    {u"CA", u"California"},
    {u"HI", u"Hawaii"},
    {u"GU", u"Guam"},
    {u"MP", u"Northern Mariana Islands"},
    {u"AS", u"American Samoa"},
    {u"PR", u"Puerto Rico"},
    {u"VI", u"U.S. Virgin Islands"},
    {u"ME", u"Maine"},
    {u"NH", u"New Hampshire"},
    {u"MA", u"Massachusetts"},
    {u"RI", u"Rhode Island"},
    {u"CT", u"Connecticut"},
    {u"NY", u"New York"},
    {u"NJ", u"New Jersey"},
    {u"PA", u"Pennsylvania"},
    {u"DE", u"Delaware"},
    {u"MD", u"Maryland"},
    {u"VA", u"Virginia"},
    {u"NC", u"North Carolina"},
    {u"SC", u"South Carolina"},
    {u"GA", u"Georgia"},
    {u"FL", u"Florida"},
    {u"AL", u"Alabama"},
    {u"MS", u"Mississippi"},
    {u"LA", u"Louisiana"},
    {u"TX", u"Texas"},
    {u"DC", u"District of Columbia"},
}};

// Compares by case, so "AK" gives "Alaska" while "ak" comes back as "ak".
QString stateName(QStringView prefix) {
    for (const auto& [code, name] : kStateNames) {
        if (code == prefix) {
            return name.toString();
        }
    }
    return prefix.toString();
}

}  // namespace

// Reads the global locale at the time of the call. The result keeps its own code, so one made
// before a language change goes on answering in the old language.
NoaaStr NoaaStr::current() {
    return NoaaStr{canonicalLanguageCode(gCurrentAppLocale.languageCode)};
}

QString NoaaStr::leftHeader() const {
    return kLeftHeader.in(lang).toString();
}

QString NoaaStr::rightHeader() const {
    return kRightHeader.in(lang).toString();
}

// The enum value is the row index and is not checked. A level added to or moved within NoaaLevel
// needs the same change in kLevelNames, or names shift or the read runs past the sixth row.
QString NoaaStr::levelName(NoaaLevel level) const {
    return kLevelNames[static_cast<std::size_t>(level)].in(lang).toString();
}

// Indexed like levelName, with two rows.
QString NoaaStr::centerName(NoaaCenter center) const {
    return kCenterNames[static_cast<std::size_t>(center)].in(lang).toString();
}

QString NoaaStr::noThreat() const {
    return kNoThreat.in(lang).toString();
}

QString NoaaStr::settingLabel() const {
    return kSettingLabel.in(lang).toString();
}

QString NoaaStr::sourceLabel() const {
    return kSourceLabel.in(lang).toString();
}

QString NoaaStr::internationalNote() const {
    return kInternationalNote.in(lang).toString();
}

QString NoaaStr::zoneCount(int count) const {
    const QString n = QString::number(count);
    switch (textLanguageOf(lang)) {
        case TextLanguage::en:
            // Only 1 takes the singular; 0 gives "0 forecast zones".
            return n + (count == 1 ? QStringLiteral(" forecast zone")
                                   : QStringLiteral(" forecast zones"));
        case TextLanguage::ja:
            return n + QStringLiteral(" 予報区");
        case TextLanguage::ko:
            return n + QStringLiteral("개 예보구역");
        // Leaves the switch for the return below it, which also ends the function for a value
        // outside the enum.
        case TextLanguage::zh:
            break;
    }
    return n + QStringLiteral(" 个预报区");
}

namespace noaa_str {

QStringList summarizeNoaaZones(const QStringList& zoneCodes) {
    QStringList prefixes;
    for (const QString& code : zoneCodes) {
        // first(2) needs at least two characters, so a shorter code is dropped here and adds no
        // name.
        if (code.size() < 2) {
            continue;
        }
        const QString prefix = code.first(2);
        // Duplicates are removed by prefix before the lookup: "AKZ155", "HIZ001", "AKZ160" leave
        // "AK", "HI" and give "Alaska", "Hawaii".
        if (!prefixes.contains(prefix)) {
            prefixes.append(prefix);
        }
    }
    QStringList names;
    names.reserve(prefixes.size());
    for (const QString& prefix : prefixes) {
        names.append(stateName(prefix));
    }
    return names;
}

}  // namespace noaa_str
}  // namespace varnek
