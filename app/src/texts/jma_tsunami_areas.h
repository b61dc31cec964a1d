#pragma once

#include <span>

#include "texts/localized_text.h"

namespace varnek {

// One row per JMA tsunami forecast area, keyed by JMA's Japanese name.
std::span<const LocalizedName> jmaTsunamiAreaNames();

}  // namespace varnek
