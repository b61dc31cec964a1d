// The hidden dialog on its first scene, the pelican's ride, standing still.

#include <QSize>

#include "gallery_registry.h"
#include "ui/about/easter_egg_dialog.h"

namespace varnek::gallery {
namespace {

const GalleryRegistration kEasterEggRide{
    QStringLiteral("easter_egg_ride"), QSize(EasterEggDialog::kWidth, 0),
    [](const GalleryContext& context) {
        return std::make_unique<EasterEggDialog>(context.clock, [] { return true; });
    }};

}  // namespace
}  // namespace varnek::gallery
