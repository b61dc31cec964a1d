// The setup wizard on the data-source and map-item step, whose primary button finishes.

#include <QSize>

#include "setup_wizard_host.h"

namespace varnek::gallery {
namespace {

const GalleryRegistration kSetupWizard3{
    QStringLiteral("setup_wizard_3"), QSize(960, 760),
    [](const GalleryContext& context) { return std::make_unique<SetupWizardHost>(context, 3); }};

}  // namespace
}  // namespace varnek::gallery
