#pragma once

#include <QString>
#include <QWidget>

namespace varnek {

// The number of listed events beside the list's title; hidden below 1.
class CountBadge : public QWidget {
    Q_OBJECT
public:
    explicit CountBadge(QWidget* parent = nullptr);

    void setCount(qsizetype count);
    const QString& text() const { return m_text; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

}  // namespace varnek
