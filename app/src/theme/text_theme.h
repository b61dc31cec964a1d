#pragma once

#include <QColor>
#include <QFont>

#include <array>
#include <cstddef>

namespace varnek {

// The roles of the type scale, largest first.
enum class TextRole {
    displayLarge,
    displayMedium,
    displaySmall,
    headlineLarge,
    headlineMedium,
    headlineSmall,
    titleLarge,
    titleMedium,
    titleSmall,
    bodyLarge,
    bodyMedium,
    bodySmall,
    labelLarge,
    labelMedium,
    labelSmall,
};

inline constexpr std::size_t kTextRoleCount = 15;

// How one kind of text looks: font (family, pixel size, weight, letter spacing) and colour.
struct TextStyle {
    QFont font;
    QColor color;
};

// One text style per role.
class TextTheme {
public:
    // The Material 2021 type scale in light text for dark surfaces, on the platform's font.
    static TextTheme darkTypography(const QColor& textColor);

    const TextStyle& operator[](TextRole role) const { return m_styles[index(role)]; }
    TextStyle& operator[](TextRole role) { return m_styles[index(role)]; }

    auto begin() { return m_styles.begin(); }
    auto end() { return m_styles.end(); }
    auto begin() const { return m_styles.begin(); }
    auto end() const { return m_styles.end(); }

private:
    static std::size_t index(TextRole role) { return static_cast<std::size_t>(role); }

    std::array<TextStyle, kTextRoleCount> m_styles;
};

}  // namespace varnek
