#include "gallery_render.h"

#include <QApplication>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

#include "gallery_registry.h"
#include "l10n/app_localizations_delegate.h"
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
    image.fill(theme.pageBackground);
    root.render(&image);
    return image;
}

}  // namespace varnek::gallery
