/*
 * Derives the border that event cards are painted with from a colour scheme.
 */
#include "ui/events/event_card_shape.h"

#include "theme/app_theme.h"

namespace varnek::event_panel {

CardShape sharpCardShape(const ColorScheme& colors) {
    return {.radius = 0, .border = withOpacity(colors.outline, 0.35), .borderWidth = 1};
}

}  // namespace varnek::event_panel
