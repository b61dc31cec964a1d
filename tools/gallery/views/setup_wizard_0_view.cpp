// The setup wizard on the location step: the map to pick on, the typed home point and its status
// line.

#include <QSize>

#include "setup_wizard_host.h"

namespace varnek::gallery {
namespace {

const GalleryRegistration kSetupWizard0{
    QStringLiteral("setup_wizard_0"), QSize(960, 760),
    [](const GalleryContext& context) { return std::make_unique<SetupWizardHost>(context, 0); }};

}  // namespace
}  // namespace varnek::gallery
