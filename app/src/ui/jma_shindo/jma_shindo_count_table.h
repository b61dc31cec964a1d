#pragma once

#include <QList>
#include <QScrollArea>
#include <QStringView>

#include "products/jma/jma_shindo_codes.h"
#include "products/jma/jma_shindo_master.h"

class QLabel;

namespace varnek {

struct JsStr;

// Counts of earthquakes by period and intensity class, in the database's row order, scrolling
// sideways. The database's grand total row stands out; empty cells recede.
class JmaShindoCountTable : public QScrollArea {
    Q_OBJECT
public:
    // The label the database gives its grand total row.
    static constexpr QStringView kGrandTotalLabel = u"合計";

    JmaShindoCountTable(const QList<JmaShindoCountRow>& rows, const JsStr& texts,
                        QWidget* parent = nullptr);

    // The row's count of the code; 0 when the row lacks the code.
    static qint64 countOf(const JmaShindoCountRow& row, QStringView code);

    // The cell of a body row (0 for the first row) and column (0 for the period, then the nine
    // classes, then the total).
    QLabel* cell(int row, int column) const;

private:
    QList<QList<QLabel*>> m_cells;
};

}  // namespace varnek
