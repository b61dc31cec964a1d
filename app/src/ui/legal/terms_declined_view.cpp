/*
 * Lays out the screen shown after declining and forwards its two buttons as reviewRequested and
 * exitRequested; what follows is up to the receiver. The constructor puts a column of limited
 * width between stretches inside a scroll area and leaves the texts empty. setDocument fills them,
 * so it has to run before the screen is shown and again when the language changes.
 */
#include "ui/legal/terms_declined_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/legal/terms_document.h"
#include "ui/widgets/glyph_view.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

constexpr int kDeclinedContentWidth = 480;

QLabel* declinedLine(const TextStyle& style, bool bold, QWidget* parent) {
    auto* label = new QLabel(parent);
    QFont font = style.font;
    if (bold) {
        font.setWeight(QFont::Bold);
    }
    label->setFont(font);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

}  // namespace

TermsDeclinedView::TermsDeclinedView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("termsDeclined"));
    const auto theme = viewTheme(*this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("declinedScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the page grow to the size of the viewport, which gives the centring stretches room to
    // work. When the page's minimum is larger than the viewport, the area scrolls instead.
    scroll->setWidgetResizable(true);
    // Keeps the scroll area itself out of the Tab order, so Tab moves between the two buttons.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);

    auto* page = new QWidget(scroll);
    page->setAutoFillBackground(false);
    auto* centring = new QVBoxLayout(page);
    centring->setContentsMargins(24, 24, 24, 24);
    auto* content = new QWidget(page);
    content->setMaximumWidth(kDeclinedContentWidth);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto* blocked = new GlyphView(QStringLiteral("block"), theme->colors.error, 56, content);
    blocked->setObjectName(QStringLiteral("blocked"));
    column->addWidget(blocked, 0, Qt::AlignHCenter);
    m_title = declinedLine(theme->text[TextRole::titleLarge], true, content);
    m_title->setObjectName(QStringLiteral("declinedTitle"));
    column->addWidget(m_title);
    m_message = declinedLine(theme->text[TextRole::bodyMedium], false, content);
    m_message->setObjectName(QStringLiteral("declinedMessage"));
    column->addWidget(m_message);
    m_review = new QPushButton(content);
    m_review->setObjectName(QStringLiteral("review"));
    m_review->setAutoDefault(true);
    QPalette filled = m_review->palette();
    filled.setColor(QPalette::Button, theme->colors.primary);
    filled.setColor(QPalette::ButtonText, theme->colors.onPrimary);
    m_review->setPalette(filled);
    m_exit = new QPushButton(content);
    m_exit->setObjectName(QStringLiteral("exit"));
    m_exit->setAutoDefault(true);
    column->addWidget(m_review, 0, Qt::AlignHCenter);
    column->addWidget(m_exit, 0, Qt::AlignHCenter);
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    // A factor of 100 against 1 and 1 gives the content nearly the whole row until it reaches its
    // maximum width, and the sides share the rest equally. In a row of 952 it takes 480 and leaves
    // 236 on each side; in a row of 408 it takes 400.
    row->addWidget(content, 100);
    row->addStretch(1);
    centring->addStretch(1);
    centring->addLayout(row);
    centring->addStretch(1);
    // The scroll area becomes the owner of the page. The page's layout has to be in place before
    // this call.
    scroll->setWidget(page);

    connect(m_review, &QPushButton::clicked, this, &TermsDeclinedView::reviewRequested);
    connect(m_exit, &QPushButton::clicked, this, &TermsDeclinedView::exitRequested);
}

void TermsDeclinedView::setDocument(const TermsText& document) {
    m_title->setText(document.declinedTitle);
    m_message->setText(document.declinedMessage);
    m_review->setText(document.reviewLabel);
    m_exit->setText(document.exitLabel);
}

}  // namespace varnek
