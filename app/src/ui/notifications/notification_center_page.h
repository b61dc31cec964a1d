#pragma once

#include <QWidget>

#include <functional>

namespace varnek {

class ProviderScope;

// The notification centre: the in-app notification history (with a clear button while it
// holds entries) and below it the first bulletins of the JMA XML poll, each opening in a
// dialog. Rebuilt whenever the history, the bulletins or the settings change.
class NotificationCenterPage : public QWidget {
    Q_OBJECT
public:
    static constexpr qsizetype kMaxBulletins = 12;

    // onBack, when given, puts a back button in the title bar that calls it.
    explicit NotificationCenterPage(ProviderScope& scope, std::function<void()> onBack = {},
                                    QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();

    ProviderScope& m_scope;
    std::function<void()> m_onBack;
};

}  // namespace varnek
