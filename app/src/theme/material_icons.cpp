/*
 * Draws icons as text: the name is set in the icon font, where a ligature turns the whole word
 * into one glyph. All drawing goes through paint(), which resolves the name with glyphName() and
 * takes its font from font(); pixmap() paints into a transparent image and icon() collects two
 * such pixmaps. The first call that needs the family loads the font file.
 */
#include "theme/material_icons.h"

#include "config/asset_paths.h"

#include <QFontDatabase>
#include <QGlyphRun>
#include <QImage>
#include <QLoggingCategory>
#include <QPainter>
#include <QStringList>
#include <QTextLayout>

#include <array>
#include <cmath>

namespace varnek::material_icons {
namespace {

Q_LOGGING_CATEGORY(lcIcons, "varnek.ui.icons")

// Large enough that the shaping answer does not depend on hinting.
constexpr double kProbePixelSize = 48;

const QString& family() {
    // Initialised once per process, so a failed load is not tried again and its warning is logged
    // a single time.
    static const QString loaded = [] {
        const QString path =
            asset_paths::assetPath(QStringLiteral("fonts/MaterialIcons-Regular.ttf"));
        const int id = QFontDatabase::addApplicationFont(path);
        const QStringList families =
            id < 0 ? QStringList{} : QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty()) {
            qCWarning(lcIcons) << "icon font failed:" << path;
            return QString();
        }
        return families.first();
    }();
    return loaded;
}

// Shapes the text in the icon font; a known ligature collapses to one glyph.
bool shapesToOneGlyph(const QString& text) {
    if (text.isEmpty() || !available()) {
        return false;
    }
    // Counts shaped glyphs, not characters: "my_location" has 11 characters and gives 1 only when
    // the ligature applies.
    QTextLayout layout(text, font(kProbePixelSize));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    qsizetype glyphs = 0;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        for (const quint32 index : run.glyphIndexes()) {
            if (index == 0) {
                return false;  // a character the font lacks
            }
            ++glyphs;
        }
    }
    return glyphs == 1;
}

}  // namespace

QFont font(double pixelSize) {
    QFont font(family());
    // Qt refuses pixel sizes of zero or less, so 0.3, which rounds to 0, is raised to 1.
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    // Without merging, a character the icon font lacks stays glyph 0 instead of coming from
    // another font; shapesToOneGlyph() relies on that.
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

bool available() {
    return !family().isEmpty();
}

QString glyphName(QStringView iconName) {
    static constexpr std::array<QStringView, 3> kStyleSuffixes{u"_outlined", u"_rounded",
                                                               u"_sharp"};
    const QString name = iconName.toString();
    for (const QStringView suffix : kStyleSuffixes) {
        // A suffixed name the font can draw is kept whole. Without a loaded font the probe fails
        // too, so the suffix is still cut.
        if (iconName.endsWith(suffix) && !shapesToOneGlyph(name)) {
            return iconName.chopped(suffix.size()).toString();
        }
    }
    return name;
}

bool hasGlyph(QStringView iconName) {
    return shapesToOneGlyph(glyphName(iconName));
}

void paint(QPainter& painter, const QRectF& box, QStringView iconName, double pixelSize,
           const QColor& color) {
    painter.save();
    painter.setFont(font(pixelSize));
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter, glyphName(iconName));
    painter.restore();
}

QPixmap pixmap(QStringView iconName, double logicalSize, double devicePixelRatio,
               const QColor& color) {
    const double ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // Rounded up so that a fractional size is not cut off: 18 at ratio 1.25 is 22.5 and gives a
    // side of 23.
    const int side = qMax(1, static_cast<int>(std::ceil(logicalSize * ratio)));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // Drawn in device pixels so that the glyph takes the full resolution
        // rather than an upscaled small rendering.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        paint(painter, QRectF(0, 0, side, side), iconName, logicalSize * ratio, color);
    }
    // Set after painting, because a painter opened on an image with a ratio works in logical units
    // and would scale the already multiplied size again.
    image.setDevicePixelRatio(ratio);
    return QPixmap::fromImage(std::move(image));
}

QIcon icon(QStringView iconName, double logicalSize, const QColor& color) {
    QIcon result;
    for (const double ratio : {1.0, 2.0}) {
        result.addPixmap(pixmap(iconName, logicalSize, ratio, color));
    }
    return result;
}

}  // namespace varnek::material_icons
