/*
 * Checks how MaxShindoCard turns the highest intensity and acceleration into texts and colours,
 * and when the widget shows and repaints itself. The first tests call the static contentFor with a
 * ready summary and a language. The view tests put stations into earthquakeProvider through a
 * ProviderScope, and a card built on the same scope follows them.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <limits>

#include "state/sources/earthquake_provider.h"
#include "support/interface_language.h"
#include "ui/shindo/max_shindo_card.h"

namespace varnek::max_shindo_card_test {

// An omitted pga stays empty, meaning that the station reports no acceleration.
Station reading(const QString& id, std::optional<double> shindo, std::optional<double> pga = {}) {
    Station station;
    station.id = id;
    station.shindo = shindo;
    station.pga = pga;
    return station;
}

TEST(MaxShindoCardContent, ClassDigitSignAndToneOfTheMaximum) {
    struct Case {
        double shindo;
        QString code;
        QString digit;
        QString sign;
    };
    // The values sit around the class limits: 4.49 is still 4, while 4.5 is already lower 5.
    // Intensities below 0.5, negative ones included, have the code 1- but show the digit 0 without
    // a sign. The minus shown is U+2212, not the ASCII hyphen used in the code.
    const std::vector<Case> cases{
        {0.3, "1-", "0", ""},       {-1.2, "1-", "0", ""}, {4.49, "4", "4", ""},
        {4.5, "5-", "5", "\u2212"}, {5.2, "5+", "5", "+"}, {5.7, "6-", "6", "\u2212"},
        {6.5, "7", "7", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shindo);
        const auto content =
            MaxShindoCard::contentFor(MaxShindoSummary{c.shindo, std::nullopt}, TextLanguage::en);
        ASSERT_TRUE(content);
        EXPECT_EQ(content->classCode, c.code);
        EXPECT_EQ(content->digit, c.digit);
        EXPECT_EQ(content->sign, c.sign);
    }
    const auto lowest = MaxShindoCard::contentFor(MaxShindoSummary{-1.2, {}}, TextLanguage::en);
    EXPECT_EQ(lowest->fill, QColor(0x8CEBFF));
    EXPECT_EQ(lowest->ink, QColor(0x07141A));
    // Without a summary there is no content, which is the state in which the card hides.
    EXPECT_FALSE(MaxShindoCard::contentFor(std::nullopt, TextLanguage::en));
}

TEST(MaxShindoCardContent, AccelerationBarAndLabelsPerLanguage) {
    struct Case {
        std::optional<double> pga;
        TextLanguage language;
        QString accel;
    };
    // Below 100 the value gets one decimal, and the format is chosen before rounding: 99.96
    // becomes 100.0, while 100.4 becomes 100. Values above the scale are capped at 980 with a
    // suffix in the language, and a missing acceleration shows a dash.
    const std::vector<Case> cases{
        {99.96, TextLanguage::en, "100.0 gal"},   {100.4, TextLanguage::en, "100 gal"},
        {1024, TextLanguage::en, "980 gal+"},     {1024, TextLanguage::zh, "980 gal 以上"},
        {1024, TextLanguage::ko, "980 gal 이상"}, {std::nullopt, TextLanguage::en, "—"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.accel.toStdString());
        const auto content = MaxShindoCard::contentFor(MaxShindoSummary{3.0, c.pga}, c.language);
        EXPECT_EQ(content->accel, c.accel);
    }
    const auto zh = MaxShindoCard::contentFor(MaxShindoSummary{3.0, {}}, TextLanguage::zh);
    EXPECT_EQ(zh->title, QStringLiteral("强震最大震度"));
    EXPECT_EQ(zh->accelLabel, QStringLiteral("最大加速度"));
    const auto ja = MaxShindoCard::contentFor(MaxShindoSummary{3.0, {}}, TextLanguage::ja);
    EXPECT_EQ(ja->title, QStringLiteral("強震最大震度"));
}

// The scope and the host are members, so they outlive the cards that the tests create on the
// stack. A card leaves its parent when it is destroyed, and the host does not delete it again.
class MaxShindoCardView : public ::testing::Test {
protected:
    void setStations(const QList<Station>& stations) {
        scope.read(earthquakeProvider).setStations(stations);
    }

    testing::InterfaceLanguage english{QStringLiteral("en")};
    ProviderScope scope;
    QWidget host;
};

TEST_F(MaxShindoCardView, HiddenWithoutAFiniteIntensity) {
    MaxShindoCard card(scope, 8, &host);
    EXPECT_TRUE(card.isHidden());
    EXPECT_FALSE(card.content());
    // One station has no intensity and the other a NaN. The 50 gal alone do not bring the card up.
    setStations(
        {reading("a", std::nullopt, 50.0), reading("b", std::numeric_limits<double>::quiet_NaN())});
    EXPECT_TRUE(card.isHidden());
    setStations({reading("a", std::nullopt, 50.0), reading("b", 2.2)});
    // isHidden is used because the host is never shown here, so isVisible would be false in any
    // case.
    EXPECT_FALSE(card.isHidden());
    // The acceleration of a station without an intensity still counts.
    EXPECT_EQ(card.content()->accel, QStringLiteral("50.0 gal"));
    // The two maxima are taken independently: the digit comes from station b, the acceleration
    // from station a.
    EXPECT_EQ(card.content()->digit, QStringLiteral("2"));
    EXPECT_EQ(card.width(), MaxShindoCard::kWidth);
    setStations({});
    EXPECT_TRUE(card.isHidden());
}

TEST_F(MaxShindoCardView, RepaintsOnlyWhenTheMaximumChanges) {
    setStations({reading("a", 4.6, 300.0)});
    MaxShindoCard card(scope, 8, &host);
    host.resize(200, 300);
    host.show();
    QCoreApplication::processEvents();
    int paints = 0;
    struct Counter : QObject {
        int* count;
        explicit Counter(int* c) : count(c) {}
        bool eventFilter(QObject*, QEvent* event) override {
            *count += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } counter(&paints);
    // Installed after the first events were processed, so the initial paint is not counted.
    card.installEventFilter(&counter);
    // A commit that moves other stations but not the maxima.
    setStations({reading("a", 4.6, 300.0), reading("b", 1.0, 2.0)});
    QCoreApplication::processEvents();
    EXPECT_EQ(paints, 0);
    // The intensity stays at 4.6. A change of the acceleration alone is enough for a repaint.
    setStations({reading("a", 4.6, 310.0)});
    QCoreApplication::processEvents();
    EXPECT_GE(paints, 1);
    EXPECT_EQ(card.content()->accel, QStringLiteral("310 gal"));
}

TEST_F(MaxShindoCardView, TileIsPaintedInTheClassFill) {
    setStations({reading("a", 6.2, 700.0)});
    MaxShindoCard card(scope, 8, &host);
    const QImage image = card.grab().toImage();
    // Left part of the tile, clear of the digit: the "6+" fill.
    const QColor tile = image.pixelColor(14, 8 + 8 + 16 + 6 + 10);
    EXPECT_EQ(tile, QColor(0x8A00FF));
    // The class 6+ is spoken as "6-upper", since a bare sign is easily lost when read aloud.
    EXPECT_EQ(card.accessibleName(), QStringLiteral("Max intensity, 6-upper, Peak accel. 700 gal"));
}

}  // namespace varnek::max_shindo_card_test
