#include "gallery_render.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

#include "gallery_registry.h"
#include "l10n/app_localizations_delegate.h"
#include "map/kit/widget/map_widget.h"
#include "theme/app_theme.h"
#include "ui/widgets/view_theme.h"

namespace varnek::gallery {
namespace {

// The logical size: the registered one, with a missing side from the view.
QSize logicalSize(const GalleryView& view, const QWidget& widget) {
    QSize size = view.size;
    const QSize hint = widget.sizeHint().expandedTo(widget.minimumSizeHint());
    if (size.width() <= 0) {
        size.setWidth(qMax(1, hint.width()));
    }
    if (size.height() <= 0) {
        const int forWidth = widget.hasHeightForWidth() ? widget.heightForWidth(size.width()) : -1;
        size.setHeight(qMax(1, forWidth > 0 ? forWidth : hint.height()));
    }
    return size;
}

// A map rasterises its cached layers only once its zoom has settled, such as after fitting
// itself to what it shows.
bool mapsWhole(const QWidget& root) {
    const QList<MapWidget*> maps = root.findChildren<MapWidget*>();
    return std::ranges::all_of(maps, [](const MapWidget* map) {
        return !map->isVisible() || (map->isZoomSettled() && isWhole(map->lastFrame()));
    });
}

}  // namespace

QImage renderView(const GalleryView& view, const QString& languageCode, int scale, Clock& clock) {
    const AppTheme theme = buildDarkTheme();
    const AppLocale locale = appLocaleFromSetting(languageCode);
    // As the root view does for the whole program: code without a view, the
    // widget palette and the font follow the language and the theme.
    gCurrentAppLocale = locale;
    QApplication::setPalette(theme.palette());
    QApplication::setFont(theme.text[TextRole::bodyMedium].font);

    QWidget root;
    root.setAttribute(Qt::WA_DontShowOnScreen);
    root.setAutoFillBackground(true);
    provideAppLocalizations(root, locale);
    provideAppTheme(root, theme);
    auto* layout = new QVBoxLayout(&root);
    layout->setContentsMargins(0, 0, 0, 0);

    const GalleryContext context{locale.languageCode, textLanguageOf(locale.languageCode), clock,
                                 theme};
    std::unique_ptr<QWidget> built = view.build(context);
    QWidget* widget = built.release();
    layout->addWidget(widget);

    const QSize size = logicalSize(view, *widget);
    root.resize(size);
    root.show();
    QCoreApplication::processEvents();

    QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    // A map draws its cached layers from tiles that workers make after the frame asking for
    // them: the picture is taken again until every map shows all of its tiles.
    constexpr int kMapTilesCeilingMs = 30'000;
    QElapsedTimer waited;
    waited.start();
    while (true) {
        image.fill(theme.pageBackground);
        root.render(&image);
        if (mapsWhole(root) || waited.elapsed() > kMapTilesCeilingMs) {
            return image;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

}  // namespace varnek::gallery
