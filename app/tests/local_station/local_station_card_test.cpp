/*
 * Checks the map card of the local station, and the helpers that turn an intensity into a class
 * and a colour tone, against a recording fake server and a virtual clock. The fixture puts a
 * snapshot or an address into the fake and emits its change signal; the tests then read the card
 * back through content(), its labels and its buttons. Whether the card counts as live depends on
 * the virtual clock at the moment of the signal, so the clock has to be moved before a snapshot is
 * published.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>

#include <cmath>
#include <limits>

#include "support/fakes/home_fakes.h"
#include "support/interface_language.h"
#include "support/qt_printers.h"
#include "support/virtual_clock.h"
#include "theme/jma_palette.h"
#include "ui/local_station/local_station_map_card.h"
#include "ui/local_station/local_station_views.h"
#include "ui/shindo/collapse_button.h"

namespace varnek {
namespace {

// A bound belongs to the class above it: 4.49 is still "4" while 4.5 is "5-". Below -0.5 there is
// no class, and neither is there one for a value that is not a number.
TEST(LocalStationViews, IntensityClassBoundsAreExclusiveAbove) {
    struct Case {
        double intensity;
        const char* code;  // null: no class
    };
    const Case cases[] = {
        {-3.0, nullptr}, {-0.51, nullptr},
        {-0.5, "0"},     {0.49, "0"},
        {0.5, "1"},      {3.49, "3"},
        {4.49, "4"},     {4.5, "5-"},
        {4.99, "5-"},    {5.0, "5+"},
        {5.5, "6-"},     {6.0, "6+"},
        {6.49, "6+"},    {6.5, "7"},
        {9.0, "7"},      {std::numeric_limits<double>::quiet_NaN(), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intensity);
        const std::optional<QString> code = local_station_views::intensityClass(c.intensity);
        // A null code becomes an empty optional, so one comparison covers both a wrong class and a
        // class given where none is due.
        EXPECT_EQ(code, c.code ? std::optional(QString::fromLatin1(c.code)) : std::nullopt);
    }
    // "0" has no tone of its own: it takes that of "1-".
    EXPECT_EQ(local_station_views::intensityTone(0.2), jma_palette::jmaToneForCode(u"1-"));
    // -1.0 lies below -0.5 and has no class, so the tone is a null pointer that callers have to
    // test before using it.
    EXPECT_EQ(local_station_views::intensityTone(-1.0), nullptr);
}

class LocalStationCardTest : public ::testing::Test {
protected:
    // Replaces the card of an earlier call, so a reference returned before is dead afterwards.
    // Without onClose the card has no close button.
    LocalStationMapCard& makeCard(std::function<void()> onClose = {}) {
        card = std::make_unique<LocalStationMapCard>(
            server, clock, [this] { ++opens; }, false, std::move(onClose));
        card->show();
        return *card;
    }
    // The snapshot has to be in the fake before the signal goes out, because the card is read
    // straight after the emit and shows what it found then.
    void publish(const LocalStationSnapshot& snapshot) {
        server.snapshotValue = snapshot;
        Q_EMIT server.changed();
    }

    testing::VirtualClock clock;
    testing::RecordingLocalStationServer server{std::make_shared<QStringList>()};
    // Declared after the clock and the server that the card is given, so that it is destroyed
    // before them.
    std::unique_ptr<LocalStationMapCard> card;
    int opens = 0;
};

TEST_F(LocalStationCardTest, ShowsDashesBeforeTheFirstSampleAndFollowsEachChange) {
    LocalStationMapCard& view = makeCard();
    EXPECT_EQ(view.width(), LocalStationMapCard::kWidth);
    const LocalStationMapCard::Content empty = view.content();
    EXPECT_FALSE(empty.live);
    EXPECT_EQ(empty.name, QStringLiteral("本地测站")) << "the processor's own name";
    EXPECT_EQ(empty.pga, QStringLiteral("—"));
    EXPECT_EQ(empty.intensity, QStringLiteral("—"));
    EXPECT_EQ(empty.maxPga, QStringLiteral("—"));
    EXPECT_FALSE(view.copyButton()->isEnabled()) << "no address yet";
    EXPECT_EQ(view.closeButton(), nullptr);
    for (const QLabel* label : view.findChildren<QLabel*>()) {
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_EQ(label->foregroundRole(), QPalette::WindowText) << "not the button's text colour";
    }

    // Set without a signal of its own: the publish below brings the address and the snapshot to
    // the card together.
    server.urlValue = QStringLiteral("https://192.168.1.20:8787/a1b2");
    LocalStationSnapshot phone;
    phone.metadata.name = QStringLiteral("iPhone");
    phone.shindo = 4.57;
    phone.currentGal = 81.26;
    phone.pgaGal = 120.456;
    phone.samples = 300;
    // One millisecond short of five seconds, the last age that still counts as live.
    phone.lastPacketAt = QDateTime::fromMSecsSinceEpoch(clock.nowMs() - 4'999, Qt::UTC);
    publish(phone);
    const LocalStationMapCard::Content live = view.content();
    EXPECT_TRUE(live.live);
    EXPECT_EQ(live.name, QStringLiteral("iPhone"));
    // The current reading has one decimal (81.26 gives 81.3) and the peak below has two (120.456
    // gives 120.46).
    EXPECT_EQ(live.pga, QStringLiteral("81.3 gal")) << "the current reading";
    EXPECT_EQ(live.intensity, QStringLiteral("4.6"));
    EXPECT_EQ(live.maxPga, QStringLiteral("120.46 gal")) << "the peak since the reset";
    // 4.57 lies from 4.5 up to 5.0, hence class "5-". The alpha is set by the same call on a copy
    // of the tone, so that the two colours can be compared exactly.
    QColor fill = jma_palette::jmaToneForCode(u"5-")->fill;
    fill.setAlphaF(0.92f);
    EXPECT_EQ(live.tileFill, fill);
    EXPECT_TRUE(view.copyButton()->isEnabled());

    // The quiet start value reads 0 with no class; liveness is judged at each change.
    clock.advance(1);
    // The packet's age is taken after the clock has moved, so it is 5'001 ms at the signal: past
    // the limit, although a sample has been counted.
    publish({.samples = 1,
             .lastPacketAt = QDateTime::fromMSecsSinceEpoch(clock.nowMs() - 5'001, Qt::UTC)});
    EXPECT_FALSE(view.content().live);
    EXPECT_EQ(view.content().intensity, QStringLiteral("0"));
    EXPECT_NE(view.content().tileFill, live.tileFill);
}

TEST_F(LocalStationCardTest, TheTileTakesTheClassColourAndThePhonesNameShowsAsTyped) {
    LocalStationMapCard& view = makeCard();
    struct Case {
        double shindo;
        const char* code;  // null: no class
        QString figure;
    };
    // An intensity without a class reads "0" instead of its negative value, and the tile takes a
    // fixed neutral colour in place of a tone.
    for (const Case& c :
         {Case{-3.0, nullptr, QStringLiteral("0")}, Case{4.5, "5-", QStringLiteral("4.5")},
          Case{6.5, "7", QStringLiteral("6.5")}}) {
        SCOPED_TRACE(c.shindo);
        // samples must be above 0 here, because with none the card shows a dash instead of a
        // figure.
        publish({.shindo = c.shindo, .samples = 5});
        EXPECT_EQ(view.content().intensity, c.figure);
        if (c.code) {
            QColor fill = jma_palette::jmaToneForCode(QString::fromLatin1(c.code))->fill;
            fill.setAlphaF(0.92f);
            EXPECT_EQ(view.content().tileFill, fill);
        } else {
            EXPECT_EQ(view.content().tileFill, QColor(0x2B, 0x3A, 0x47));
        }
    }

    LocalStationSnapshot phone;
    phone.metadata.name = QStringLiteral("<b>x</b>");
    publish(phone);
    const QLabel* name = nullptr;
    for (const QLabel* label : view.findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("<b>x</b>")) {
            name = label;
        }
    }
    ASSERT_NE(name, nullptr);
    // text() returns the markup unchanged in either format, so only the format shows that the
    // label will not render it as bold type.
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
}

TEST_F(LocalStationCardTest, SpeaksEachLanguage) {
    struct Case {
        const char* code;
        QString title;
        QString waiting;
        QString intensity;
    };
    const Case cases[] = {
        {"zh", QStringLiteral("本地测站"), QStringLiteral("等待"), QStringLiteral("震度")},
        {"en", QStringLiteral("Local stations"), QStringLiteral("Waiting"),
         QStringLiteral("Intensity")},
        {"ja", QStringLiteral("ローカル観測点"), QStringLiteral("待機"), QStringLiteral("震度")},
        {"ko", QStringLiteral("로컬 관측소"), QStringLiteral("대기"), QStringLiteral("진도")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const testing::InterfaceLanguage language{QString::fromLatin1(c.code)};
        // The default name is itself a text and would be shown in each language; only an empty
        // name lets the translated title take its place.
        server.snapshotValue.metadata.name.clear();
        LocalStationMapCard& view = makeCard();
        EXPECT_EQ(view.content().name, c.title) << "no name: the title stands in";
        QStringList texts;
        // Reads what is really on the labels, since content() does not cover the captions. The
        // snapshot has no packet, so the waiting text is expected.
        for (const QLabel* label : view.findChildren<QLabel*>()) {
            texts.append(label->text());
        }
        EXPECT_TRUE(texts.contains(c.title)) << texts.join(u'|').toStdString();
        EXPECT_TRUE(texts.contains(c.waiting));
        EXPECT_TRUE(texts.contains(c.intensity));
        EXPECT_TRUE(texts.contains(QStringLiteral("PGA")));
    }
}

TEST_F(LocalStationCardTest, AClickOpensThePageTheButtonsDoTheirOwnJob) {
    int closes = 0;
    // Passing a close callback is what gives this card its close button.
    LocalStationMapCard& view = makeCard([&closes] { ++closes; });
    server.urlValue = QStringLiteral("https://192.168.1.20:8787/a1b2");
    // Tells the card of the address; until then its copy button is disabled and the click below
    // would copy nothing.
    Q_EMIT server.changed();

    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(40, view.height() - 12));
    EXPECT_EQ(opens, 1);
    QTest::mouseClick(view.copyButton(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), server.urlValue);
    ASSERT_NE(view.closeButton(), nullptr);
    QTest::mouseClick(view.closeButton(), Qt::LeftButton);
    EXPECT_EQ(closes, 1);
    // Still 1 after the clicks on copy and close: neither of them passes through to the card and
    // opens the page.
    EXPECT_EQ(opens, 1);
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(opens, 2) << "the keyboard reaches it too";
}

}  // namespace
}  // namespace varnek
