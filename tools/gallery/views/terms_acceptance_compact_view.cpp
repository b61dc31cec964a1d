// The terms acceptance screen in a narrow window, nothing ticked yet.

#include <QSize>

#include "gallery_registry.h"
#include "ui/legal/terms_acceptance_view.h"

namespace varnek::gallery {
namespace {

const GalleryRegistration kTermsAcceptanceCompact{
    QStringLiteral("terms_acceptance_compact"), QSize(420, 800), [](const GalleryContext& context) {
        auto view = std::make_unique<TermsAcceptanceView>(context.clock);
        view->setState({.agreed = false,
                        .crashReporting = false,
                        .busy = false,
                        .language = context.languageCode,
                        .canAccept = false,
                        .canDecline = true});
        return view;
    }};

}  // namespace
}  // namespace varnek::gallery
