/*
 * Checks the intensity legend in two ways: its list of swatches as plain data, and the live card
 * laid over a widget that counts presses. The widget tests share a page on which the map lies
 * lowest, and clicks go to the topmost child that takes the mouse, so they show what the card lets
 * through and what its close button keeps. The fixture fixes the interface language to English;
 * one test puts other localizations on the page.
 */
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>

#include "l10n/app_localizations_delegate.h"
#include "support/interface_language.h"
#include "ui/shindo/collapse_button.h"
#include "ui/shindo/shindo_legend.h"

namespace varnek::shindo_legend_test {

TEST(ShindoLegendItems, SwatchesGrowWithTheClassAndLabelsFollowTheLanguage) {
    const QList<ShindoLegend::Item> items = ShindoLegend::items(TextLanguage::en);
    ASSERT_EQ(items.size(), 9);
    EXPECT_DOUBLE_EQ(items.front().side, 12.48);
    EXPECT_DOUBLE_EQ(items.back().side, 16.32);
    // Tests every neighbouring pair, since the two end values alone would let classes in between
    // share a size.
    for (qsizetype i = 1; i < items.size(); ++i) {
        EXPECT_GT(items[i].side, items[i - 1].side);
    }
    // Index 4 is 5-lower and index 8 is class 7, in the order of the label lists below.
    EXPECT_EQ(items[4].fill, QColor(0xFF7A00));
    EXPECT_DOUBLE_EQ(items[8].borderWidth, 2.8);

    const auto labels = [](TextLanguage language) {
        QStringList out;
        for (const ShindoLegend::Item& item : ShindoLegend::items(language)) {
            out.append(item.label);
        }
        return out;
    };
    EXPECT_EQ(labels(TextLanguage::en),
              (QStringList{"1", "2", "3", "4", "5-lower", "5-upper", "6-lower", "6-upper", "7"}));
    EXPECT_EQ(labels(TextLanguage::zh),
              (QStringList{"1", "2", "3", "4", "5弱", "5强", "6弱", "6强", "7"}));
    EXPECT_EQ(labels(TextLanguage::ja),
              (QStringList{"1", "2", "3", "4", "5弱", "5強", "6弱", "6強", "7"}));
    EXPECT_EQ(labels(TextLanguage::ko),
              (QStringList{"1", "2", "3", "4", "5약", "5강", "6약", "6강", "7"}));
}

// The map under the cards: counts the presses that reach it.
class PressRecorder : public QWidget {
public:
    using QWidget::QWidget;
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        ++presses;
        // Accepting the press keeps it from travelling on to the parent page.
        event->accept();
    }
};

class ShindoLegendOverMap : public ::testing::Test {
protected:
    // The map becomes the page's first child, so a card that a test adds later is stacked above
    // it.
    ShindoLegendOverMap() : map(&page) {
        page.resize(500, 400);
        map.setGeometry(page.rect());
    }

    // Delivers a click where the toolkit would: to the topmost widget that takes the mouse there.
    void pressAt(QPoint point) {
        // childAt passes over widgets that are transparent for the mouse, so the target shows
        // whether the card or the map would really get the click.
        QWidget* target = page.childAt(point);
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&page, point));
    }

    testing::InterfaceLanguage english{QStringLiteral("en")};
    // Must be declared before the map, which takes it as parent; destroyed in reverse order, the
    // map leaves the page first.
    QWidget page;
    PressRecorder map;
};

TEST_F(ShindoLegendOverMap, WithoutACloseActionEveryClickReachesTheMap) {
    ShindoLegend legend({}, &page);
    legend.move(20, 20);
    page.show();
    EXPECT_EQ(legend.closeButton(), nullptr);
    EXPECT_EQ(page.findChild<CollapseButton*>(), nullptr);
    EXPECT_EQ(legend.width(), ShindoLegend::kWidth);
    const QPoint centre = legend.geometry().center();
    EXPECT_EQ(page.childAt(centre), &map);
    pressAt(centre);
    EXPECT_EQ(map.presses, 1);
}

TEST_F(ShindoLegendOverMap, OnlyTheCloseButtonTakesClicks) {
    int closed = 0;
    ShindoLegend legend([&] { ++closed; }, &page);
    legend.move(20, 30);
    page.show();
    CollapseButton* close = legend.closeButton();
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(close->isVisible());
    EXPECT_EQ(close->size(), QSize(22, 22));
    EXPECT_EQ(close->toolTip(), QStringLiteral("Collapse"));
    // 2 from the top and 2 from the right of the card.
    EXPECT_EQ(close->geometry().top(), legend.geometry().top() + 2);
    EXPECT_EQ(close->geometry().right(), legend.geometry().right() - 2);

    // The button's centre is used as a page coordinate without mapping, so the button lies on the
    // page beside the card. Inside a card that childAt passes over, it could not be found.
    EXPECT_EQ(page.childAt(close->geometry().center()), close);
    pressAt(close->geometry().center());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(map.presses, 0);
    pressAt(legend.geometry().center());
    EXPECT_EQ(map.presses, 1);

    legend.move(100, 100);  // the button follows the card
    EXPECT_EQ(close->geometry().top(), 102);
    // Hiding a widget does not hide its siblings, so the card has to pass this on to the button
    // itself.
    legend.hide();
    EXPECT_FALSE(close->isVisible());
}

TEST_F(ShindoLegendOverMap, TextsFollowTheRootViewLanguage) {
    provideAppLocalizations(page, AppLocale{QStringLiteral("ja"), {}, {}});
    ShindoLegend legend([] {}, &page);
    EXPECT_EQ(legend.accessibleName(), QStringLiteral("行政区震度, 推定最大震度"));
    EXPECT_EQ(legend.closeButton()->toolTip(), QStringLiteral("折りたたむ"));
    // The legend already exists here, so the new language must reach it as a change; Japanese was
    // in place before it was built.
    provideAppLocalizations(page, AppLocale{QStringLiteral("ko"), {}, {}});
    EXPECT_EQ(legend.accessibleName(), QStringLiteral("행정구역 진도, 예상 최대 진도"));
    EXPECT_EQ(legend.closeButton()->toolTip(), QStringLiteral("접기"));
}

}  // namespace varnek::shindo_legend_test
