// The read-only terms document dialog at its size in a 1024 x 600 window.

#include <QSize>

#include "gallery_registry.h"
#include "ui/legal/terms_document.h"
#include "ui/legal/terms_document_dialog.h"

namespace varnek::gallery {
namespace {

const GalleryRegistration kTermsDialog{QStringLiteral("terms_dialog"),
                                       terms_gate::termsDialogSize(QSize(1024, 600)),
                                       [](const GalleryContext& context) {
                                           return std::make_unique<TermsDocumentDialog>(
                                               TermsDocument::forLanguage(context.languageCode));
                                       }};

}  // namespace
}  // namespace varnek::gallery
