/*
 * Puts the application's family list on fonts, single text styles and whole text themes. The other
 * overloads all go through the QFont one, so the list is applied in one place.
 */
#include "theme/app_font.h"

#include "theme/resident_fonts.h"

namespace varnek {

QStringList appFontFamilies() {
    return {QStringLiteral("MiSans"),           QStringLiteral("Microsoft YaHei UI"),
            QStringLiteral("Yu Gothic UI"),     QStringLiteral("Meiryo"),
            QStringLiteral("Malgun Gothic"),    QStringLiteral("PingFang SC"),
            QStringLiteral("Hiragino Sans"),    QStringLiteral("Apple SD Gothic Neo"),
            QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans CJK JP"),
            QStringLiteral("Noto Sans CJK KR"), QStringLiteral("Noto Sans CJK")};
}

QFont withAppFont(QFont font) {
    // Only the families change; size, weight and spacing already set on the font survive.
    font.setFamilies(appFontFamilies());
    return font;
}

QFont appFont(int pixelSize, QFont::Weight weight) {
    // Size and weight are set first, so that residentFont receives the finished font.
    QFont font = withAppFont(QFont());
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    // Views ask for these in their paints, the cards of a warning among them.
    return residentFont(font);
}

TextStyle withAppFont(TextStyle style) {
    style.font = withAppFont(std::move(style.font));
    return style;
}

TextTheme applyAppFont(TextTheme theme) {
    // Iterating by reference rewrites the styles of the local copy; the caller's theme is
    // untouched.
    for (TextStyle& style : theme) {
        style = withAppFont(std::move(style));
    }
    return theme;
}

}  // namespace varnek
