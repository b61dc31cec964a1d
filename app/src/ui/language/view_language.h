#pragma once

#include "texts/localized_text.h"

class QWidget;

namespace varnek {

// The interface language whose inline texts a view shows: that of the
// localisations its root view provides (Chinese, Korean, Japanese, any other
// English), else that of code without a view (a view shown on its own).
TextLanguage viewLanguage(const QWidget& view);

}  // namespace varnek
