#include "ui/detail/detail_top_bar.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "ui/layout/page_stack.h"
#include "ui/text_layout/clamped_text.h"
#include "ui/widgets/icon_button.h"

namespace varnek {

DetailTopBar::DetailTopBar(const QString& title, const QString& backTip, QWidget* parent)
    : QWidget(parent), m_row(new QHBoxLayout(this)) {
    m_row->setContentsMargins(0, 0, 0, 0);
    auto* back = new IconButton(QStringLiteral("arrow_back"), backTip, this);
    back->setObjectName(QStringLiteral("back"));
    connect(back, &IconButton::clicked, this, [this] {
        if (PageStack* stack = PageStack::of(this)) {
            stack->pop();
        }
    });
    m_row->addWidget(back);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto* heading = new ClampedText(title, TextRole::titleLarge, ClampedText::Ink::normal, 1, this);
    heading->setObjectName(QStringLiteral("title"));
    heading->setBold(true);
    titles->addWidget(heading);
    m_subtitle = new ClampedText({}, TextRole::bodySmall, ClampedText::Ink::muted, 1, this);
    m_subtitle->setObjectName(QStringLiteral("subtitle"));
    titles->addWidget(m_subtitle);
    m_row->addLayout(titles, 1);
}

IconButton* DetailTopBar::addAction(const QString& icon, const QString& tip, const QString& name) {
    auto* action = new IconButton(icon, tip, this);
    action->setObjectName(name);
    m_row->addWidget(action);
    return action;
}

}  // namespace varnek
