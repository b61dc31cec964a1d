/*
 * Shows a terms record as a scrolling column of wrapped text blocks on a rounded card. The
 * constructor copies the texts into child widgets once, so another language needs a new view.
 * Keyboard focus goes to the inner scroll area, whose key presses pass through eventFilter first,
 * while paintEvent draws the card behind it.
 */
#include "ui/legal/terms_document_view.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "ui/text_layout/clamped_text.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

TermsDocumentView::TermsDocumentView(const TermsText& document, int spacing, QWidget* parent)
    : QWidget(parent), m_scroll(new QScrollArea(this)) {
    setObjectName(QStringLiteral("termsDocument"));
    auto* frame = new QVBoxLayout(this);
    // Leaves a pixel free on each side for the outline drawn by paintEvent.
    frame->setContentsMargins(1, 1, 1, 1);
    QScrollArea* scroll = m_scroll;
    scroll->setFocusPolicy(Qt::StrongFocus);
    scroll->setAccessibleName(document.title);
    scroll->installEventFilter(this);
    setFocusPolicy(Qt::StrongFocus);
    // Focus given to the view lands on the scroll area, the widget that answers the scrolling
    // keys.
    setFocusProxy(scroll);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // A bar that is always there keeps the text width constant, so the lines do not wrap anew when
    // the content outgrows the view.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    frame->addWidget(scroll);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(spacing, spacing, spacing, spacing);
    column->setSpacing(6);
    // Returns the block so that each caller can name it. Headings share one object name and
    // paragraphs another, so a search by name finds many.
    auto add = [&](const QString& text, TextRole role, ClampedText::Ink ink, bool bold) {
        auto* block = new ClampedText(text, role, ink, ClampedText::kUnlimited, content);
        block->setBold(bold);
        column->addWidget(block);
        return block;
    };
    add(document.effectiveLine, TextRole::bodySmall, ClampedText::Ink::muted, false)
        ->setObjectName(QStringLiteral("effectiveLine"));
    for (const TermsSection& section : document.sections) {
        // Comes on top of the column's own spacing: with a spacing of 14, a heading stands 7 + 6 =
        // 13 pixels below the block before it.
        column->addSpacing(spacing / 2);
        add(section.title, TextRole::titleSmall, ClampedText::Ink::normal, true)
            ->setObjectName(QStringLiteral("sectionTitle"));
        for (const QString& paragraph : section.paragraphs) {
            add(paragraph, TextRole::bodyMedium, ClampedText::Ink::normal, false)
                ->setObjectName(QStringLiteral("paragraph"));
        }
    }
    // Takes up the spare height when the text is shorter than the view, so the blocks stay
    // together at the top.
    column->addStretch(1);
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
}

// The scroll area answers the arrows and Page Up/Down itself; Home and End go to either end.
bool TermsDocumentView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_scroll && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        QScrollBar* bar = m_scroll->verticalScrollBar();
        if (key == Qt::Key_Home || key == Qt::Key_End) {
            bar->setValue(key == Qt::Key_Home ? bar->minimum() : bar->maximum());
            // Marks the key as handled, so neither the scroll area nor a parent sees it; other
            // keys go on as usual.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TermsDocumentView::paintEvent(QPaintEvent*) {
    const auto theme = viewTheme(*this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme->colors.outlineVariant, 1));
    painter.setBrush(theme->colors.surfaceContainerLow);
    // The half-pixel inset puts the one-pixel outline on whole pixels inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

}  // namespace varnek
