/*
 * Lays one bulletin out as a modal dialog of plain text. contentLines() flattens the report into
 * an ordered list of strings, and the constructor gives each string a wrapped label of its own
 * inside a scroll area. The report is read only during construction. Only openFor() sets
 * delete-on-close; a dialog made directly with the constructor lives until its parent or its
 * creator deletes it.
 */
#include "ui/notifications/jma_report_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "theme/app_theme.h"
#include "ui/notifications/notification_texts.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

constexpr int kMaxContentHeight = 420;

}  // namespace

QStringList JmaReportDialog::contentLines(const JmaXmlReport& report,
                                          const NotificationTexts& texts) {
    // Added without a test, so the list always has at least one line.
    QStringList lines{report.infoType + QStringLiteral(" · ") + report.reportTime};
    if (!report.headline.isEmpty()) {
        lines.append(report.headline);
    }
    for (const QString& fact : report.facts) {
        lines.append(QStringLiteral("• ") + fact);
    }
    if (!report.areas.isEmpty()) {
        // All areas share one line, joined by the same mark in every language, as in "Affected
        // areas: A、B".
        lines.append(texts.affectedAreas() + report.areas.join(u"、"));
    }
    lines.append(report.comments);
    return lines;
}

JmaReportDialog::JmaReportDialog(const JmaXmlReport& report, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("jmaReportDialog"));
    setModal(true);
    setWindowTitle(report.title);
    const auto theme = viewTheme(*this);
    // A window of its own: it takes the theme's colours rather than whatever the
    // application's palette is.
    setPalette(theme->palette());
    const NotificationTexts texts = NotificationTexts::of(*this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(16);
    auto* title = new QLabel(report.title, this);
    title->setObjectName(QStringLiteral("dialogTitle"));
    // QLabel guesses the format by default and would render markup found in the title; plain text
    // shows it as written.
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    title->setFont(theme->text[TextRole::headlineSmall].font);
    column->addWidget(title);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the scroll area, so long lines wrap. This matters because
    // the horizontal scroll bar is off.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("dialogContent"));
    auto* lines = new QVBoxLayout(content);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(6);
    for (const QString& line : contentLines(report, texts)) {
        auto* label = new QLabel(line, content);
        label->setObjectName(QStringLiteral("dialogLine"));
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setFont(theme->text[TextRole::bodyMedium].font);
        lines->addWidget(label);
    }
    // Takes the spare height, so a few lines stay together at the top.
    lines->addStretch(1);
    scroll->setWidget(content);
    scroll->setFixedWidth(kContentWidth);
    scroll->setMaximumHeight(kMaxContentHeight);
    // A content hint of 180 gives a minimum of 180, and one of 900 gives 420 with scrolling. The
    // hint is read once, so the labels must already be in the layout.
    scroll->setMinimumHeight(std::min(kMaxContentHeight, content->sizeHint().height()));
    column->addWidget(scroll, 1);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close = buttons->addButton(texts.close(), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("dialogClose"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
}

JmaReportDialog* JmaReportDialog::openFor(const JmaXmlReport& report, QWidget& from) {
    // The parent is the whole window and not the widget itself, so an open dialog survives when a
    // list rebuild deletes the tile it was opened from.
    auto* dialog = new JmaReportDialog(report, from.window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

}  // namespace varnek
