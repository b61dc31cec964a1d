/*
 * Builds the frame around a pushed page's content, and opens pages on a stack so that Esc closes
 * them. The two parts are independent: the stack function takes any widget, not just a PushedPage.
 */
#include "ui/pages/pushed_page.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QShortcut>
#include <QVBoxLayout>

#include "texts/localized_text.h"
#include "ui/language/view_language.h"
#include "ui/layout/page_stack.h"
#include "ui/text_layout/clamped_text.h"
#include "ui/widgets/icon_button.h"

namespace varnek {

namespace {

constexpr LocalizedText kBack{u"返回", u"Back", u"戻る", u"뒤로"};
constexpr int kSafeMargin = 12;

}  // namespace

PushedPage::PushedPage(std::optional<QString> title, std::unique_ptr<QWidget> content,
                       std::function<void()> onBack, int maxWidth, QWidget* parent)
    : QWidget(parent) {
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kSafeMargin, kSafeMargin, kSafeMargin, kSafeMargin);
    column->setSpacing(8);
    // Without a title there is no bar and no arrow, and onBack is never used.
    if (title) {
        auto* bar = new QHBoxLayout;
        auto* back = new IconButton(QStringLiteral("arrow_back"),
                                    kBack.in(viewLanguage(*this)).toString(), this);
        back->setObjectName(QStringLiteral("back"));
        connect(back, &QAbstractButton::clicked, this, [onBack = std::move(onBack)] {
            if (onBack) {
                onBack();
            }
        });
        bar->addWidget(back);
        auto* heading =
            new ClampedText(*title, TextRole::titleLarge, ClampedText::Ink::normal, 1, this);
        heading->setObjectName(QStringLiteral("pageTitle"));
        heading->setBold(true);
        bar->addWidget(heading, 1);
        column->addLayout(bar);
    }
    // The layout's parent takes over ownership from the unique_ptr. The content must not be null,
    // as it is used right away.
    QWidget* body = content.release();
    body->setParent(this);
    if (maxWidth > 0) {
        body->setMaximumWidth(maxWidth);
    }
    auto* centred = new QHBoxLayout;
    // The body has the only stretch factor, so it grows to its maximum first and the sides share
    // the rest. With 1000 pixels inside the margins and a limit of 600, about 200 stay free on
    // each side.
    centred->addStretch(0);
    centred->addWidget(body, 1);
    centred->addStretch(0);
    column->addLayout(centred, 1);
}

void pushClosableOnEscape(PageStack& stack, std::unique_ptr<QWidget> page) {
    QWidget* shown = page.get();
    shown->setFocusPolicy(Qt::StrongFocus);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), shown);
    // The shortcut works only while the page or one of its children has the focus, hence the focus
    // policy above and the setFocus() call below.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    const QPointer<PageStack> guard(&stack);
    QObject::connect(escape, &QShortcut::activated, shown, [guard] {
        if (guard) {
            guard->pop();
        }
    });
    stack.push(std::move(page));
    // The raw pointer taken at the start is used because page is empty once it has been moved into
    // the stack.
    shown->setFocus(Qt::OtherFocusReason);
}

}  // namespace varnek
