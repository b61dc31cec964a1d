/*
 * Pins the exact wording that is handed to speech synthesis: early warnings, earthquake reports,
 * tsunami bulletins and tsunami observations in Chinese, English, Japanese and Korean. Small
 * builders make the events, and tables pair a language and an event with the whole expected
 * sentence, so a changed punctuation mark fails a case. Texts with a clock time need the local
 * zone set to Japan first. The last tests cover what happens to a finished text, namely cutting it
 * to length and wrapping it in SAPI markup, and the mapping of language codes.
 */
#include <gtest/gtest.h>

#include <QTimeZone>

#include "services/tts/tts_messages.h"
#include "support/local_time_zone.h"

namespace varnek {
namespace {

using testing::LocalTimeZone;

constexpr TtsLanguage kZh = TtsLanguage::zh;
constexpr TtsLanguage kEn = TtsLanguage::en;
constexpr TtsLanguage kJa = TtsLanguage::ja;
constexpr TtsLanguage kKo = TtsLanguage::ko;

// The values are chosen so that rounding shows: 37.456 is spoken as 37.46, -137.2 as -137.20 and a
// depth of 9.6 as 10. The magnitude appears in none of the expected texts.
EarthquakeEvent notoQuake() {
    EarthquakeEvent event;
    event.originTime = QStringLiteral("2024-01-01T07:10:09Z");  // 16:10 in Japan
    event.hypoCenter = QStringLiteral("石川県能登地方");
    event.latitude = 37.456;
    event.longitude = -137.2;
    event.depthKm = 9.6;
    event.magnitude = 7.6;
    event.maxShindo = QStringLiteral("7");
    event.source = QStringLiteral("JMA");
    return event;
}

// Works on its own copy of the event, so the shared quake stays unchanged. The place may also be a
// real name, as in the cases that vary only the intensity.
EarthquakeEvent unnamed(EarthquakeEvent event, const QString& place, const QString& shindo,
                        std::optional<double> estimate) {
    event.hypoCenter = place;
    event.maxShindo = shindo;
    event.maxEstimatedIntensity = estimate;
    return event;
}

TEST(TtsMessages, EarlyWarningInEveryLanguage) {
    const EarthquakeEvent quake = notoQuake();
    // With an empty place the coordinates are spoken, and with neither an intensity nor an
    // estimate a dash stands in for the number.
    const EarthquakeEvent noPlace = unnamed(quake, QString(), QStringLiteral("-"), std::nullopt);
    // A "-" as the place counts as no name, just like an empty one. Without an intensity class the
    // estimate is used, and 4.6 is spoken as 5.
    const EarthquakeEvent dashPlace = unnamed(quake, QStringLiteral("-"), QString(), 4.6);
    struct Case {
        TtsLanguage language;
        EarthquakeEvent event;
        // Chooses between the two sentences: the warning names the regions, while the other one
        // names the epicentre and the intensity.
        bool warning;
        // Used by the warning only, where names are trimmed and blanks and repeats dropped: four
        // entries in the first case leave two names. Without a warning, 富山県 is passed in and must
        // not be spoken.
        QStringList regions;
        QString expected;
    };
    const Case cases[] = {
        {kZh,
         quake,
         true,
         {"石川県能登", " 石川県能登 ", "", "富山県"},
         "这是紧急地震速报，石川県能登、富山県，请注意强烈摇晃。"},
        {kEn,
         quake,
         true,
         {},
         "This is an emergency earthquake warning. Please beware of strong shaking."},
        {kJa,
         quake,
         true,
         {"新潟県上越"},
         "これは緊急地震速報です。新潟県上越。強い揺れに警戒してください。"},
        {kKo, quake, true, {"A", "B"}, "긴급지진속보입니다. A、B. 강한 흔들림에 주의하십시오."},
        {kZh,
         unnamed(quake, "石川県能登地方", " 6+ ", std::nullopt),
         false,
         {"富山県"},
         "石川県能登地方发生地震，预估最大震度6+。"},
        {kJa,
         unnamed(quake, "石川県能登地方", "5-", std::nullopt),
         false,
         {},
         "石川県能登地方で地震が発生しました。推定最大震度は5-です。"},
        {kKo, noPlace, false, {}, "37.46, -137.20에서 지진이 발생했습니다. 예상 최대 진도 —."},
        {kEn,
         dashPlace,
         false,
         {},
         "An earthquake occurred near 37.46, -137.20. Estimated maximum intensity 5."},
        {kZh, noPlace, false, {}, "37.46, -137.20发生地震，预估最大震度—。"},
    };
    for (const Case& c : cases) {
        // The cases have no name, so the expected sentence identifies the one that failed.
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(TtsMessages::eew(c.language, c.event, c.warning, c.regions), c.expected);
    }
}

TEST(TtsMessages, WarningRegionsAreTheNamedOnesOfClassFiveLowerOrMore) {
    // 甲 is too weak with 4, and 戊 has no class. The unnamed region is dropped in spite of its 7,
    // while "over" counts as strong enough. The names come back trimmed and in the order of the
    // forecast.
    const TtsMessages::RegionForecast forecast = {{"甲", "4"},    {" 乙 ", "5-"}, {"  ", "7"},
                                                  {"丙", "over"}, {"丁", "6+"},   {"戊", "-"}};
    EXPECT_EQ(TtsMessages::warningRegionsFrom(forecast), QStringList({"乙", "丙", "丁"}));
}

TEST(TtsMessages, EarthquakeReportInEveryLanguage) {
    // POSIX zone strings count hours west of UTC, so JST-9 is nine hours ahead of it. That turns
    // the origin time of 07:10 UTC into the 16:10 of the expected texts.
    const LocalTimeZone japan("JST-9");
    const EarthquakeEvent quake = notoQuake();
    // An origin time that cannot be parsed leaves out the date and the time, and the rest of the
    // report is still spoken.
    EarthquakeEvent unreadable = quake;
    unreadable.originTime = QStringLiteral("not a time");
    // A source of blanks counts as none, so the heading starts without a name: 地震信息 instead of
    // JMA地震信息. The heading is the same in all four languages.
    EarthquakeEvent noSource = quake;
    noSource.source = QStringLiteral("  ");
    // The estimate of 3.4 is rounded down to 3, the counterpart of 4.6 becoming 5 in the early
    // warning.
    const EarthquakeEvent estimated = unnamed(quake, quake.hypoCenter, QStringLiteral("-"), 3.4);
    struct Case {
        TtsLanguage language;
        EarthquakeEvent event;
        QString expected;
    };
    const Case cases[] = {
        {kZh, quake,
         "JMA地震信息，1月1日16时10分左右，石川県能登地方发生了地震，推测最大震度7，震源深度10千米"
         "。"},
        {kZh, unreadable,
         "JMA地震信息，左右，石川県能登地方发生了地震，推测最大震度7，震源深度10千米。"},
        {kEn, quake,
         "JMA地震信息. At about January 1, 16:10, an earthquake occurred near 石川県能登地方. "
         "Estimated maximum intensity 7, depth 10 kilometers."},
        {kJa, noSource,
         "地震信息。1月1日16時10分ごろ、石川県能登地方で地震が発生しました。推定最大震度7、震源の深"
         "さ10キロです。"},
        {kKo, estimated,
         "JMA地震信息. 1월 1일 16시 10분경, 石川県能登地方에서 지진이 발생했습니다. 예상 최대 진도 "
         "3, "
         "진원 깊이 10킬로미터."},
        {kEn, noSource,
         "地震信息. At about January 1, 16:10, an earthquake occurred near 石川県能登地方. "
         "Estimated maximum intensity 7, depth 10 kilometers."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(TtsMessages::quakeInfo(c.language, c.event), c.expected);
    }
}

// Leaves the kind and the textual height at their defaults. The callers set those themselves where
// a case needs them.
TsunamiAreaInfo area(const QString& name, const QString& section, std::optional<QString> grade,
                     std::optional<double> height = std::nullopt, const QString& unit = {}) {
    TsunamiAreaInfo info;
    info.name = name;
    info.section = section;
    info.grade = std::move(grade);
    info.maxHeight = height;
    info.maxHeightUnit = unit;
    return info;
}

// Four alerts that are spoken as one bulletin. Together they cover the ways an area gets its grade
// and its height, and the entries that must be left out.
QList<TsunamiAlert> tsunamiBulletins() {
    const QString forecast = QStringLiteral("Forecast");
    TsunamiAlert first;
    // Has no grade, so the kind set below decides that it is an advisory. Its 30 cm are spoken as
    // 0.3 meters.
    TsunamiAreaInfo miyagi = area("宮城県", forecast, std::nullopt, 30, "cm");
    miyagi.kind = QStringLiteral("津波注意報");
    // Only 岩手県 and 宮城県 may be spoken: 乙区 is not in the forecast section, and the grade of 丙区 is
    // below an advisory.
    first.areas = {area("岩手県", forecast, "大津波警報", 3, "m"), miyagi,
                   area("乙区", "Estimation", "津波警報"), area("丙区", forecast, "津波予報")};
    first.regions = {"丁区"};  // the forecast areas win

    TsunamiAlert second;
    // Has no numeric height, so the text is used after trimming: " 1.5 " with the unit m is spoken
    // as 1.5 meters.
    TsunamiAreaInfo measured = area("甲区", forecast, "津波警報");
    measured.maxHeightText = QStringLiteral(" 1.5 ");
    measured.maxHeightUnit = QStringLiteral("m");
    // 岩手県 repeats the grade it has in the first alert and must be spoken once, with the height
    // given there. 宮城県 has another grade here, so it appears under the warnings as well as under
    // the advisories.
    second.areas = {area("岩手県", forecast, "大津波警報"), measured,
                    area("宮城県", forecast, "津波警報")};

    TsunamiAlert regionsOnly;
    // There are no areas to take a grade from, so the advisory named in the headline applies to
    // the regions. The blank entry and the second 戊区 are dropped.
    regionsOnly.headline = QStringLiteral("津波注意報を発表しました");
    regionsOnly.regions = {"戊区", " ", "戊区"};

    TsunamiAlert cancelled = first;
    cancelled.cancelled = true;
    // 己区 occurs in the cancelled alert only, so it would show up in the bulletin if that alert
    // were not skipped.
    cancelled.areas.append(area("己区", forecast, "津波警報"));
    return {first, second, regionsOnly, cancelled};
}

TEST(TtsMessages, TsunamiBulletinGroupsTheAreasByGradeInEveryLanguage) {
    const QList<TsunamiAlert> alerts = tsunamiBulletins();
    // The groups run from major warnings down to advisories, and within a group the areas keep the
    // order of the alerts. Prefecture names are translated, as 岩手県 becomes Iwate Prefecture, while
    // a name such as 甲区 is spoken as it came.
    const std::pair<TtsLanguage, QString> cases[] = {
        {kZh,
         "现在，大海啸警报、海啸警报、海啸注意报等避难情报发布。"
         "发布大海啸警报的地区如下。岩手县，推测到达高度3米。"
         "发布海啸警报的地区如下。甲区，推测到达高度1.5米。宫城县。"
         "发布海啸注意报的地区如下。宫城县，推测到达高度0.3米。戊区。"},
        {kEn,
         "Now, major tsunami warnings、tsunami warnings、tsunami advisories and other evacuation "
         "information have been issued."
         "Areas under major tsunami warnings are as follows. Iwate Prefecture, estimated height 3 "
         "meters。"
         "Areas under tsunami warnings are as follows. 甲区, estimated height 1.5 meters。Miyagi "
         "Prefecture。"
         "Areas under tsunami advisories are as follows. Miyagi Prefecture, estimated height 0.3 "
         "meters。戊区。"},
        {kJa,
         "現在、大津波警報、津波警報、津波注意報など避難情報が発令されました。"
         "大津波警報が発表されている地域は次のとおりです。岩手県、推定到達高度3メートル。"
         "津波警報が発表されている地域は次のとおりです。甲区、推定到達高度1.5メートル。宮城県。"
         "津波注意報が発表されている地域は次のとおりです。宮城県、推定到達高度0.3メートル。戊区。"},
        {kKo,
         "현재 대해일 경보、해일 경보、해일 주의보 등 대피 정보가 발령되었습니다."
         "대해일 경보가 발령된 지역은 다음과 같습니다. 이와테현, 예상 도달 높이 3미터。"
         "해일 경보가 발령된 지역은 다음과 같습니다. 甲区, 예상 도달 높이 1.5미터。미야기현。"
         "해일 주의보가 발령된 지역은 다음과 같습니다. 미야기현, 예상 도달 높이 0.3미터。戊区。"},
    };
    for (const auto& [language, expected] : cases) {
        SCOPED_TRACE(expected.toStdString());
        EXPECT_EQ(TtsMessages::tsunamiBulletin(language, alerts), expected);
    }
}

TEST(TtsMessages, TsunamiBulletinWithoutAdvisoryOrWarningIsSilent) {
    // The level, the area and the region all point to a mere forecast, which is not enough to
    // break the silence.
    TsunamiAlert forecastOnly;
    forecastOnly.level = QStringLiteral("津波予報");
    forecastOnly.headline = QStringLiteral("若干の海面変動");
    forecastOnly.areas = {area("岩手県", "Forecast", "津波予報")};
    forecastOnly.regions = {"岩手県"};
    // Still carries the areas of a major warning, so only the cancelled flag can keep it silent.
    TsunamiAlert cancelled = tsunamiBulletins().front();
    cancelled.cancelled = true;
    EXPECT_EQ(TtsMessages::tsunamiBulletin(kZh, {forecastOnly, cancelled}), QString());
    EXPECT_EQ(TtsMessages::tsunamiBulletin(kEn, {}), QString());
}

TsunamiStationInfo station(const QString& name) {
    TsunamiStationInfo info;
    info.name = name;
    return info;
}

TEST(TtsMessages, TsunamiObservationInEveryLanguage) {
    const LocalTimeZone japan("JST-9");
    TsunamiAlert alert;
    // 07:30 UTC is 16:30 in Japan. The issue time below says 16:40, so the spoken minute tells
    // which of the two was read.
    alert.reportedAt = QDateTime(QDate(2024, 1, 1), QTime(7, 30), QTimeZone::utc());
    alert.issueTime = QStringLiteral("2024/01/01 16:40:00");  // not used while reportedAt is set
    // The current height is converted from 30 cm to 0.3 meters and the condition is trimmed.
    // Chinese translates 上昇中, and the other three languages speak it unchanged.
    TsunamiStationInfo kuji = station("久慈港");
    kuji.currentHeight = 30;
    kuji.maxHeightUnit = QStringLiteral("cm");
    kuji.currentCondition = QStringLiteral(" 上昇中 ");
    // Without a current height the maximum is spoken. Observations have one decimal, so 3 becomes
    // 3.0, whereas the bulletin says 3.
    TsunamiStationInfo miyako = station("宮古");
    miyako.maxHeight = 3;
    miyako.maxHeightUnit = QStringLiteral("m");
    // The height is given only as a word and not as a number, so it is spoken as unknown, while
    // the condition still follows.
    TsunamiStationInfo kamaishi = station("釜石");
    kamaishi.currentHeightText = QStringLiteral("微弱");
    kamaishi.currentCondition = QStringLiteral("横ばい");
    // The station with a blank name comes first to show that it is skipped without leaving a stray
    // separator.
    alert.stations = {station(" "), kuji, miyako, kamaishi};

    const std::pair<TtsLanguage, QString> cases[] = {
        {kZh,
         "1月1日16时30分现在，海啸观测信息如下。久慈港，0.3米左右，上升中。宮古，3.0米左右。"
         "釜石，波高不明，持平。"},
        {kEn,
         "As of January 1, 16:30, tsunami observation information is as follows. "
         "久慈港，about 0.3 meters，上昇中。宮古，about 3.0 meters。釜石，height "
         "unknown，横ばい。"},
        {kJa,
         "1月1日16時30分現在、津波観測情報をお知らせします。久慈港，およそ0.3メートル，上昇中。"
         "宮古，およそ3.0メートル。釜石，height unknown，横ばい。"},
        {kKo,
         "1월 1일 16시 30분 현재, 해일 관측 정보는 다음과 같습니다. 久慈港，약 0.3미터，上昇中。"
         "宮古，약 3.0미터。釜石，height unknown，横ばい。"},
    };
    for (const auto& [language, expected] : cases) {
        SCOPED_TRACE(expected.toStdString());
        EXPECT_EQ(TtsMessages::tsunamiObservation(language, alert), expected);
    }

    // Without a report instant the issue time is read, slashes and all, in local time.
    alert.reportedAt.reset();
    EXPECT_TRUE(TtsMessages::tsunamiObservation(kZh, alert).startsWith(u"1月1日16时40分现在"));
    // With neither time readable the text starts at 现在, without a date.
    alert.issueTime = QStringLiteral("unknown");
    EXPECT_TRUE(TtsMessages::tsunamiObservation(kZh, alert).startsWith(u"现在，"));

    // When no station has a name, nothing is spoken at all, not even the opening sentence.
    alert.stations = {station(""), station("  ")};
    EXPECT_EQ(TtsMessages::tsunamiObservation(kZh, alert), QString());
}

TEST(TtsMessages, ClampCutsLongTextsAtAPauseMark) {
    // 4000 characters is the longest text that passes unchanged.
    const QString exact(4000, u'字');
    EXPECT_EQ(tts_messages::clampSpeech(exact), exact);

    // Punctuation only before index 2,000 does not count.
    const QString unbroken = QString(1999, u'字') + u'。' + QString(2001, u'字');
    EXPECT_EQ(tts_messages::clampSpeech(unbroken), unbroken.left(2000) + QStringLiteral("……"));

    QString sentences = QString(4100, u'字');
    sentences[2500] = u'。';
    // Of two usable marks the later one wins, and it is kept: index 3200 gives 3201 characters. An
    // ASCII comma counts as well as the full-width stop.
    sentences[3200] = u',';
    EXPECT_EQ(tts_messages::clampSpeech(sentences), sentences.left(3201) + QStringLiteral("……"));

    // The space that ends the kept part is not spoken before the ellipsis.
    QString spaced = QString(4100, u'a');
    // The space at 3500 is the last pause mark, which would keep 3501 characters. Trimming then
    // removes both spaces and leaves 3499.
    spaced[3500] = u' ';
    spaced[3499] = u' ';
    EXPECT_EQ(tts_messages::clampSpeech(spaced), spaced.left(3499) + QStringLiteral("……"));

    // A cut at 2,000 never leaves half of a character outside the basic plane.
    QString wide = QStringLiteral("x");
    while (wide.size() < 4101) {
        wide += QString::fromUcs4(U"\U00020000");
    }
    // Checks the setup: the cut at 2000 must really hit the middle of a pair.
    ASSERT_TRUE(wide.at(1999).isHighSurrogate());
    EXPECT_EQ(tts_messages::clampSpeech(wide), wide.left(1999) + QStringLiteral("……"));
}

TEST(TtsMessages, SapiMarkupWrapsTheEscapedText) {
    using tts_messages::buildSapiXml;
    // The single quote stays as it is, while the double quote is escaped because names also go
    // into a quoted attribute.
    EXPECT_EQ(tts_messages::escapeXmlText(QStringLiteral("<a & \"b\" 'c'>")),
              QStringLiteral("&lt;a &amp; &quot;b&quot; 'c'&gt;"));
    struct Case {
        std::optional<QString> voice;
        std::optional<QString> language;
        int volume;
        int rate;
        int pitch;
        QString expected;
    };
    // A voice name wins over a language, and blank ones count as absent. Volume 100, rate 0 and
    // pitch 0 produce no element. Values out of range are limited: a rate of -20 becomes -10 and a
    // pitch of 30 becomes 10. A volume of 150 still gets its element, at level 100, although an
    // exact 100 gets none.
    const Case cases[] = {
        {std::nullopt, std::nullopt, 100, 0, 0, "a&amp;b"},
        {" Ann & Bo ", " 804 ", 50, 3, -2,
         R"(<voice required="Name=Ann &amp; Bo"><pitch middle="-2"><rate speed="3"><volume level="50">a&amp;b</volume></rate></pitch></voice>)"},
        {"  ", " 411 ", 100, 0, 0, R"(<voice required="Language=411">a&amp;b</voice>)"},
        {std::nullopt, " ", 150, -20, 30,
         R"(<pitch middle="10"><rate speed="-10"><volume level="100">a&amp;b</volume></rate></pitch>)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(
            buildSapiXml(QStringLiteral("a&b"), c.voice, c.language, c.volume, c.rate, c.pitch),
            c.expected);
    }
}

TEST(TtsLanguage, CodesMapToTheFourLanguagesAndTheirTexts) {
    EXPECT_EQ(tts_language::fromCode(u"en"), TtsLanguage::en);
    EXPECT_EQ(tts_language::fromCode(u"ja"), TtsLanguage::ja);
    EXPECT_EQ(tts_language::fromCode(u"ko"), TtsLanguage::ko);
    // Codes are matched exactly, so upper case or a region suffix also ends at the Chinese
    // default.
    for (const QStringView other : {u"zh", u"", u"EN", u"ko-KR"}) {
        EXPECT_EQ(tts_language::fromCode(other), TtsLanguage::zh);
    }
    EXPECT_EQ(tts_language::label(TtsLanguage::ko), u"한국어");
    EXPECT_EQ(tts_language::localeCode(TtsLanguage::ja), u"ja-JP");
    // These are the hexadecimal Windows language ids, written without a prefix as the SAPI markup
    // expects them.
    EXPECT_EQ(tts_language::sapiLanguageId(TtsLanguage::zh), u"804");
    EXPECT_EQ(tts_language::sapiLanguageId(TtsLanguage::en), u"409");
}

}  // namespace
}  // namespace varnek
