/*
 * Lays the count rows out as a grid of labels inside a scroll area: a header line, then one line
 * per row with its period, a count for each class and the total. Everything is built once in the
 * constructor. The body labels are also kept in m_cells, where cell() finds them; the header is
 * not part of it.
 */
#include "ui/jma_shindo/jma_shindo_count_table.h"

#include <QGridLayout>
#include <QLabel>

#include "texts/js_str.h"
#include "theme/app_theme.h"
#include "theme/tabular_figures.h"
#include "ui/jma_shindo/jma_shindo_tone_chip.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

constexpr double kEmptyCellOpacity = 0.45;

QLabel* makeCell(const QString& text, QFont::Weight weight, const QColor& color,
                 const QColor& background, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Tabular figures share one width, so the digits of a column stand under each other.
    QFont cellFont = withTabularFigures(label->font());
    cellFont.setWeight(weight);
    label->setFont(cellFont);
    label->setContentsMargins(10, 6, 10, 6);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, color);
    // An invalid colour means no background of its own, and the surface behind the label shows
    // through.
    if (background.isValid()) {
        colours.setColor(QPalette::Window, background);
        label->setAutoFillBackground(true);
    }
    label->setPalette(colours);
    return label;
}

}  // namespace

JmaShindoCountTable::JmaShindoCountTable(const QList<JmaShindoCountRow>& rows, const JsStr& texts,
                                         QWidget* parent)
    : QScrollArea(parent) {
    setObjectName(QStringLiteral("jmaShindoCountTable"));
    setFrameShape(QFrame::NoFrame);
    // There is no vertical scroll bar because the minimum height set at the end makes room for the
    // rows.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    const ColorScheme& colors = viewTheme(*this)->colors;

    // Made without a parent; setWidget takes ownership at the end.
    auto* grid = new QWidget;
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Column 0 holds the period and the nine classes take 1 to 9, so the total stands in column
    // 10.
    const int totalColumn = static_cast<int>(kJmaShindoCountCodes.size()) + 1;
    layout->addWidget(makeCell(texts.cRow(), QFont::Bold, colors.onSurfaceVariant, {}, grid), 0, 0);
    for (std::size_t i = 0; i < kJmaShindoCountCodes.size(); ++i) {
        layout->addWidget(new JmaShindoToneChip(kJmaShindoCountCodes[i], grid), 0,
                          static_cast<int>(i) + 1, Qt::AlignCenter);
    }
    layout->addWidget(makeCell(texts.cTotal(), QFont::Bold, colors.onSurfaceVariant, {}, grid), 0,
                      totalColumn, Qt::AlignRight);

    const QColor emptyColor = withOpacity(colors.onSurfaceVariant, kEmptyCellOpacity);
    for (const JmaShindoCountRow& row : rows) {
        // The row is recognised by the database's label but shown with the interface's own word
        // for the total.
        const bool grandTotal = row.label == kGrandTotalLabel;
        const QColor background = grandTotal ? colors.surfaceContainerHigh : QColor();
        const QFont::Weight weight = grandTotal ? QFont::ExtraBold : QFont::Medium;
        const int line = static_cast<int>(m_cells.size()) + 1;
        QList<QLabel*> cells;
        cells.append(makeCell(grandTotal ? texts.cTotal() : row.label, weight, colors.onSurface,
                              background, grid));
        for (QStringView code : kJmaShindoCountCodes) {
            const qint64 count = countOf(row, code);
            cells.append(makeCell(QString::number(count), weight,
                                  count == 0 ? emptyColor : colors.onSurface, background, grid));
        }
        // The total is the row's own figure, not a sum of the cells, and stays in full colour even
        // at zero.
        cells.append(makeCell(QString::number(row.total), QFont::ExtraBold, colors.onSurface,
                              background, grid));
        for (int column = 0; column < cells.size(); ++column) {
            cells[column]->setAlignment(column == 0 ? Qt::AlignLeft | Qt::AlignVCenter
                                                    : Qt::AlignRight | Qt::AlignVCenter);
            layout->addWidget(cells[column], line, column);
        }
        m_cells.append(cells);
    }
    setWidget(grid);
    setMinimumHeight(grid->sizeHint().height());
}

qint64 JmaShindoCountTable::countOf(const JmaShindoCountRow& row, QStringView code) {
    // The first entry with the code wins if a row lists it twice.
    for (const auto& [rowCode, count] : row.counts) {
        if (rowCode == code) {
            return count;
        }
    }
    return 0;
}

QLabel* JmaShindoCountTable::cell(int row, int column) const {
    // Both indices must be in range: the columns run from 0 to 10 and the rows exclude the header.
    return m_cells.at(row).at(column);
}

}  // namespace varnek
