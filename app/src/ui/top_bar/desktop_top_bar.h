#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QHBoxLayout;

namespace varnek {

class ClampedText;

// What the desktop layout hands the top bar on each rebuild.
struct DesktopTopBarInputs {
    QString title;
    QString subtitle;  // shown from kSubtitleMinWidth on, never when empty
    // True from the first event list on; the layout never turns it false again.
    bool connected = false;
    std::unique_ptr<QWidget> alertChip;  // none: no chip
    int notificationCount = 0;
    std::function<void()> onNotifications;  // empty: the policy offers no notifications
    std::function<void()> onMapTools;
    std::function<void()> onSettings;
    std::function<void()> onToggleSidebar;  // empty: not the map page, no toggle
    bool sidebarHidden = false;
};

// The strip above the main area of the desktop window: where the user is (title, subtitle,
// alert chip), whether data flows (the connection chip) and the bar's actions. It keeps no
// state: the layout makes a new one on every rebuild and decides what each action does.
class DesktopTopBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSubtitleMinWidth = 700;
    static constexpr int kHeight = 56;

    explicit DesktopTopBar(DesktopTopBarInputs inputs, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showSubtitleForWidth(int width);

    ClampedText* m_subtitle = nullptr;
    QWidget* m_subtitleDivider = nullptr;
};

}  // namespace varnek
