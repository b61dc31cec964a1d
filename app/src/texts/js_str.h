#pragma once

#include <QString>

class QWidget;

namespace varnek {

// The texts of the JMA intensity database page in one language: "en", "ja" and "ko" have their own,
// any other code reads as Chinese.
struct JsStr {
    QString lang;

    // The language of the view's localisations (of code without a view for none).
    static JsStr of(const QWidget* context);

    // The page's entry in the menu.
    QString menu() const;
};

}  // namespace varnek
