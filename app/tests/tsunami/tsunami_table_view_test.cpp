/*
 * Checks the forecast table's lines, column widths and row colours. Small builders make the rows,
 * groups and table, which go straight into the view, so no bulletin is parsed here. Structure is
 * read through object names and accessible names, and colours are read from a grabbed image of the
 * view.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include "hazard/tsunami_table.h"
#include "ui/tsunami/tsunami_table_view.h"

namespace varnek {
namespace {

// Fields left empty here are how a test says that a value is missing; day, period, station and
// condition are set on the row afterwards where needed.
TsunamiTableRow row(QString area, QString time, QString height, QString unit = {}) {
    TsunamiTableRow r;
    r.area = std::move(area);
    r.time = std::move(time);
    r.height = std::move(height);
    r.unit = std::move(unit);
    return r;
}

// The third value is the same for all groups, since these tests vary only the label, the fill and
// the rows.
TsunamiGroup group(QString label, QString fill, QList<TsunamiTableRow> rows) {
    return {std::move(label), std::move(fill), QStringLiteral("#FF9F0A"), std::move(rows)};
}

TsunamiTable table(QList<TsunamiGroup> groups) {
    return {std::move(groups), QStringLiteral("▼第1波予想"), QStringLiteral("▼最大予想"),
            QStringLiteral("JMA"), QStringLiteral("暂无岸段预报")};
}

// Lists all widgets beneath the view in child order, not just bands and rows, so an extra helper
// widget inside the view would change the expected lists.
QStringList lineNames(const TsunamiTableView& view) {
    QStringList names;
    for (const QWidget* line : view.findChildren<QWidget*>()) {
        names.append(line->objectName() + QLatin1Char(':') + line->accessibleName());
    }
    return names;
}

TEST(TsunamiTableView, BandPerGroupWithRowsThenItsRows) {
    // A row with everything set: area and station are joined, then day, period and time, then
    // height with its unit.
    TsunamiTableRow withDay = row(QStringLiteral("岩手県"), QStringLiteral("16:30"),
                                  QStringLiteral("3"), QStringLiteral("m"));
    withDay.day = QStringLiteral("1日");
    withDay.period = QStringLiteral("午後");
    withDay.station = QStringLiteral("宮古");
    // No time but a condition, so the condition fills the time column, and the missing height
    // becomes a dash.
    TsunamiTableRow condition = row(QStringLiteral("宮城県"), {}, {});
    condition.condition = QStringLiteral("第1波到達");
    // The middle group has no rows and must leave no band behind. The last row has a height
    // without a unit, which is written as the bare number.
    const TsunamiTable input = table({
        group(QStringLiteral("津波警報"), QStringLiteral("#F57C00"), {withDay, condition}),
        group(QStringLiteral("大津波警報"), QStringLiteral("#C6006E"), {}),
        group(QStringLiteral("津波注意報"), QStringLiteral("#F5D000"),
              {row(QStringLiteral("青森県"), {}, {}),
               row(QStringLiteral("福島県"), QStringLiteral("17:00"), QStringLiteral("1"))}),
    });
    const TsunamiTableView view(input, true);
    EXPECT_EQ(lineNames(view),
              (QStringList{
                  QStringLiteral("tsunamiTableBand:津波警報, ▼第1波予想, ▼最大予想"),
                  QStringLiteral("tsunamiTableRow:岩手県 宮古, 1日 午後 16:30, 3m"),
                  QStringLiteral("tsunamiTableRow:宮城県, 第1波到達, —"),
                  QStringLiteral("tsunamiTableBand:津波注意報, ▼第1波予想, ▼最大予想"),
                  QStringLiteral("tsunamiTableRow:青森県, —, —"),
                  QStringLiteral("tsunamiTableRow:福島県, 17:00, 1"),
              }));
}

TEST(TsunamiTableView, TableWithoutRowsShowsOnlyItsText) {
    // The table does have a group, but one without rows, so the empty text depends on the rows and
    // not on the number of groups.
    const TsunamiTableView view(
        table({group(QStringLiteral("津波警報"), QStringLiteral("#F57C00"), {})}), false);
    EXPECT_EQ(lineNames(view), QStringList{QStringLiteral("tsunamiTableEmpty:暂无岸段预报")});
}

TEST(TsunamiTableView, CentimetresWidenTheHeightColumnOfTheWholeTable) {
    const TsunamiTable metres =
        table({group(QStringLiteral("a"), QStringLiteral("#F57C00"),
                     {row(QStringLiteral("x"), {}, QStringLiteral("3"), QStringLiteral("m"))})});
    // A copy of the metres table with one more group, so the single centimetre row is the sole
    // difference between the two.
    TsunamiTable centimetres = metres;
    centimetres.groups.append(
        group(QStringLiteral("b"), QStringLiteral("#8EC5FF"),
              {row(QStringLiteral("y"), {}, QStringLiteral("30"), QStringLiteral("厘米"))}));
    // One centimetre row widens the height column for all groups, from 50 to 66 with the flag set
    // and from 56 to 74 without it. Rows must share one width to stay aligned. The flag selects
    // the narrower set of columns.
    EXPECT_EQ(TsunamiTableView::metricsFor(metres, true).heightColumn, 50);
    EXPECT_EQ(TsunamiTableView::metricsFor(metres, false).heightColumn, 56);
    EXPECT_EQ(TsunamiTableView::metricsFor(centimetres, true).heightColumn, 66);
    EXPECT_EQ(TsunamiTableView::metricsFor(centimetres, false).heightColumn, 74);
    EXPECT_EQ(TsunamiTableView::metricsFor(centimetres, true).timeColumn, 78);
    EXPECT_EQ(TsunamiTableView::metricsFor(centimetres, false).timeColumn, 88);
}

TEST(TsunamiTableView, ZebraRowsRunAcrossBands) {
    // Bands don't count in the alternation. If they did, the first row would be odd, and the four
    // rows would read odd, even, even, odd.
    const TsunamiTable input = table({
        group(QStringLiteral("a"), QStringLiteral("#F57C00"),
              {row(QStringLiteral("x"), {}, {}), row(QStringLiteral("y"), {}, {})}),
        group(QStringLiteral("b"), QStringLiteral("#F5D000"),
              {row(QStringLiteral("z"), {}, {}), row(QStringLiteral("w"), {}, {})}),
    });
    TsunamiTableView view(input, true);
    // The width is fixed because the probe below is worked out from it, and the full height keeps
    // all rows inside the grabbed image.
    view.resize(360, view.sizeHint().height());
    view.show();
    QCoreApplication::processEvents();
    const QImage image = view.grab().toImage();
    QList<QColor> backgrounds;
    // Searching by object name leaves the bands out, so the list holds row colours alone.
    for (const QWidget* line : view.findChildren<QWidget*>(QStringLiteral("tsunamiTableRow"))) {
        // Just left of the time column, where nothing is written.
        const QPoint probe =
            line->geometry().topLeft() + QPoint(view.width() - 50 - 78 - 4, line->height() / 2);
        backgrounds.append(image.pixelColor(probe));
    }
    const QColor even(0x0D, 0x0F, 0x12);
    const QColor odd(0x15, 0x18, 0x1C);
    EXPECT_EQ(backgrounds, (QList<QColor>{even, odd, even, odd}));
}

}  // namespace
}  // namespace varnek
