/*
 * Shows one terms record in a dialog for reading only. showTermsDocumentDialog picks the record,
 * builds the dialog over the context's window, fixes its size and opens it without waiting. The
 * close icon and the button both end in accept, and the dialog then deletes itself.
 */
#include "ui/legal/terms_document_dialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "ui/legal/terms_document.h"
#include "ui/legal/terms_document_view.h"
#include "ui/text_layout/clamped_text.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

TermsDocumentDialog::TermsDocumentDialog(const TermsText& document, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("termsDocumentDialog"));
    setWindowTitle(document.title);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(10);
    auto* header = new QHBoxLayout;
    auto* title = new ClampedText(document.title, TextRole::titleMedium, ClampedText::Ink::normal,
                                  ClampedText::kUnlimited, this);
    title->setObjectName(QStringLiteral("title"));
    title->setBold(true);
    header->addWidget(title, 1);
    auto* closeIcon = new IconButton(QStringLiteral("close"), document.closeLabel, this);
    closeIcon->setObjectName(QStringLiteral("closeIcon"));
    connect(closeIcon, &QAbstractButton::clicked, this, &QDialog::accept);
    header->addWidget(closeIcon);
    column->addLayout(header);
    auto* view = new TermsDocumentView(document, 14, this);
    column->addWidget(view, 1);
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    auto* close = new QPushButton(document.closeLabel, this);
    close->setObjectName(QStringLiteral("close"));
    // Enter presses this button while the focus is in the document, which does not use that key.
    close->setDefault(true);
    const auto theme = viewTheme(*this);
    QPalette filled = close->palette();
    filled.setColor(QPalette::Button, theme->colors.primary);
    filled.setColor(QPalette::ButtonText, theme->colors.onPrimary);
    close->setPalette(filled);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    footer->addWidget(close);
    column->addLayout(footer);
    // The view passes the focus on to its scroll area, so the arrow keys scroll as soon as the
    // dialog opens.
    view->setFocus(Qt::OtherFocusReason);
}

}  // namespace varnek

namespace varnek::terms_gate {

// Each side is limited on its own: a window of 1000 x 600 gives 860 x 576. One of 300 x 200 gives
// 280 x 280, so the dialog can be larger than a very small window.
QSize termsDialogSize(QSize windowSize) {
    return {std::clamp(windowSize.width() - 24, 280, 860),
            std::clamp(windowSize.height() - 24, 280, 680)};
}

QDialog* showTermsDocumentDialog(QWidget& context, const QString& languageCode) {
    QWidget* window = context.window();
    auto* dialog = new TermsDocumentDialog(TermsDocument::forLanguage(languageCode), window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    dialog->setFixedSize(termsDialogSize(window->size()));
    // open returns at once, so the caller gets the dialog while it is still on screen and can
    // connect to finished. The pointer must not be used after the dialog has closed.
    dialog->open();
    return dialog;
}

}  // namespace varnek::terms_gate
