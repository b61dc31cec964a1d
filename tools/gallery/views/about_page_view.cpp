// The about page with its build details expanded, so the version line shows.

#include <QAbstractButton>
#include <QSize>

#include "gallery_registry.h"
#include "ui/about/about_page.h"

namespace varnek::gallery {
namespace {

const GalleryRegistration kAboutPage{
    QStringLiteral("about_page"), QSize(720, 1240), [](const GalleryContext& context) {
        auto page = std::make_unique<AboutPage>(
            context.clock, [] {}, nullptr, [] { return true; });
        if (auto* details = page->findChild<QAbstractButton*>(QStringLiteral("buildDetails"))) {
            details->click();
        }
        return page;
    }};

}  // namespace
}  // namespace varnek::gallery
