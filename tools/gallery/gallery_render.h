#pragma once

#include <QImage>
#include <QString>

namespace varnek {
class Clock;
}

namespace varnek::gallery {

struct GalleryView;

// Builds the view inside a root that provides the language's localisations
// and the application's dark theme, lays it out at its logical size and
// paints it at `scale` device pixels per logical pixel.
QImage renderView(const GalleryView& view, const QString& languageCode, int scale, Clock& clock);

}  // namespace varnek::gallery
