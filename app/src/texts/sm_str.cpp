#include "texts/sm_str.h"

#include "texts/localized_text.h"
#include "texts/view_language_code.h"

namespace varnek {

SmStr SmStr::of(const QWidget* context) {
    return SmStr{viewLanguageCode(context)};
}

QString SmStr::menu() const {
    return LocalizedText{u"USGS ShakeMap 震动图", u"USGS ShakeMap", u"USGS シェイクマップ",
                         u"USGS 쉐이크맵"}
        .in(lang)
        .toString();
}

}  // namespace varnek
