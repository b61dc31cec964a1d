#pragma once

#include <QLabel>

namespace varnek {

// A short message along the bottom of a page's window that goes by itself after a few seconds;
// a newer toast on the same window replaces it. Texts are plain text.
class WindowToast : public QLabel {
    Q_OBJECT
public:
    static constexpr int kShownMs = 4'000;

    // Shows text over the window that holds page.
    static WindowToast* show(const QString& text, QWidget& page);

private:
    WindowToast(const QString& text, QWidget* window);
    void place();
};

}  // namespace varnek
