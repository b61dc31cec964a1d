/*
 * Passes a theme down a widget tree as a dynamic property on its root, which a view finds by
 * walking up its parents, so the nearest provided theme wins.
 */
#include "ui/widgets/view_theme.h"

#include <QVariant>
#include <QWidget>

// QVariant can hold the shared pointer only once its type is declared to the meta-type system.
Q_DECLARE_METATYPE(std::shared_ptr<const varnek::AppTheme>)

namespace varnek {

namespace {

// The view property that carries the provided theme down the tree.
constexpr char kThemeProperty[] = "varnekAppTheme";

}  // namespace

void provideAppTheme(QWidget& root, const AppTheme& theme) {
    // The theme is copied, so the caller's object may go after the call, and a pointer handed out
    // earlier keeps its old values.
    root.setProperty(kThemeProperty, QVariant::fromValue(std::make_shared<const AppTheme>(theme)));
}

std::shared_ptr<const AppTheme> viewTheme(const QWidget& view) {
    for (const QWidget* node = &view; node != nullptr; node = node->parentWidget()) {
        const QVariant provided = node->property(kThemeProperty);
        if (provided.isValid()) {
            return provided.value<std::shared_ptr<const AppTheme>>();
        }
    }
    // Built at the first lookup that finds no provider, then shared by later ones.
    static const auto fallback = std::make_shared<const AppTheme>(buildDarkTheme());
    return fallback;
}

}  // namespace varnek
