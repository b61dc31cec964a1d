/*
 * Checks the typhoon layer sheet as a view of values handed to it. A set of values decides which
 * sections, chips and switches appear; a tap is passed out through a callback and leaves the sheet
 * as it was until new values come in through setValues. The tests build the sheet from values
 * alone, without a page around it, and read it back by section list, object name or widget type.
 */
#include <gtest/gtest.h>

#include <QSlider>
#include <QTest>

#include "support/interface_language.h"
#include "ui/detail/choice_chip.h"
#include "ui/detail/segmented_control.h"
#include "ui/settings/controls/switch_row.h"
#include "ui/typhoon/typhoon_layer_sheet.h"

using namespace Qt::StringLiterals;

namespace varnek {
namespace {

using Section = TyphoonLayerSheet::Section;

class TyphoonLayerSheetTest : public ::testing::Test {
protected:
    testing::InterfaceLanguage english{u"en"_s};
};

// A track whose latest point carries forecasts of these agencies, in this order.
Typhoon typhoonForecastBy(const QStringList& agencies) {
    // The first point stays without forecasts, so agencies found by the sheet can come only from
    // the latest one. An empty list gives a typhoon whose latest point has no forecasts.
    Typhoon typhoon;
    typhoon.points.append(TyphoonPoint{});
    TyphoonPoint latest;
    for (const QString& agency : agencies) {
        latest.forecasts.append(TyphoonForecast{agency, {}, {}});
    }
    typhoon.points.append(latest);
    return typhoon;
}

// Chips in child order, a star after each selected one. A row that isn't there gives an empty
// list, so the comparison fails with a readable difference and no crash.
QStringList chipTexts(const QWidget& sheet, const QString& rowName) {
    QStringList texts;
    const auto* row = sheet.findChild<QWidget*>(rowName);
    for (const ChoiceChip* chip : row ? row->findChildren<ChoiceChip*>() : QList<ChoiceChip*>()) {
        texts.append(chip->text() + (chip->isSelected() ? u"*"_s : QString()));
    }
    return texts;
}

TEST_F(TyphoonLayerSheetTest, ShowsTheSectionsOfEachChoice) {
    const std::optional<Typhoon> forecast = typhoonForecastBy({u"中国"_s});
    struct Case {
        const char* name;
        TyphoonLayerValues values;
        QList<Section> sections;
    };
    // Layers and legend are expected in every case. The agencies section needs both forecasts at
    // the latest point and showForecasts, which is on by default. The Himawari source brings the
    // product choice, the Zhejiang cloud source a note in its place, and opacity appears as soon
    // as a satellite or radar picture is chosen.
    const QList<Case> cases{
        {"none, no typhoon", {}, {Section::kind, Section::layers, Section::legend}},
        {"none, forecasts",
         {.typhoon = forecast},
         {Section::kind, Section::layers, Section::agencies, Section::legend}},
        {"forecasts off",
         {.typhoon = forecast, .showForecasts = false},
         {Section::kind, Section::layers, Section::legend}},
        {"himawari",
         {.typhoon = forecast, .kind = WxKind::satellite},
         {Section::kind, Section::satSource, Section::product, Section::opacity, Section::layers,
          Section::agencies, Section::legend}},
        {"zjCloud",
         {.kind = WxKind::satellite, .satSource = WxSatSource::zjCloud},
         {Section::kind, Section::satSource, Section::singleNote, Section::opacity, Section::layers,
          Section::legend}},
        {"radar",
         {.kind = WxKind::radar, .radarSource = WxRadarSource::rainViewer},
         {Section::kind, Section::radarSource, Section::radarNote, Section::opacity,
          Section::layers, Section::legend}},
        {"a latest point without forecasts",
         {.typhoon = typhoonForecastBy({})},
         {Section::kind, Section::layers, Section::legend}},
    };
    for (const Case& c : cases) {
        const TyphoonLayerSheet sheet(c.values, {});
        EXPECT_EQ(sheet.sections(), c.sections) << c.name;
    }
}

TEST_F(TyphoonLayerSheetTest, OneChipPerAgencyInFirstOrderShownUnlessHidden) {
    // Japan comes twice in the feed but gets one chip, at the place of its first forecast. China
    // is hidden: its chip stays, without the star, so that it can be switched on again.
    const TyphoonLayerValues values{
        .typhoon = typhoonForecastBy({u"日本"_s, u"中国"_s, u"日本"_s, u"韩国"_s}),
        .hiddenAgencies = {u"中国"_s}};
    const TyphoonLayerSheet sheet(values, {});
    // An agency outside the known five keeps its feed name.
    EXPECT_EQ(chipTexts(sheet, u"typhoonLayerAgencies"_s),
              (QStringList{u"Japan*"_s, u"China"_s, u"韩国*"_s}));
    // Six grades, never the unknown one: one entry each.
    EXPECT_EQ(sheet.findChild<QWidget*>(u"typhoonLayerLegend"_s)
                  ->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)
                  .size(),
              6);
}

TEST_F(TyphoonLayerSheetTest, EachTapReportsOnceTheChosenChipToo) {
    QStringList reported;
    const auto report = [&reported](const QString& what) { reported.append(what); };
    // Callbacks left out here stay empty, and the test taps nothing that would need them. The
    // others write one line per call, so the final list shows both the order and that no tap
    // reported twice.
    TyphoonLayerCallbacks callbacks{
        .onKind = [&](WxKind kind) { report(u"kind %1"_s.arg(int(kind))); },
        .onProduct = [&](HimawariProduct p) { report(u"product %1"_s.arg(int(p))); },
        .onWindRadii = [&](bool on) { report(u"wind %1"_s.arg(on)); },
        .onAgency = [&](const QString& a, bool on) { report(u"%1 %2"_s.arg(a).arg(on)); },
    };
    // The starting values matter for the expected reports: enhanced is already the product, Japan
    // is shown and USA is hidden.
    TyphoonLayerSheet sheet({.typhoon = typhoonForecastBy({u"日本"_s, u"美国"_s}),
                             .kind = WxKind::satellite,
                             .product = HimawariProduct::enhanced,
                             .hiddenAgencies = {u"美国"_s}},
                            std::move(callbacks));
    // Finds a chip by its visible text. Both returns must have the same type for the lambda's
    // return type to be deduced, hence the cast of the null pointer.
    const auto chip = [&sheet](const QString& text) {
        for (ChoiceChip* candidate : sheet.findChildren<ChoiceChip*>()) {
            if (candidate->text() == text) {
                return candidate;
            }
        }
        ADD_FAILURE() << text.toStdString();
        return static_cast<ChoiceChip*>(nullptr);
    };
    // Tapping the chip already chosen still reports its product. An agency chip reports the
    // opposite of its present state: Japan goes to 0 and USA to 1, under the feed's names and not
    // the translated ones.
    chip(u"Enhanced IR"_s)->click();
    chip(u"Japan"_s)->click();
    chip(u"USA"_s)->click();
    sheet.findChildren<SwitchRow*>().at(1)->click();
    // Emits the control's signal directly in place of a click. Segment 2 is reported as kind 1, so
    // the segment position is not the enum's number and has to be mapped.
    Q_EMIT sheet.findChild<SegmentedControl*>()->picked(2);
    EXPECT_EQ(reported,
              (QStringList{u"product 1"_s, u"日本 0"_s, u"美国 1"_s, u"wind 0"_s, u"kind 1"_s}));
    // Nothing changed in the sheet itself.
    EXPECT_TRUE(sheet.findChildren<SwitchRow*>().at(1)->isChecked());
}

TEST_F(TyphoonLayerSheetTest, AnOpacityChangeKeepsTheSliderAnyOtherBuildsAgain) {
    TyphoonLayerValues values{.kind = WxKind::radar, .opacity = 0.75};
    TyphoonLayerSheet sheet(values, {.onOpacity = [](double) {}});
    QSlider* slider = sheet.findChild<QSlider*>();
    ASSERT_NE(slider, nullptr);
    // A change of opacity alone must leave the same slider object in place; a rebuild would
    // replace it in the middle of a drag. The value 0.2 puts the slider at its minimum.
    values.opacity = 0.2;
    sheet.setValues(values);
    EXPECT_EQ(sheet.findChild<QSlider*>(), slider);
    EXPECT_EQ(slider->value(), slider->minimum());
    // A change of kind rebuilds the sections, and opacity goes with the picture. The slider
    // pointer taken above must not be used after this.
    values.kind = WxKind::none;
    sheet.setValues(values);
    EXPECT_FALSE(sheet.sections().contains(Section::opacity));
}

}  // namespace
}  // namespace varnek
