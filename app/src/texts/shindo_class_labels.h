#pragma once

#include <QString>

#include "texts/localized_text.h"

namespace varnek::shindo_class_labels {

// The text with the first "5-", "5+", "6-" and "6+" in it written as the
// language says the split classes: zh "5弱" "5强" "6弱" "6强", en "5-lower"
// "5-upper" "6-lower" "6-upper", ja "5弱" "5強" "6弱" "6強", ko "5약" "5강"
// "6약" "6강". Every other class stays its digit.
QString localized(QString text, TextLanguage language);

}  // namespace varnek::shindo_class_labels
