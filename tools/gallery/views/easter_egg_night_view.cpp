// The hidden dialog's night sky with all seven stars lit: the whale.

#include <QSize>

#include "gallery_registry.h"
#include "ui/about/easter_egg_dialog.h"

namespace varnek::gallery {
namespace {

const GalleryRegistration kEasterEggNight{
    QStringLiteral("easter_egg_night"), QSize(EasterEggDialog::kWidth, 0),
    [](const GalleryContext& context) {
        auto dialog = std::make_unique<EasterEggDialog>(context.clock, [] { return true; });
        dialog->switchScene();
        for (int star = 0; star < 7; ++star) {
            dialog->pressStar();
        }
        return dialog;
    }};

}  // namespace
}  // namespace varnek::gallery
