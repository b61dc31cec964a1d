#pragma once

class QWidget;

namespace varnek {

// Where the main window switches between its compact and wide arrangements. Functions only.
struct AppBreakpoints {
    static constexpr double kCompactBelow = 760;

    // True when the window that holds `context` is narrower than 760 logical pixels.
    static bool isCompact(const QWidget& context);
    static bool isCompactWidth(double logicalWidth) { return logicalWidth < kCompactBelow; }

    // No limit in this desktop program: content may use the full width.
    static double contentMaxWidth(const QWidget& context);
};

}  // namespace varnek
