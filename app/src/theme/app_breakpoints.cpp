/*
 * Compactness depends on the top-level window's width, not the widget's own, so widgets in one
 * window agree.
 */
#include "theme/app_breakpoints.h"

#include <QWidget>

#include <limits>

namespace varnek {

bool AppBreakpoints::isCompact(const QWidget& context) {
    return isCompactWidth(context.window()->width());
}

double AppBreakpoints::contentMaxWidth(const QWidget&) {
    return std::numeric_limits<double>::infinity();
}

}  // namespace varnek
