/*
 * Takes the language code from a widget's view once, then picks each text by that stored code.
 */
#include "texts/ty_str.h"

#include "texts/localized_text.h"
#include "texts/view_language_code.h"

namespace varnek {

TyStr TyStr::of(const QWidget* context) {
    return TyStr{viewLanguageCode(context)};
}

QString TyStr::menu() const {
    return LocalizedText{u"台风路径", u"Typhoon Tracks", u"台風経路", u"태풍 경로"}
        .in(lang)
        .toString();
}

}  // namespace varnek
