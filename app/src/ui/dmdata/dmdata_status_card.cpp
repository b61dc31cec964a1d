/*
 * Shows the state of a DMDATA link as a small card: a coloured dot with a state line, the account,
 * the contracted kinds, one line per valid contract, the last error and the latest telegram. The
 * constructor builds the widgets once with empty texts, and present() then fills them from a
 * status and credentials that it does not keep. A caller therefore has to call present() again
 * after a change, as nothing here watches the source. Contract lines are the one part rebuilt on
 * each call.
 */
#include "ui/dmdata/dmdata_status_card.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "services/dmdata/auth/dmdata_credentials.h"
#include "services/dmdata/dmdata_arbiter.h"
#include "services/dmdata/dmdata_status.h"
#include "ui/dmdata/dmdata_page_texts.h"
#include "ui/settings/controls/settings_text.h"
#include "ui/source_status/source_status_colors.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace texts = dmdata_page_texts;

namespace dmdata_page {

// The names come in a fixed order whatever the contract order: with eew and tsunami set, the
// result is those two names joined by a dot. With no kind set, a text for "none" is returned, so
// the line is not left blank after its label.
QString describeKinds(const DmdataCapabilities& kinds, TextLanguage language) {
    QStringList names;
    if (kinds.eew) {
        names << texts::kKindEew.in(language).toString();
    }
    if (kinds.earthquake) {
        names << texts::kKindEarthquake.in(language).toString();
    }
    if (kinds.tsunami) {
        names << texts::kKindTsunami.in(language).toString();
    }
    return names.isEmpty() ? texts::kKindsNone.in(language).toString()
                           : names.join(QStringLiteral(" · "));
}

// QDateTime holds milliseconds, so the microsecond digits never apply here.
QString telegramTime(const QDateTime& at) {
    // The conversion comes before formatting, so a time held in UTC reads as the user's wall
    // clock: 12:00 UTC shows as 21:00 on a machine at UTC+9.
    return at.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

}  // namespace dmdata_page

StatusDot::StatusDot(QWidget* parent) : QWidget(parent) {
    setFixedSize(kDiameter, kDiameter);
}

// update() only queues a repaint, so several colour changes in one event turn end in a paint with
// the last one.
void StatusDot::setColor(const QColor& color) {
    m_color = color;
    update();
}

void StatusDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawEllipse(QRectF(rect()));
}

// The labels get their colours here and present() changes only their text and visibility, while
// the dot and contract lines take theirs from the theme at each present(). Child widgets belong to
// the card through Qt's parent link.
DmdataStatusCard::DmdataStatusCard(TextLanguage language, QWidget* parent)
    : QWidget(parent), m_language(language) {
    setObjectName(QStringLiteral("statusCard"));
    const ColorScheme& colors = viewTheme(parent != nullptr ? *parent : *this)->colors;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(0);

    auto* stateRow = new QHBoxLayout;
    stateRow->setSpacing(8);
    m_dot = new StatusDot(this);
    m_dot->setObjectName(QStringLiteral("statusDot"));
    stateRow->addWidget(m_dot, 0, Qt::AlignVCenter);
    m_state = settingsText({}, 13, colors.onSurface, this, QFont::DemiBold);
    m_state->setObjectName(QStringLiteral("statusText"));
    stateRow->addWidget(m_state, 1);
    column->addLayout(stateRow);
    column->addSpacing(6);

    m_account = settingsText({}, 12, colors.onSurfaceVariant, this);
    m_account->setObjectName(QStringLiteral("account"));
    column->addWidget(m_account);
    m_contracted = settingsText({}, 12, colors.onSurfaceVariant, this);
    m_contracted->setObjectName(QStringLiteral("contracted"));
    column->addWidget(m_contracted);
    // Contract lines have a container of their own, so present() can empty its layout without
    // touching the fixed rows around it.
    m_contractLines = new QWidget(this);
    m_contractLines->setObjectName(QStringLiteral("contractLines"));
    m_contractLinesLayout = new QVBoxLayout(m_contractLines);
    m_contractLinesLayout->setContentsMargins(8, 0, 0, 0);
    m_contractLinesLayout->setSpacing(0);
    column->addWidget(m_contractLines);

    m_error = settingsText({}, 11, colors.error, this);
    m_error->setObjectName(QStringLiteral("lastError"));
    m_error->setContentsMargins(0, 6, 0, 0);
    column->addWidget(m_error);
    m_telegram = settingsText({}, 11, colors.onSurfaceVariant, this);
    m_telegram->setObjectName(QStringLiteral("lastTelegram"));
    column->addWidget(m_telegram);
}

void DmdataStatusCard::present(const DmdataStatus& status, const DmdataCredentials& credentials) {
    const ColorScheme& colors = viewTheme(*this)->colors;
    const DmdataArbiter& arbiter = status.arbiter();
    // Both flags are needed: enabled but unbound still shows the "not enabled" text and outline
    // colour. The rows below are filled in either case.
    if (arbiter.enabled && arbiter.bound) {
        m_state->setText(status.message);
        // A live connection is not enough for green: connected with a lastError still set gives
        // the error colour.
        const bool healthy = arbiter.connected && !status.lastError.has_value();
        m_dot->setColor(healthy ? source_status::kOkGreen : colors.error);
    } else {
        m_state->setText(texts::kNotEnabled.in(m_language).toString());
        m_dot->setColor(colors.outline);
    }
    m_account->setText(texts::kAccount.in(m_language).toString() + credentials.maskedDisplay());
    m_contracted->setText(texts::kContracted.in(m_language).toString() +
                          dmdata_page::describeKinds(arbiter.contracted, m_language));

    // takeAt() hands over the item, and deleting a layout item does not delete its widget, so both
    // are deleted here. It returns null once the layout is empty, which ends the loop.
    while (QLayoutItem* item = m_contractLinesLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const DmdataContract& contract : status.contracts) {
        if (!contract.isValid) {
            continue;
        }
        QLabel* line = settingsText(
            QStringLiteral("· ") + contract.planName + u'（' + contract.classification + u'）', 11,
            colors.onSurfaceVariant, m_contractLines);
        line->setObjectName(QStringLiteral("contract"));
        m_contractLinesLayout->addWidget(line);
        // Shown now, not on the layout's later turn, so a redraw never lacks its lines.
        line->setVisible(true);
    }
    // Only valid contracts were added, so two invalid ones give a count of 0 and the container is
    // hidden, taking no room in the column.
    m_contractLines->setVisible(m_contractLinesLayout->count() > 0);

    m_error->setVisible(status.lastError.has_value());
    m_error->setText(texts::kError.in(m_language).toString() +
                     status.lastError.value_or(QString()));

    // Without a telegram the label keeps its former text but is hidden, so the optional is read
    // only when it holds a value.
    m_telegram->setVisible(status.lastTelegramAt.has_value());
    if (status.lastTelegramAt) {
        m_telegram->setText(texts::kLatestTelegram.in(m_language).toString() +
                            dmdata_page::telegramTime(*status.lastTelegramAt) +
                            QStringLiteral(" · ") + texts::kCountBefore.in(m_language).toString() +
                            QString::number(status.telegramCount) +
                            texts::kCountAfter.in(m_language).toString());
    }
}

void DmdataStatusCard::paintEvent(QPaintEvent*) {
    const auto theme = viewTheme(*this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme->colors.outlineVariant, 1));
    painter.setBrush(theme->colors.surfaceContainer);
    // The 1-wide pen is centred on the path, so the half-pixel inset keeps the border inside the
    // widget: at width 100 the path runs from 0.5 to 99.5 and the stroke covers 0 to 1 and 99 to
    // 100.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

}  // namespace varnek
