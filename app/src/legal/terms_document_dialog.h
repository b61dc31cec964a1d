#pragma once

#include <QSize>
#include <QString>

class QDialog;
class QWidget;

namespace varnek::terms_gate {

// The dialog's size for a window of windowSize: 24 less each way, at least 280 x 280 and at
// most 860 x 680.
QSize termsDialogSize(QSize windowSize);

// Opens the read-only terms document of TermsDocument::forLanguage(languageCode) in a modal
// dialog over context's window, sized once as it opens; its close icon and its close button
// close it. Returns the dialog, which deletes itself once closed.
QDialog* showTermsDocumentDialog(QWidget& context, const QString& languageCode);

}  // namespace varnek::terms_gate
