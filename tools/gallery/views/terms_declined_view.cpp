// The screen shown after the terms were declined.

#include <QSize>

#include "gallery_registry.h"
#include "ui/legal/terms_declined_view.h"
#include "ui/legal/terms_document.h"

namespace varnek::gallery {
namespace {

const GalleryRegistration kTermsDeclined{
    QStringLiteral("terms_declined"), QSize(720, 480), [](const GalleryContext& context) {
        auto view = std::make_unique<TermsDeclinedView>();
        view->setDocument(TermsDocument::forLanguage(context.languageCode));
        return view;
    }};

}  // namespace
}  // namespace varnek::gallery
