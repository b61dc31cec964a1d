// The setup wizard on the voice step with two installed voices.

#include <QSize>

#include "setup_wizard_host.h"

namespace varnek::gallery {
namespace {

const GalleryRegistration kSetupWizard1{
    QStringLiteral("setup_wizard_1"), QSize(960, 760),
    [](const GalleryContext& context) { return std::make_unique<SetupWizardHost>(context, 1); }};

}  // namespace
}  // namespace varnek::gallery
