/*
 * Offers a fixed list of whole numbers, each kept as its item's data. A stored number is first
 * matched to a listed one, and the item is then found by that data.
 */
#include "ui/settings/controls/integer_drop_down.h"

#include <QSignalBlocker>

#include <cstdlib>

namespace varnek {

IntegerDropDown::IntegerDropDown(const QString& title, QList<qint64> values,
                                 const std::function<QString(qint64)>& label, QWidget* parent)
    : QComboBox(parent), m_values(std::move(values)) {
    setAccessibleName(title);
    for (const qint64 value : m_values) {
        addItem(label(value), value);
    }
    connect(this, &QComboBox::activated, this, [this](int index) {
        Q_EMIT chosen(index >= 0 ? itemData(index).toLongLong() : shownValue());
    });
}

qint64 IntegerDropDown::nearest(const QList<qint64>& values, qint64 stored) {
    // An empty list gives the stored value back; findData then finds no item and the selection is
    // cleared.
    qint64 best = values.isEmpty() ? stored : values.first();
    for (const qint64 value : values) {
        // Strictly less keeps the earlier value: for 10, 20 and a stored 15, both are 5 away and
        // 10 stays.
        if (std::llabs(value - stored) < std::llabs(best - stored)) {
            best = value;
        }
    }
    return best;
}

void IntegerDropDown::showValue(qint64 stored) {
    const QSignalBlocker quiet(this);
    setCurrentIndex(findData(nearest(m_values, stored)));
}

qint64 IntegerDropDown::shownValue() const {
    return currentData().toLongLong();
}

}  // namespace varnek
