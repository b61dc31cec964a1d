#pragma once

#include <QComboBox>
#include <QList>

#include <functional>

namespace varnek {

// A choice among whole numbers, each labelled by a formatter. The stored value selects its own
// item, else the nearest one (the earlier on a tie); showing that item writes nothing: only a
// choice the user makes is reported.
class IntegerDropDown : public QComboBox {
    Q_OBJECT
public:
    // title: the name assistive tools read for the control.
    IntegerDropDown(const QString& title, QList<qint64> values,
                    const std::function<QString(qint64)>& label, QWidget* parent = nullptr);

    // The item shown for a stored value: its own, else the nearest, the earlier on a tie.
    static qint64 nearest(const QList<qint64>& values, qint64 stored);

    // Shows the stored value without reporting it.
    void showValue(qint64 stored);
    qint64 shownValue() const;

Q_SIGNALS:
    void chosen(qint64 value);

private:
    QList<qint64> m_values;
};

}  // namespace varnek
