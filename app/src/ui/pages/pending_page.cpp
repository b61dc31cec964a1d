/*
 * Lays out a title bar, a note and an empty area for a subclass's own widgets, all in the
 * constructor. The title starts blank and is filled through setTitle(), as MomentTensorPage does
 * in its constructor.
 */
#include "ui/pages/pending_page.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "texts/localized_text.h"
#include "ui/language/view_language.h"
#include "ui/layout/page_stack.h"
#include "ui/text_layout/clamped_text.h"
#include "ui/widgets/icon_button.h"

namespace varnek {

namespace {

constexpr LocalizedText kBack{u"返回", u"Back", u"戻る", u"뒤로"};
constexpr LocalizedText kNotInBuild{u"此版本尚未包含这个页面的内容。",
                                    u"This build does not include this page's content yet.",
                                    u"このビルドにはこのページの内容がまだ含まれていません。",
                                    u"이 빌드에는 아직 이 페이지의 내용이 포함되어 있지 않습니다."};

}  // namespace

PendingPage::PendingPage(std::function<void()> onBack, QWidget* parent)
    : QWidget(parent), m_extras(new QWidget(this)) {
    const TextLanguage language = viewLanguage(parent != nullptr ? *parent : *this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    auto* bar = new QHBoxLayout;
    auto* back = new IconButton(QStringLiteral("arrow_back"), kBack.in(language).toString(), this);
    back->setObjectName(QStringLiteral("back"));
    // The stack is looked up at the click, not here, because the page need not be on one yet while
    // it is being built. With neither an action nor a stack the arrow does nothing.
    connect(back, &QAbstractButton::clicked, this, [this, onBack = std::move(onBack)] {
        if (onBack) {
            onBack();
        } else if (PageStack* stack = PageStack::of(this)) {
            stack->pop();
        }
    });
    bar->addWidget(back);
    // Created before the constructor ends, so a subclass can call setTitle() from its own
    // constructor.
    m_title = new ClampedText({}, TextRole::titleLarge, ClampedText::Ink::normal, 1, this);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setBold(true);
    bar->addWidget(m_title, 1);
    column->addLayout(bar);
    auto* note = new ClampedText(kNotInBuild.in(language).toString(), TextRole::bodyMedium,
                                 ClampedText::Ink::muted, ClampedText::kUnlimited, this);
    note->setObjectName(QStringLiteral("pendingNote"));
    column->addWidget(note);
    // The area is empty and has no layout here; a subclass that uses it brings its own.
    column->addWidget(m_extras);
    column->addStretch(1);
}

void PendingPage::setTitle(const QString& title) {
    m_title->setText(title);
}

}  // namespace varnek
