/*
 * Builds and opens a modal dialog that shows the terms in one language, with a header, the
 * scrolling document and a footer. The window that holds the caller's widget serves as both the
 * dialog's parent and the measure for its size. Both close controls end in accept(), which also
 * deletes the dialog.
 */
#include "legal/terms_document_dialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "legal/terms_document.h"
#include "legal/terms_document_view.h"
#include "ui/widgets/clamped_text.h"
#include "ui/widgets/icon_button.h"

namespace varnek::terms_gate {

// A window of 800 x 600 gives 776 x 576 and one of 1920 x 1080 gives 860 x 680. Below 280 either
// way the dialog is larger than its window.
QSize termsDialogSize(QSize windowSize) {
    return {std::clamp(windowSize.width() - 24, 280, 860),
            std::clamp(windowSize.height() - 24, 280, 680)};
}

QDialog* showTermsDocumentDialog(QWidget& context, const QString& languageCode) {
    const TermsText& document = TermsDocument::forLanguage(languageCode);
    QWidget* window = context.window();
    auto* dialog = new QDialog(window);
    dialog->setObjectName(QStringLiteral("termsDocumentDialog"));
    // The returned pointer dangles once the dialog has closed, so a caller that keeps it needs a
    // QPointer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(document.title);
    dialog->setModal(true);
    dialog->setFixedSize(termsDialogSize(window->size()));

    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(10);
    auto* header = new QHBoxLayout;
    auto* title = new ClampedText(document.title, TextRole::titleMedium, ClampedText::Ink::normal,
                                  ClampedText::kUnlimited, dialog);
    title->setObjectName(QStringLiteral("title"));
    title->setBold(true);
    header->addWidget(title, 1);
    auto* closeIcon = new IconButton(QStringLiteral("close"), document.closeLabel, dialog);
    closeIcon->setObjectName(QStringLiteral("closeIcon"));
    QObject::connect(closeIcon, &QAbstractButton::clicked, dialog, &QDialog::accept);
    header->addWidget(closeIcon);
    column->addLayout(header);
    // The stretch of 1 gives the document all the height the header and footer leave.
    column->addWidget(new TermsDocumentView(document, 14, dialog), 1);
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    auto* close = new QPushButton(document.closeLabel, dialog);
    close->setObjectName(QStringLiteral("close"));
    close->setDefault(true);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    footer->addWidget(close);
    column->addLayout(footer);
    // open() returns at once instead of waiting for the dialog to close, so the caller gets the
    // pointer while it is showing.
    dialog->open();
    return dialog;
}

}  // namespace varnek::terms_gate
