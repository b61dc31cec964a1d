#pragma once

#include <QDialog>
#include <QSize>
#include <QString>

class QWidget;

namespace varnek {

struct TermsText;

// The read-only terms document: a header with the title in bold and a close icon, the document
// view, and a filled close button at the bottom right. The icon, the button and Esc close it.
class TermsDocumentDialog : public QDialog {
    Q_OBJECT
public:
    explicit TermsDocumentDialog(const TermsText& document, QWidget* parent = nullptr);
};

}  // namespace varnek

namespace varnek::terms_gate {

// The dialog's size for a window of windowSize: 24 less each way, at least 280 x 280 and at
// most 860 x 680.
QSize termsDialogSize(QSize windowSize);

// Opens the read-only terms document of TermsDocument::forLanguage(languageCode) in a modal
// dialog over context's window, sized once as it opens. Returns the dialog, which deletes
// itself once closed; its finished signal tells when that is.
QDialog* showTermsDocumentDialog(QWidget& context, const QString& languageCode);

}  // namespace varnek::terms_gate
