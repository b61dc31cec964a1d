// The setup wizard on the alert step with its four threshold drop-downs (one stored between two
// choices).

#include <QSize>

#include "setup_wizard_host.h"

namespace varnek::gallery {
namespace {

const GalleryRegistration kSetupWizard2{
    QStringLiteral("setup_wizard_2"), QSize(960, 760),
    [](const GalleryContext& context) { return std::make_unique<SetupWizardHost>(context, 2); }};

}  // namespace
}  // namespace varnek::gallery
