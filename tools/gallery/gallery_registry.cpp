/*
 * Collects the gallery's views in one shared list and hands them out in name order. Each
 * GalleryRegistration checks its view before adding it, and a refused one aborts the program.
 * registeredViews() returns pointers into that list, so a later registration may leave them
 * dangling.
 */
#include "gallery_registry.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace varnek::gallery {
namespace {

// Filled by static registrations before main runs, read only afterwards.
std::vector<GalleryView>& views() {
    // Built on first use, so registrations in other source files work whatever order their statics
    // are constructed in.
    static std::vector<GalleryView> registered;
    return registered;
}

[[noreturn]] void refuse(const QString& name, const char* why) {
    std::fprintf(stderr, "gallery view \"%s\": %s\n", qPrintable(name), why);
    std::abort();
}

}  // namespace

GalleryRegistration::GalleryRegistration(QString name, QSize size, GalleryBuilder build) {
    static const QRegularExpression kStem(QStringLiteral("^[a-z0-9_]+$"));
    if (!kStem.match(name).hasMatch()) {
        refuse(name, "a name is lower-case letters, digits and _");
    }
    if (!build) {
        refuse(name, "no builder");
    }
    const bool taken = std::any_of(views().begin(), views().end(),
                                   [&name](const GalleryView& view) { return view.name == name; });
    if (taken) {
        refuse(name, "registered twice");
    }
    views().push_back({std::move(name), size, std::move(build)});
}

std::vector<const GalleryView*> registeredViews() {
    std::vector<const GalleryView*> sorted;
    // Bound by reference: the address of a copy would be dead after each pass.
    for (const GalleryView& view : views()) {
        sorted.push_back(&view);
    }
    std::sort(sorted.begin(), sorted.end(),
              [](const GalleryView* a, const GalleryView* b) { return a->name < b->name; });
    return sorted;
}

}  // namespace varnek::gallery
