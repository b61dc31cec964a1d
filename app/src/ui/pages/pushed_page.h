#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace varnek {

class PageStack;

// The frame of a page opened over the home screen: with a title, a title bar with a back arrow
// that runs onBack; then the content inside the window's margins, centred and at most maxWidth
// wide (0: no limit).
class PushedPage : public QWidget {
    Q_OBJECT
public:
    PushedPage(std::optional<QString> title, std::unique_ptr<QWidget> content,
               std::function<void()> onBack, int maxWidth = 0, QWidget* parent = nullptr);
};

// Opens page over the current route of the stack, focused so that the keyboard goes on there,
// and makes Esc close it (the back action of every page opened this way).
void pushClosableOnEscape(PageStack& stack, std::unique_ptr<QWidget> page);

}  // namespace varnek
