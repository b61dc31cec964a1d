#pragma once

#include <QColor>
#include <QDateTime>
#include <QWidget>

#include "services/dmdata/dmdata_capabilities.h"
#include "texts/localized_text.h"

class QLabel;
class QVBoxLayout;

namespace varnek {

struct DmdataCredentials;
class DmdataStatus;

namespace dmdata_page {

// The contracted kinds in the order early warning, earthquake, tsunami, joined by " · ";
// the word for none when nothing is contracted.
QString describeKinds(const DmdataCapabilities& kinds, TextLanguage language);
// Local time as year-month-day hour:minute:second.milliseconds.
QString telegramTime(const QDateTime& at);

}  // namespace dmdata_page

// A round mark of one colour; its meaning is always in the text beside it.
class StatusDot : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDiameter = 10;

    explicit StatusDot(QWidget* parent = nullptr);
    void setColor(const QColor& color);
    const QColor& color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};

// The DMDATA client as the page shows it: connection, account, contracts, last error and
// the latest telegram.
class DmdataStatusCard : public QWidget {
    Q_OBJECT
public:
    DmdataStatusCard(TextLanguage language, QWidget* parent = nullptr);

    void present(const DmdataStatus& status, const DmdataCredentials& credentials);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TextLanguage m_language;
    StatusDot* m_dot;
    QLabel* m_state;
    QLabel* m_account;
    QLabel* m_contracted;
    QWidget* m_contractLines;
    QVBoxLayout* m_contractLinesLayout;
    QLabel* m_error;
    QLabel* m_telegram;
};

}  // namespace varnek
