#pragma once

#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "texts/localized_text.h"

class QWidget;

namespace varnek {
class Clock;
struct AppTheme;
}  // namespace varnek

// Views of the interface that the gallery program renders with built-in
// sample records. A panel registers its views in a file of its own under
// tools/gallery/views/, so adding a panel never edits a shared list. Views
// compile in unity batches, so a file-local name is named after its view:
//
//   const gallery::GalleryRegistration kEewPanel{
//       QStringLiteral("eew_panel"), QSize(360, 760),
//       [](const gallery::GalleryContext& context) { return std::make_unique<...>(...); }};
namespace varnek::gallery {

// What a view is built with. The view's root already provides the language's
// localisations and the theme, so views read them as they do in the program.
struct GalleryContext {
    QString languageCode;  // "zh", "en", "ja" or "ko"
    TextLanguage language;
    Clock& clock;  // still, at kGalleryInstantMs
    const AppTheme& theme;
};

// The wall-clock instant of every rendering, so images are the same each run:
// 2024-01-01 07:10:30 UTC (16:10:30 JST).
inline constexpr qint64 kGalleryInstantMs = 1'704'093'030'000;

using GalleryBuilder = std::function<std::unique_ptr<QWidget>(const GalleryContext&)>;

struct GalleryView {
    QString name;  // file stem: lower-case letters, digits and "_"
    // Logical size of the image; a width or height of 0 takes the view's size hint
    // (its height for the width when it has one).
    QSize size;
    GalleryBuilder build;
};

// Adds a view at program start; a name registered twice stops the program.
class GalleryRegistration {
public:
    GalleryRegistration(QString name, QSize size, GalleryBuilder build);
};

// Every registered view, sorted by name.
std::vector<const GalleryView*> registeredViews();

}  // namespace varnek::gallery
