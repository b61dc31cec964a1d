#pragma once

#include "texts/localized_text.h"

namespace varnek {

// The program's name as the user sees it, in each interface language.
inline constexpr LocalizedText kAppDisplayName{u"Dovran防灾", u"Dovran Razaze", u"Dovran防災",
                                               u"Dovran 방재"};

}  // namespace varnek
