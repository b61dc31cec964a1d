/*
 * Pins the fixed multilingual texts that users see: tsunami area names, the wizard's texts and the
 * NOAA texts. Each test asks for a text by language code and compares it with the exact wording,
 * so a changed word in a table has to be changed here as well. A shared rule runs through all
 * three groups: a language without texts of its own gets the Chinese ones. Apart from the test of
 * the current interface language, which changes that setting through guard objects, the tests pass
 * the language in and depend on no shared state.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "texts/jma_tsunami_areas.h"
#include "texts/noaa_str.h"
#include "texts/tsunami_area_names.h"
#include "texts/wizard_strings.h"
#include "support/interface_language.h"

namespace varnek {
namespace {

using namespace tsunami_area_names;

// Holds plain UTF-8 bytes, which the tests turn into QString with fromUtf8. Both area tests use
// it, so `name` is either one area name or a whole line of them.
struct AreaCase {
    const char* name;
    const char* language;
    const char* expected;
};

// The rows cover each way a lookup can end. Blanks around the name are dropped before the search,
// so "  陸奥湾 " is found. An unhandled or empty language code gives Chinese, as "fr" and "" do. A
// name that is in no table comes back trimmed but otherwise unchanged, and an empty name stays
// empty. Keys may be Japanese or Chinese, and units and states such as 厘米 and 已失效 go through the
// same lookup.
TEST(TsunamiAreaNames, PrintedAndCompletedRows) {
    const AreaCase cases[] = {
        {"  陸奥湾 ", "en", "Mutsu Bay"},
        {"陸奥湾", "ko", "무쓰만"},
        {"陸奥湾", "fr", "陆奥湾"},
        {"陸奥湾", "", "陆奥湾"},
        {"千葉県九十九里・外房", "zh", "千叶县九十九里·外房"},
        {"北海道日本海沿岸北部", "en", "Northern Sea of Japan coast of Hokkaido"},
        {"伊豆諸島", "en", "Izu Islands"},
        {"伊勢・三河湾", "zh", "伊势·三河湾"},
        {"奄美群島・トカラ列島", "ja", "奄美群島・トカラ列島"},
        {"宮古島・八重山地方", "ko", "미야코지마·야에야마 지방"},
        {"大分県豊後水道沿岸", "en", "Bungo Channel coast of Oita"},
        {"台湾", "zh", "中国台湾"},
        {"台湾", "en", "Taiwan, China"},
        {"乐东黎族自治县", "ja", "楽東黎族自治県"},
        {"台北东", "en", "E. Taipei"},
        {"宁德", "ja", "寧徳"},
        {"厦门", "ko", "하문"},
        {"海啸黄色警报", "en", "Tsunami advisory"},
        {"厘米", "ja", "センチメートル"},
        {"已失效", "ko", "만료"},
        {" 不存在的地方\t", "en", "不存在的地方"},
        {"", "en", ""},
    };
    for (const AreaCase& c : cases) {
        // The same name stands in several rows, so only name and language together tell which row
        // failed.
        SCOPED_TRACE(std::string(c.name) + " / " + c.language);
        EXPECT_EQ(localizedTsunamiArea(QString::fromUtf8(c.name), QString::fromUtf8(c.language)),
                  QString::fromUtf8(c.expected));
    }
}

// A line is cut at "·", each part is trimmed and translated on its own, and the parts are joined
// again with " · ". "A·B · " has three parts, the last one empty. That empty part is kept, so the
// result still ends in a separator: "A · B · ".
TEST(TsunamiAreaNames, RegionLinesAreSplitAtMiddleDots) {
    const AreaCase cases[] = {
        {"岩手県·宮城県", "en", "Iwate Prefecture · Miyagi Prefecture"},
        {" 台湾 · 海啸黄色警报 ", "ko", "중국 타이완 · 쓰나미 주의보"},
        {"A·B · ", "en", "A · B · "},
        // The katakana middle dot belongs to the area name and does not split.
        {"千葉県九十九里・外房", "en", "Kujukuri and Sotobo coast, Chiba"},
        {" 茨城県 ", "ja", "茨城県"},
    };
    for (const AreaCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            localizedTsunamiRegionLine(QString::fromUtf8(c.name), QString::fromUtf8(c.language)),
            QString::fromUtf8(c.expected));
    }
}

TEST(TsunamiAreaNames, OneJmaRowPerForecastAreaWithJapaneseAsKey) {
    const auto rows = jmaTsunamiAreaNames();
    EXPECT_EQ(rows.size(), 66U);
    // Fixes which row comes first, which the checks of size and uniqueness would not notice.
    EXPECT_EQ(rows.front().key, u"オホーツク海沿岸");
    // The set drops repeats, so 66 rows together with 66 distinct keys prove that no area is
    // listed twice.
    QSet<QString> keys;
    for (const LocalizedName& row : rows) {
        SCOPED_TRACE(row.key.toString().toStdString());
        keys.insert(row.key.toString());
        // The Japanese text must equal the key, so looking up a Japanese name in Japanese gives
        // the same name back.
        EXPECT_EQ(row.text.ja, row.key);
        EXPECT_FALSE(row.text.zh.isEmpty());
        EXPECT_FALSE(row.text.en.isEmpty());
        EXPECT_FALSE(row.text.ko.isEmpty());
        EXPECT_FALSE(row.text.zh.contains(u'・'));  // Chinese writes the middle dot "·"
    }
    EXPECT_EQ(keys.size(), 66);
}

TEST(WizardStrings, InstancePerLanguage) {
    EXPECT_EQ(WizardStrings::forLanguage(u"en").lang, TtsLanguage::en);
    EXPECT_EQ(WizardStrings::forLanguage(u"ja").lang, TtsLanguage::ja);
    EXPECT_EQ(WizardStrings::forLanguage(u"ko").lang, TtsLanguage::ko);
    EXPECT_EQ(WizardStrings::forLanguage(u"zh").lang, TtsLanguage::zh);
    // The code has to match as a whole: "ko_KR" is not cut down to "ko" and ends at Chinese like
    // any unknown code.
    EXPECT_EQ(WizardStrings::forLanguage(u"ko_KR").lang, TtsLanguage::zh);
    EXPECT_EQ(WizardStrings::forLanguage(u"ja").title, u"初期設定");
    EXPECT_EQ(WizardStrings::forLanguage(u"ko").title, u"초기 설정");
    EXPECT_EQ(WizardStrings::forLanguage(u"fr").title, u"设置向导");
    EXPECT_EQ(WizardStrings::forLanguage(u"en").countdownLabel, u"Wave arrival countdown");
}

// Word order differs by language: Japanese and Korean put the total before the current step, so
// the two numbers can't be filled in by position alone. The missing-voice text takes a language
// name that is already translated and puts it into the sentence as given.
TEST(WizardStrings, StepAndMissingVoice) {
    EXPECT_EQ(WizardStrings::forLanguage(u"zh").step(2), QStringLiteral("第 2 / 4 步"));
    EXPECT_EQ(WizardStrings::forLanguage(u"en").step(2), QStringLiteral("Step 2 of 4"));
    EXPECT_EQ(WizardStrings::forLanguage(u"ja").step(2), QStringLiteral("4 ステップ中 2"));
    EXPECT_EQ(WizardStrings::forLanguage(u"ko").step(2), QStringLiteral("4단계 중 2"));

    EXPECT_EQ(WizardStrings::forLanguage(u"en").missingVoice(QStringLiteral("Korean")),
              QStringLiteral("No Korean voice is installed, so the default one is used. Add one "
                             "in Windows \"Settings → Time & language → Speech\"."));
    EXPECT_TRUE(WizardStrings::forLanguage(u"ja")
                    .missingVoice(QStringLiteral("韓国語"))
                    .startsWith(QStringLiteral("韓国語の音声がインストールされていないため")));
    // A brace left in the result would mean that a placeholder was not filled in.
    EXPECT_FALSE(
        WizardStrings::forLanguage(u"ko").missingVoice(QStringLiteral("일본어")).contains(u'{'));
}

TEST(NoaaStr, TextsPerLanguage) {
    const NoaaStr en{QStringLiteral("en")};
    const NoaaStr ja{QStringLiteral("ja")};
    const NoaaStr ko{QStringLiteral("ko")};
    const NoaaStr zh{QStringLiteral("zh")};
    // German has no texts of its own here, so this instance has to answer in Chinese.
    const NoaaStr other{QStringLiteral("de")};
    // Chinese and Japanese share this header, so changing it for one of them breaks this check.
    EXPECT_EQ(zh.rightHeader(), ja.rightHeader());
    EXPECT_EQ(zh.rightHeader(), QStringLiteral("▼最大波高"));
    EXPECT_EQ(ko.leftHeader(), QStringLiteral("▼첫 파도(UTC)"));
    EXPECT_EQ(en.levelName(NoaaLevel::information),
              QStringLiteral("Tsunami Information Statement"));
    // Outside English, a level name is the translated word followed by the English one.
    EXPECT_EQ(ja.levelName(NoaaLevel::watch), QStringLiteral("津波ウォッチ Watch"));
    EXPECT_EQ(ko.levelName(NoaaLevel::cancelled), QStringLiteral("취소 Cancelled"));
    EXPECT_EQ(other.levelName(NoaaLevel::advisory), QStringLiteral("海啸注意 Advisory"));
    EXPECT_EQ(en.centerName(NoaaCenter::ntwc),
              QStringLiteral("National Tsunami Warning Center (Palmer, AK)"));
    EXPECT_EQ(zh.centerName(NoaaCenter::ptwc),
              QStringLiteral("太平洋海啸预警中心（夏威夷檀香山）"));
    EXPECT_EQ(ja.settingLabel(), QStringLiteral("NOAA 津波（米国・国際）"));
    EXPECT_EQ(ko.sourceLabel(), QStringLiteral("NOAA 쓰나미 경보센터 (NTWC / PTWC)"));
    EXPECT_EQ(en.noThreat(), QStringLiteral("No threat according to the message"));
    EXPECT_TRUE(zh.internationalNote().startsWith(QStringLiteral("PTWC 国际威胁电文")));

    // English uses the singular for exactly 1, so 0 takes the plural "zones". The other languages
    // have one form for every count.
    EXPECT_EQ(en.zoneCount(1), QStringLiteral("1 forecast zone"));
    EXPECT_EQ(en.zoneCount(2), QStringLiteral("2 forecast zones"));
    EXPECT_EQ(en.zoneCount(0), QStringLiteral("0 forecast zones"));
    EXPECT_EQ(ja.zoneCount(3), QStringLiteral("3 予報区"));
    EXPECT_EQ(ko.zoneCount(3), QStringLiteral("3개 예보구역"));
    EXPECT_EQ(other.zoneCount(3), QStringLiteral("3 个预报区"));
}

TEST(NoaaStr, CurrentFollowsTheInterfaceLanguage) {
    EXPECT_EQ(NoaaStr::current().lang, QStringLiteral("zh"));
    {
        // The guard needs a name: a temporary would be destroyed at the end of its own statement,
        // before the text is read.
        const testing::InterfaceLanguage korean(QStringLiteral("ko"));
        EXPECT_EQ(NoaaStr::current().leftHeader(), QStringLiteral("▼첫 파도(UTC)"));
    }
    // "iw" is the old code for Hebrew. It is reported as "he", and since Hebrew has no texts of
    // its own, the header is the Chinese one.
    const testing::InterfaceLanguage hebrew(QStringLiteral("iw"));
    EXPECT_EQ(NoaaStr::current().lang, QStringLiteral("he"));
    EXPECT_EQ(NoaaStr::current().leftHeader(), QStringLiteral("▼预计首波(UTC)"));
}

// The first two letters of a zone code pick the state, and states keep the order in which they
// first appear. AKZ155 and AKZ171 therefore give one "Alaska". An unknown prefix such as QQ stands
// for itself, "X" and "" are too short and are skipped, and a bare "MP" is enough for a name.
TEST(NoaaStr, ZoneSummaryNamesEachStateOnce) {
    EXPECT_EQ(noaa_str::summarizeNoaaZones({"AKZ155", "AKZ171", "WAZ530", "X", "GUZ001", "QQZ001"}),
              (QStringList{"Alaska", "Washington", "Guam", "QQ"}));
    EXPECT_EQ(noaa_str::summarizeNoaaZones({"VIZ001", "DCZ001", "PRZ001", "VIZ002", "MP", ""}),
              (QStringList{"U.S. Virgin Islands", "District of Columbia", "Puerto Rico",
                           "Northern Mariana Islands"}));
    EXPECT_TRUE(noaa_str::summarizeNoaaZones({}).isEmpty());
}

}  // namespace
}  // namespace varnek
