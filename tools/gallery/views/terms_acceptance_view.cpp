// The terms acceptance screen in a wide window, the agreement ticked.

#include <QSize>

#include "gallery_registry.h"
#include "ui/legal/terms_acceptance_view.h"

namespace varnek::gallery {
namespace {

const GalleryRegistration kTermsAcceptance{
    QStringLiteral("terms_acceptance"), QSize(1024, 700), [](const GalleryContext& context) {
        auto view = std::make_unique<TermsAcceptanceView>(context.clock);
        view->setState({.agreed = true,
                        .crashReporting = false,
                        .busy = false,
                        .language = context.languageCode,
                        .canAccept = true,
                        .canDecline = true});
        return view;
    }};

}  // namespace
}  // namespace varnek::gallery
