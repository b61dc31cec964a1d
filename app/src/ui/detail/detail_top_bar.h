#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QHBoxLayout;

namespace varnek {

class ClampedText;
class IconButton;

// A detail page's top bar: a back arrow that closes the page on top of its page stack, the
// title in bold over a small muted subtitle, and the page's icon actions at the right end.
class DetailTopBar : public QWidget {
    Q_OBJECT
public:
    DetailTopBar(const QString& title, const QString& backTip, QWidget* parent = nullptr);
    // A bar whose back arrow runs back instead; without back (a view in a sidebar, with no way
    // back) the bar has no arrow.
    DetailTopBar(const QString& title, const QString& backTip, std::function<void()> back,
                 QWidget* parent = nullptr);

    ClampedText* subtitle() const { return m_subtitle; }
    // Adds an action after those added before.
    IconButton* addAction(const QString& icon, const QString& tip, const QString& name);

private:
    QHBoxLayout* m_row;
    ClampedText* m_subtitle;
};

}  // namespace varnek
