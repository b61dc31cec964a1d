#include "theme/resident_fonts.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHash>
#include <QStringList>
#include <QThread>

namespace varnek {
namespace {

// Far more than the sizes and weights the views draw in; past it a font is no longer kept,
// so a stream of odd sizes cannot grow the set without bound.
constexpr qsizetype kMostKept = 256;

// Each script a text is in loads an engine of its own, with the fallback family that has
// its glyphs: Latin and figures, Han, hiragana and katakana.
QString scriptSample() {
    return QStringLiteral("Aa0 震度強弱ぁアー");
}

// The family list is not part of QFont::toString().
QString keyOf(const QFont& font) {
    return font.toString() + QLatin1Char('\n') + font.families().join(QLatin1Char(','));
}

}  // namespace

QFont residentFont(const QFont& font) {
    const QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || QThread::currentThread() != application->thread()) {
        return font;
    }
    static QHash<QString, QFont> kept;
    const QString key = keyOf(font);
    if (const auto found = kept.constFind(key); found != kept.cend()) {
        return *found;
    }
    if (kept.size() >= kMostKept) {
        return font;
    }
    // Measuring loads the engines into the font's shared data, which the kept copy holds; a
    // painter's font of the same description finds them in Qt's cache.
    QFontMetricsF(font).horizontalAdvance(scriptSample());
    kept.insert(key, font);
    return font;
}

}  // namespace varnek
