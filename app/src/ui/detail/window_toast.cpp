/*
 * Shows a message as a direct child of the page's window, not of the page, so it lies over the
 * whole window. show() first retires earlier toasts, then sizes, shows and raises the new one and
 * starts its timer. The window owns the toast, and the caller gets a pointer that is good until
 * the toast is deleted.
 */
#include "ui/detail/window_toast.h"

#include <QTimer>

#include "theme/app_theme.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

constexpr int kToastMaxWidth = 560;
constexpr int kToastMargin = 16;

}  // namespace

WindowToast* WindowToast::show(const QString& text, QWidget& page) {
    QWidget* window = page.window();
    for (WindowToast* earlier : window->findChildren<WindowToast*>(Qt::FindDirectChildrenOnly)) {
        // Deletion waits for the event loop, so the old toast is hidden at once to keep the two
        // from overlapping.
        earlier->deleteLater();
        earlier->hide();
    }
    auto* toast = new WindowToast(text, window);
    toast->place();
    // Named in full because the static show() hides the inherited one.
    toast->QLabel::show();
    toast->raise();
    // With the toast as context, the timer does nothing if the toast was deleted earlier.
    QTimer::singleShot(kShownMs, toast, &QObject::deleteLater);
    return toast;
}

WindowToast::WindowToast(const QString& text, QWidget* window) : QLabel(text, window) {
    setObjectName(QStringLiteral("windowToast"));
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    const auto theme = viewTheme(*window);
    setFont(theme->text[TextRole::bodyMedium].font);
    // The inverse surface, so the message reads over any page.
    setStyleSheet(
        QStringLiteral("QLabel{background:%1;color:%2;border-radius:8px;"
                       "padding:12px 16px;}")
            .arg(theme->colors.inverseSurface.name(), theme->colors.onInverseSurface.name()));
}

void WindowToast::place() {
    const QWidget* window = parentWidget();
    // A window 400 wide gives a toast of 368, one 1000 wide gives 560 placed at x 220.
    const int width = std::min(kToastMaxWidth, window->width() - 2 * kToastMargin);
    // The text wraps, so the height is known once the width is chosen.
    const int height = heightForWidth(width);
    setGeometry((window->width() - width) / 2, window->height() - height - kToastMargin, width,
                height);
}

}  // namespace varnek
