/*
 * Builds and paints the rows of the typhoon sheets, and the scrolling column such rows are put
 * into. The constructor lays out the mark and the texts as child widgets, while the selection
 * fill, the interaction effect and the chevron are painted by the row itself beneath or beside
 * them. A change of selection only repaints, since it moves nothing in the layout.
 */
#include "ui/typhoon/typhoon_sheet_row.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/text_layout/clamped_text.h"
#include "ui/widgets/view_theme.h"

namespace varnek {
namespace {

constexpr qreal kSheetRowRadius = 8;
// Kept free at the right on top of the 12 px margin, so the texts end at least 28 px before the
// edge; the chevron's points lie 21 to 16 px from it.
constexpr int kChevronZone = 16;

}  // namespace

TyphoonSheetRow::TyphoonSheetRow(QWidget* leading, const QString& title, const QString& subtitle,
                                 bool chevron, QWidget* parent)
    : Pressable(parent), m_title(title), m_subtitle(subtitle), m_chevron(chevron) {
    setLabel(title);
    setAccessibleDescription(subtitle);
    setCursor(chevron ? Qt::PointingHandCursor : Qt::ArrowCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(12);
    if (leading) {
        // The row becomes the mark's owner, and the loop over the children below reaches it too.
        leading->setParent(this);
        row->addWidget(leading);
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* titleText =
        new ClampedText(title, TextRole::bodyMedium, ClampedText::Ink::normal, 1, this);
    titleText->setBold(true);
    texts->addWidget(titleText);
    if (!subtitle.isEmpty()) {
        texts->addWidget(
            new ClampedText(subtitle, TextRole::bodySmall, ClampedText::Ink::muted, 2, this));
    }
    row->addLayout(texts, 1);
    if (chevron) {
        row->addSpacing(kChevronZone);
    }
    // The row takes every click; its parts only show.
    for (QWidget* part : findChildren<QWidget*>()) {
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

// The host must not have a layout yet, as it is given one here. The answered column belongs to the
// scroll area's content and lives no longer than the host.
QVBoxLayout* sheetScrollingColumn(QWidget* host) {
    auto* outer = new QVBoxLayout(host);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(host);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(4, 4, 4, 8);
    column->setSpacing(0);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    return column;
}

void TyphoonSheetRow::setSelected(bool selected) {
    m_selected = selected;
    update();
}

void TyphoonSheetRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset leaves 2 px between the fills of rows that touch, as the column has no spacing.
    const QRectF box = QRectF(rect()).adjusted(2, 1, -2, -1);
    if (m_selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(viewTheme(*this)->colors.secondaryContainer);
        painter.drawRoundedRect(box, kSheetRowRadius, kSheetRowRadius);
    }
    // Painted after the selection fill, which would otherwise cover it.
    paintInteraction(painter, box, kSheetRowRadius);
    if (m_chevron) {
        // Drawn here rather than by a glyph child, so it takes the theme of the sheet it is in.
        const QPointF tip(width() - 16.0, height() / 2.0);
        painter.setPen(QPen(viewTheme(*this)->colors.onSurfaceVariant, 2.0, Qt::SolidLine,
                            Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(QList<QPointF>{tip + QPointF(-5, -6), tip, tip + QPointF(-5, 6)});
    }
}

}  // namespace varnek
