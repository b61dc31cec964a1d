#include "texts/js_str.h"

#include "texts/localized_text.h"
#include "texts/view_language_code.h"

namespace varnek {

JsStr JsStr::of(const QWidget* context) {
    return JsStr{viewLanguageCode(context)};
}

QString JsStr::menu() const {
    return LocalizedText{u"震度数据库", u"Shindo database", u"震度データベース",
                         u"진도 데이터베이스"}
        .in(lang)
        .toString();
}

}  // namespace varnek
