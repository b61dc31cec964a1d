#pragma once

#include <QEvent>

namespace varnek {

// Events after which a view's interface language may differ: a new locale or
// language handed down the tree, or a new parent (and so a new root view).
inline bool mayChangeViewLanguage(const QEvent& event) {
    switch (event.type()) {
        case QEvent::LocaleChange:
        case QEvent::LanguageChange:
        case QEvent::ParentChange:
            return true;
        default:
            return false;
    }
}

}  // namespace varnek
