/*
 * Finds an installed family whose ten digits are equally wide and puts it at the head of a font's
 * family list. The search runs on first use and its result is kept for the process.
 */
#include "theme/tabular_figures.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QStringList>

#include <cmath>

#include "theme/app_font.h"

namespace varnek {

namespace {

// Sans families tried after the application's own, in order of preference.
QStringList fallbackSansFamilies() {
    return {QStringLiteral("Segoe UI"),    QStringLiteral("Arial"),
            QStringLiteral("Helvetica"),   QStringLiteral("Liberation Sans"),
            QStringLiteral("DejaVu Sans"), QStringLiteral("Nimbus Sans")};
}

bool hasTabularDigits(const QString& family) {
    QFont probe(family);
    probe.setPixelSize(100);
    const QFontMetricsF metrics(probe);
    const double first = metrics.horizontalAdvance(QLatin1Char('0'));
    for (char digit = '1'; digit <= '9'; ++digit) {
        if (std::abs(metrics.horizontalAdvance(QLatin1Char(digit)) - first) > 0.01) {
            return false;
        }
    }
    // Ten widths of zero would also pass the loop as equal, so they are rejected here.
    return first > 0;
}

QString findTabularFamily() {
    for (const QString& family : appFontFamilies() + fallbackSansFamilies()) {
        // Checked first because Qt substitutes another font for a missing family, and that font's
        // digits would be measured instead.
        if (QFontDatabase::hasFamily(family) && hasTabularDigits(family)) {
            return family;
        }
    }
    return {};
}

}  // namespace

const QString& tabularFiguresFamily() {
    static const QString family = findTabularFamily();
    return family;
}

QFont withTabularFigures(QFont font) {
    QStringList families = appFontFamilies();
    const QString& tabular = tabularFiguresFamily();
    if (!tabular.isEmpty()) {
        // Taken out before it is prepended, so a family that is already among the application's
        // own is not listed twice.
        families.removeAll(tabular);
        families.prepend(tabular);
    }
    font.setFamilies(families);
    return font;
}

}  // namespace varnek
