/*
 * Builds count tables from hand-made rows and reads single cells back by line and column, checking
 * text, font weight, background and text opacity. Each row brings a period label, counts keyed by
 * class code and a ready total, and the table's language decides how the grand total row is
 * labelled. The column constants mirror the table's layout and have to move with it.
 */
#include <gtest/gtest.h>

#include <QLabel>

#include "texts/js_str.h"
#include "ui/jma_shindo/jma_shindo_count_table.h"

namespace varnek {

using namespace Qt::StringLiterals;

namespace {

JmaShindoCountRow row(const QString& label, QList<QPair<QString, qint64>> counts, qint64 total) {
    return {label, std::move(counts), total};
}

// The last cell is the total; the classes sit between it and the period.
constexpr int kTotalColumn = 10;
// Columns 1 to 9 therefore hold the classes, and column 10 the total.
constexpr int kFirstClassColumn = 1;

TEST(JmaShindoCountTable, TheDatabasesGrandTotalRowStandsOutUnderTheLocalLabel) {
    const JmaShindoCountTable table(
        {row(u"2024-01"_s, {{u"1"_s, 3}, {u"7"_s, 1}}, 4), row(u"合計"_s, {{u"1"_s, 3}}, 4)},
        JsStr{u"en"_s});
    EXPECT_EQ(table.cell(0, 0)->text(), u"2024-01");
    EXPECT_FALSE(table.cell(0, 0)->autoFillBackground());
    EXPECT_EQ(table.cell(0, 0)->font().weight(), QFont::Medium);
    EXPECT_EQ(table.cell(1, 0)->text(), u"Total");
    EXPECT_TRUE(table.cell(1, 0)->autoFillBackground());
    EXPECT_EQ(table.cell(1, 3)->font().weight(), QFont::ExtraBold);
    EXPECT_EQ(table.cell(0, kTotalColumn)->font().weight(), QFont::ExtraBold);
}

// The database's own label marks the grand total, so a row that merely reads "Total" keeps its
// text and gets no background.
TEST(JmaShindoCountTable, RowsWithoutTheGrandTotalHaveNoHighlightedRow) {
    const JmaShindoCountTable table(
        {row(u"1990s"_s, {{u"1"_s, 2}}, 2), row(u"Total"_s, {{u"1"_s, 2}}, 2)}, JsStr{u"zh"_s});
    for (int line = 0; line < 2; ++line) {
        EXPECT_FALSE(table.cell(line, 0)->autoFillBackground()) << line;
    }
    EXPECT_EQ(table.cell(1, 0)->text(), u"Total");
}

TEST(JmaShindoCountTable, MissingClassesReadZeroAndRecede) {
    // "5" of the old scale has no column; its count is in 5弱 as the database sends it.
    const JmaShindoCountTable table({row(u"1995"_s, {{u"5"_s, 9}, {u"A"_s, 2}, {u"B"_s, 0}}, 11)},
                                    JsStr{u"ja"_s});
    // Classes 1 to 4 take columns 1 to 4, which puts 5弱 in column 1 + 4 = 5.
    const int weakFive = kFirstClassColumn + 4;
    EXPECT_EQ(table.cell(0, weakFive)->text(), u"2");
    EXPECT_EQ(table.cell(0, weakFive + 1)->text(), u"0");
    EXPECT_EQ(table.cell(0, kFirstClassColumn)->text(), u"0");
    const auto alpha = [&](int column) {
        return table.cell(0, column)->palette().color(QPalette::WindowText).alphaF();
    };
    // A class absent from the row and a class sent with a count of 0 look the same: "0" at 45 %
    // opacity.
    EXPECT_NEAR(alpha(kFirstClassColumn), 0.45, 0.01);
    EXPECT_NEAR(alpha(weakFive + 1), 0.45, 0.01);
    EXPECT_DOUBLE_EQ(alpha(weakFive), 1.0);
    EXPECT_EQ(table.cell(0, kTotalColumn)->text(), u"11");
}

}  // namespace
}  // namespace varnek
