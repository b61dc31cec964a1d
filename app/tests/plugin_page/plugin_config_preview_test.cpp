/*
 * Tests three widgets of the plugin page on their own: the settings form, the preview of a
 * plugin's data and the sparkline. The form is built from a manifest in JSON, worked through its
 * named controls like a user would, and judged by the map its save callback receives. The preview
 * is judged by the child widgets it creates from a snapshot, and the sparkline by the pixels it
 * paints into an image.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <optional>

#include "plugins/manifest/plugin_manifest.h"
#include "support/qt_printers.h"
#include "ui/plugins/plugin_config_form.h"
#include "ui/plugins/plugin_data_preview.h"
#include "ui/plugins/plugin_sparkline.h"
#include "ui/settings/controls/switch_row.h"

using namespace Qt::StringLiterals;

namespace varnek {
namespace {

using Json = nlohmann::ordered_json;

// The manifest is fixed and only the stored values vary. Its settings include awkward cases on
// purpose: a select without a default, a select without options, and a toggle whose default is a
// string.
InstalledPlugin configurable(Json stored) {
    InstalledPlugin plugin;
    plugin.manifest = PluginManifest::fromJson(Json::parse(R"({
        "schema": 1, "id": "conf", "name": "Conf", "version": "1",
        "transport": {"type": "file", "file": "data.json"},
        "settings": [
            {"key": "rate", "label": "Rate", "type": "number", "default": 5},
            {"key": "region", "label": "Region", "type": "select", "options": ["east", "west"]},
            {"key": "empty", "label": "Empty", "type": "select"},
            {"key": "loud", "label": "Loud", "type": "toggle", "default": "yes"},
            {"key": "name", "label": "Name", "type": "text", "description": "shown"}
        ]})"));
    plugin.config = std::move(stored);
    return plugin;
}

class PluginConfigFormTest : public ::testing::Test {
protected:
    template <class W>
    W* field(const char* key) const {
        // Gives null if the name is unknown or the control is of another class. The tests use the
        // result unchecked, so renaming a control in the form crashes them.
        return form->findChild<W*>(u"setting_"_s + QLatin1String(key));
    }
    // Clears the last result first, so a click that saves nothing yields the placeholder and not
    // an older map.
    Json save() {
        saved.reset();
        form->findChild<QPushButton*>(u"saveConfig"_s)->click();
        return saved.value_or(Json("<not saved>"));
    }

    // Written by the form's callback through the fixture pointer, so it is declared before the
    // form and outlives it.
    std::optional<Json> saved;
    std::unique_ptr<PluginConfigForm> form;
};

TEST_F(PluginConfigFormTest, FieldsShowTheResolvedValuesAndSaveTheWholeMap) {
    form = std::make_unique<PluginConfigForm>(
        configurable(Json{{"region", "north"}, {"extra", 1}}),
        [this](Json values) { saved = std::move(values); }, true, TextLanguage::zh);
    // The manifest's default of 5 applies because nothing is stored for this key; numbers are
    // shown with a decimal, even whole ones.
    EXPECT_EQ(field<QLineEdit>("rate")->text(), u"5.0"_s);
    // The stored "north" is not offered, so the box falls back to its first option. That is
    // display only: saving without a choice by the user must still return "north".
    EXPECT_EQ(field<QComboBox>("region")->currentText(), u"east"_s) << "not an option";
    EXPECT_EQ(field<QComboBox>("empty")->currentIndex(), -1);
    EXPECT_FALSE(field<SwitchRow>("loud")->isChecked()) << "only true is on";
    EXPECT_EQ(field<QLineEdit>("name")->text(), u""_s);
    const Json untouched = save();
    EXPECT_EQ(untouched, configurable(Json{{"region", "north"}, {"extra", 1}}).resolvedConfig());
    EXPECT_EQ(untouched["region"], "north") << "handed on as it was";

    // Three backspaces delete "5.0" before the 7 is typed, and the text is saved as a number.
    QTest::keyClicks(field<QLineEdit>("rate"), u"\b\b\b7"_s);
    EXPECT_EQ(save()["rate"], Json(7.0));
    QTest::keyClicks(field<QLineEdit>("rate"), u"x"_s);
    // Text that is no number is saved as a string, so the user's input is not lost.
    EXPECT_EQ(save()["rate"], Json("7x"));
    field<SwitchRow>("loud")->click();
    QComboBox* region = field<QComboBox>("region");
    region->setCurrentIndex(1);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
    // sends it by hand to count as an edit.
    Q_EMIT region->activated(1);
    const Json edited = save();
    EXPECT_EQ(edited["loud"], Json(true));
    EXPECT_EQ(edited["region"], Json("west"));

    // The same stored map keeps the edits; a new one shows it.
    form->setPlugin(configurable(Json{{"region", "north"}, {"extra", 1}}));
    // The plugin passed in has the same stored values as at the start, so the form must not reset
    // the typed "7x", although that was never part of them.
    EXPECT_EQ(field<QLineEdit>("rate")->text(), u"7x"_s);
    form->setPlugin(configurable(Json{{"rate", 9}}));
    EXPECT_EQ(field<QLineEdit>("rate")->text(), u"9.0"_s);
    EXPECT_EQ(save()["rate"], Json(9.0));
}

TEST(PluginConfigFormDisabled, EveryControlIsOff) {
    PluginConfigForm form(
        configurable(Json::object()), [](Json) {}, false, TextLanguage::en);
    // Walks all descendants and picks the controls by object name, so a new setting type is
    // covered as long as it keeps the prefix.
    for (QWidget* control : form.findChildren<QWidget*>()) {
        if (control->objectName().startsWith(u"setting_"_s) ||
            control->objectName() == u"saveConfig"_s) {
            EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
        }
    }
    // The doubled ampersand is Qt's escape for a literal one; a single one would mark a keyboard
    // shortcut.
    EXPECT_EQ(form.findChild<QPushButton*>(u"saveConfig"_s)->text(), u"Save && restart"_s);
}

// Label, value and unit are fixed; the tests vary just the plugin name and the history, which
// decides whether a sparkline appears.
SourcedItem<PluginMetricData> metric(const QString& plugin, QList<double> history) {
    PluginMetricData data;
    data.label = u"PGA"_s;
    data.value = 12;
    data.unit = u"gal"_s;
    data.history = std::move(history);
    return {.pluginName = plugin, .item = data};
}

TEST(PluginDataPreviewTest, MetricsComeBeforeCardsWithTheirParts) {
    PluginSnapshot snapshot;
    PluginCardData linked;
    // Markup in the title would be rendered by a label that guesses its format; the loop at the
    // end requires plain text for every label.
    linked.title = u"<i>Linked</i>"_s;
    linked.rows = {{u"a"_s, u"1"_s}, {u"b"_s, u"2"_s}};
    linked.url = u"https://example.org/x"_s;
    PluginCardData plain;
    plain.title = u"Plain"_s;
    snapshot.cards = {{.pluginName = u"First"_s, .item = linked},
                      {.pluginName = u"Second"_s, .item = plain}};
    snapshot.metrics = {metric(u"Second"_s, {1}), metric(u"First"_s, {1, 3})};
    PluginDataPreview preview(snapshot, TextLanguage::en);
    // Direct children only, so the list holds the cards in order of creation without the labels
    // and buttons inside them.
    const QList<QWidget*> cards = preview.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    QStringList kinds;
    for (QWidget* card : cards) {
        kinds.append(card->objectName() + u':' + QString::number(card->width()));
    }
    EXPECT_EQ(kinds, (QStringList{u"metricCard:150"_s, u"metricCard:150"_s, u"infoCard:220"_s,
                                  u"infoCard:220"_s}));
    // The metric with a history of {1} was listed first and stays first. A line needs two points,
    // so it has no sparkline, while {1, 3} gets one.
    EXPECT_EQ(cards[0]->findChild<QWidget*>(u"sparkline"_s), nullptr) << "one value";
    EXPECT_NE(cards[1]->findChild<QWidget*>(u"sparkline"_s), nullptr);
    EXPECT_EQ(cards[0]->findChild<QLabel*>(u"metricValue"_s)->text(), u"12.0gal"_s);
    EXPECT_NE(cards[2]->findChild<QPushButton*>(u"copyLink"_s), nullptr);
    EXPECT_EQ(cards[2]->findChild<QPushButton*>(u"copyLink"_s)->text(), u"Copy link"_s);
    EXPECT_EQ(cards[3]->findChild<QPushButton*>(u"copyLink"_s), nullptr);
    for (const QLabel* label : preview.findChildren<QLabel*>()) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    }
}

// The rows of the image holding the line's pixels in column x.
QList<int> inkedRows(const QImage& image, int x) {
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        // Counts pixels more than half opaque, which leaves out the faint fringe of an antialiased
        // line.
        if (qAlpha(image.pixel(x, y)) > 0x80) {
            rows.append(y);
        }
    }
    return rows;
}

QImage sparkline(const QList<double>& history) {
    // One pixel larger each way than the 100x24 drawing area, so ink on the right or bottom edge
    // still lands in the image.
    QImage image(101, 25, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, and the row search relies on alpha being zero wherever
    // nothing was drawn.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    PluginSparkline::paint(painter, QSizeF(100, 24), history);
    return image;
}

TEST(PluginSparklineTest, SpansTheRangeAndLiesFlatOnTheBottomWithoutOne) {
    EXPECT_TRUE(inkedRows(sparkline({5}), 50).isEmpty());
    const QImage rising = sparkline({0, 10});
    // If no row is inked, value(0) falls back to row 0, whose transparent pixel then fails the
    // colour checks instead of crashing.
    const QColor ink = rising.pixelColor(50, inkedRows(rising, 50).value(0)).toRgb();
    EXPECT_NEAR(ink.red(), 0x44, 2);
    EXPECT_NEAR(ink.green(), 0x8A, 2);
    EXPECT_EQ(ink.blue(), 0xFF);
    // Rows count downwards, so the low value starts at the bottom: at x = 2 the line has climbed
    // 2% of 24, to about 23.5. At x = 98 it is half a pixel from the top.
    EXPECT_NEAR(inkedRows(rising, 2).value(0), 23, 1);
    EXPECT_NEAR(inkedRows(rising, 98).value(0), 0, 1);
    // The second pair differs by less than any real change; scaling to that range would blow a
    // rounding error up to full height, so it must be drawn as flat.
    for (const QList<double>& flat : {QList<double>{3, 3}, QList<double>{3, 3 + 1e-10}}) {
        const QList<int> rows = inkedRows(sparkline(flat), 50);
        ASSERT_FALSE(rows.isEmpty());
        EXPECT_GE(rows.first(), 23) << "along the bottom edge";
    }
}

}  // namespace
}  // namespace varnek
