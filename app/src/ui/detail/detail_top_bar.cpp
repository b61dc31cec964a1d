/*
 * Builds a row of an optional back arrow, a title column and trailing actions. Both constructors
 * end in the same one: the short form passes a callback that pops the page stack. Actions are
 * appended to m_row later, behind the titles.
 */
#include "ui/detail/detail_top_bar.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "ui/layout/page_stack.h"
#include "ui/text_layout/clamped_text.h"
#include "ui/widgets/icon_button.h"

namespace varnek {

DetailTopBar::DetailTopBar(const QString& title, const QString& backTip, QWidget* parent)
    : DetailTopBar(
          title, backTip,
          [this] {
              // The stack is looked up at the click, not at construction, when the bar may not be
              // inside its page yet. Without a stack the click does nothing.
              if (PageStack* stack = PageStack::of(this)) {
                  stack->pop();
              }
          },
          parent) {}

DetailTopBar::DetailTopBar(const QString& title, const QString& backTip, std::function<void()> back,
                           QWidget* parent)
    : QWidget(parent), m_row(new QHBoxLayout(this)) {
    m_row->setContentsMargins(0, 0, 0, 0);
    // An empty std::function tests false, which is how a caller asks for a bar without an arrow.
    if (back) {
        auto* arrow = new IconButton(QStringLiteral("arrow_back"), backTip, this);
        arrow->setObjectName(QStringLiteral("back"));
        connect(arrow, &IconButton::clicked, this, std::move(back));
        m_row->addWidget(arrow);
    }
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto* heading = new ClampedText(title, TextRole::titleLarge, ClampedText::Ink::normal, 1, this);
    heading->setObjectName(QStringLiteral("title"));
    heading->setBold(true);
    titles->addWidget(heading);
    // Starts empty; the page fills it through subtitle().
    m_subtitle = new ClampedText({}, TextRole::bodySmall, ClampedText::Ink::muted, 1, this);
    m_subtitle->setObjectName(QStringLiteral("subtitle"));
    titles->addWidget(m_subtitle);
    // The stretch of 1 gives the titles the spare width, which pushes the actions to the right
    // end.
    m_row->addLayout(titles, 1);
}

IconButton* DetailTopBar::addAction(const QString& icon, const QString& tip, const QString& name) {
    auto* action = new IconButton(icon, tip, this);
    action->setObjectName(name);
    m_row->addWidget(action);
    return action;
}

}  // namespace varnek
