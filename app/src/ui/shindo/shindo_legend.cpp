/*
 * Paints the colour key for nine intensity classes and keeps its close button in step with it.
 * layoutFor() works out the header, grid and note positions for one language; applyLanguage() uses
 * it to fix the widget's size and paintEvent() calls it again with the same m_language, so the two
 * agree. The legend lets mouse events through, so the button is a sibling rather than a child:
 * event() calls placeCloseButton() after changes of parent, position, size, visibility or
 * stacking, and the destructor deletes the button.
 */
#include "ui/shindo/shindo_legend.h"

#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

#include "texts/intensity_class_labels.h"
#include "theme/app_font.h"
#include "theme/jma_palette.h"
#include "theme/material_icons.h"
#include "ui/language/language_events.h"
#include "ui/language/view_language.h"
#include "ui/shindo/collapse_button.h"
#include "ui/shindo/map_card_frame.h"
#include "ui/text_layout/wrapped_text.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

constexpr LocalizedText kTitle{u"行政区震度", u"Administrative intensity", u"行政区震度",
                               u"행정구역 진도"};
constexpr LocalizedText kSubtitle{u"预估最大震度", u"Estimated max intensity", u"推定最大震度",
                                  u"예상 최대 진도"};
constexpr LocalizedText kNote{u"颜色、明度与描边同步增强 · 无填色 < 1",
                              u"Colour, brightness and outline increase together · no fill below 1",
                              u"色・明度・輪郭が連動して強調 · 1 未満は塗りなし",
                              u"색·명도·외곽선이 함께 강조 · 1 미만은 채움 없음"};

// layoutFor() reserves height for exactly three rows of kColumns, so adding a tenth code means
// changing that sum too.
constexpr std::array<QStringView, 9> kCodes{u"1",  u"2",  u"3",  u"4", u"5-",
                                            u"5+", u"6-", u"6+", u"7"};

constexpr int kColumns = 3;
constexpr double kPadding = 10;
constexpr double kHeaderLine = 18;
constexpr double kSubtitleLine = 14;
constexpr double kIconSize = 15;
constexpr double kTitleGap = 5;
constexpr double kSubtitleGap = 6;
constexpr double kGapAfterHeader = 6;
constexpr double kRowGap = 3;
constexpr double kRowHeight = 17;
constexpr double kSwatchGap = 4;
constexpr double kGapBeforeNote = 5;
constexpr double kCloseRoom = 16;
constexpr int kCloseDiameter = 22;
constexpr double kCloseIconSize = 13;
constexpr int kCloseInset = 2;
constexpr int kLabelPixelSize = 11;
constexpr int kSmallestLabelPixelSize = 8;

QFont titleFont() {
    return appFont(12, QFont::Bold);
}
QFont subtitleFont() {
    return appFont(10, QFont::Normal);
}
QFont labelFont(int pixelSize) {
    return appFont(pixelSize, QFont::DemiBold);
}
QFont noteFont() {
    return appFont(10, QFont::Normal);
}

constexpr double kInnerWidth = ShindoLegend::kWidth - 2 * kPadding;
constexpr double kCellWidth = kInnerWidth / kColumns;

// Where everything of the card goes in one language.
struct LegendLayout {
    QRectF title;
    QRectF subtitle;  // right-aligned in its box
    double gridTop = 0;
    int labelPixelSize = kLabelPixelSize;
    QRectF note;
    double height = 0;
};

LegendLayout layoutFor(TextLanguage language, bool withClose) {
    LegendLayout layout;
    // The close button lies on top of the header's right end, so the header has to stop before it.
    const double right = ShindoLegend::kWidth - kPadding - (withClose ? kCloseRoom : 0);
    const double titleLeft = kPadding + kIconSize + kTitleGap;
    const double titleWidth =
        QFontMetricsF(titleFont()).horizontalAdvance(kTitle.in(language).toString());
    const double subtitleWidth =
        QFontMetricsF(subtitleFont()).horizontalAdvance(kSubtitle.in(language).toString());
    double y = kPadding;
    // The title starts at 30 (10 + 15 + 5). A title 60 wide and a subtitle 70 wide then need right
    // to be at least 166 to share the line.
    if (titleLeft + titleWidth + kSubtitleGap + subtitleWidth <= right) {
        layout.title =
            QRectF(titleLeft, y, right - subtitleWidth - kSubtitleGap - titleLeft, kHeaderLine);
        // This box overlaps the title's; drawn right-aligned, the text takes only the end that the
        // title's box leaves free.
        layout.subtitle = QRectF(titleLeft, y, right - titleLeft, kHeaderLine);
        y += kHeaderLine;
    } else {
        // Too long for one line (English): the subtitle goes under the title.
        layout.title = QRectF(titleLeft, y, right - titleLeft, kHeaderLine);
        y += kHeaderLine;
        layout.subtitle = QRectF(titleLeft, y, right - titleLeft, kSubtitleLine);
        y += kSubtitleLine;
    }
    layout.gridTop = y + kGapAfterHeader;
    // Three rows, the two gaps between them and the space before the note: 51 + 6 + 5 = 62 below
    // gridTop.
    y = layout.gridTop + 3 * kRowHeight + 2 * kRowGap + kGapBeforeNote;

    // One label size for the whole grid: the largest at which every label fits its cell.
    const QList<ShindoLegend::Item> items = ShindoLegend::items(language);
    auto fits = [&items](int pixelSize) {
        const QFontMetricsF metrics(labelFont(pixelSize));
        return std::all_of(items.begin(), items.end(), [&metrics](const ShindoLegend::Item& item) {
            // Checked with each item's own swatch side, since the sides differ; the 2 held back
            // separates a label from the next column.
            return item.side + kSwatchGap + metrics.horizontalAdvance(item.label) <= kCellWidth - 2;
        });
    };
    // Tries 11, 10 and 9 in turn; 8 is the floor and is taken without a check.
    while (layout.labelPixelSize > kSmallestLabelPixelSize && !fits(layout.labelPixelSize)) {
        --layout.labelPixelSize;
    }

    // The card's height follows from how the note wraps at kInnerWidth, so it can differ between
    // languages.
    const WrappedText note{kNote.in(language).toString(), noteFont()};
    layout.note = QRectF(kPadding, y, kInnerWidth, std::ceil(note.height(kInnerWidth)));
    layout.height = std::ceil(layout.note.bottom() + kPadding);
    return layout;
}

}  // namespace

QList<ShindoLegend::Item> ShindoLegend::items(TextLanguage language) {
    QList<Item> items;
    for (QStringView code : kCodes) {
        Item item;
        item.code = code.toString();
        item.label = intensityClassLabel(code, language);
        if (const JmaColorTone* tone = jma_palette::jmaToneForCode(code)) {
            // The swatch grows with the rank: a rank of 5 gives a side of 14.4.
            item.side = 12 + 0.48 * tone->rank;
            item.fill = tone->fill;
            item.border = tone->ink;
            item.borderWidth = tone->borderWidth;
        } else {
            item.side = 12;
            // QColor ignores the alpha bits of a plain RGB number, so this is opaque although its
            // top byte is zero.
            item.fill = QColor(0x1F1F1F);
            item.border = Qt::white;
            item.borderWidth = 0.8;
        }
        items.append(item);
    }
    return items;
}

ShindoLegend::ShindoLegend(std::function<void()> closeAction, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("shindoLegend"));
    // Qt also withholds mouse events from the children of such a widget, which is why the close
    // button cannot be one.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, 84));
    shadow->setOffset(0, 4);
    shadow->setBlurRadius(12);
    setGraphicsEffect(shadow);
    if (closeAction) {
        // Created before applyLanguage() below, which reserves header room according to m_close.
        m_close =
            new CollapseButton(kCloseDiameter, kCloseIconSize, std::move(closeAction), parent);
        m_close->setObjectName(QStringLiteral("legendClose"));
        m_close->hide();
    }
    applyLanguage();
}

ShindoLegend::~ShindoLegend() {
    // The button's Qt parent is the legend's parent, so it would otherwise outlive the legend.
    delete m_close;
}

void ShindoLegend::applyLanguage() {
    m_language = viewLanguage(*this);
    setFixedSize(kWidth, static_cast<int>(layoutFor(m_language, m_close != nullptr).height));
    setAccessibleName(kTitle.in(m_language).toString() + QStringLiteral(", ") +
                      kSubtitle.in(m_language).toString());
    setAccessibleDescription(kNote.in(m_language).toString());
    update();
}

void ShindoLegend::placeCloseButton() {
    if (!m_close) {
        return;
    }
    // setParent() hides the widget it moves, which is why show() has to follow further down.
    if (m_close->parentWidget() != parentWidget()) {
        m_close->setParent(parentWidget());
    }
    // isHidden() reports only the legend's own state: when just an ancestor is hidden, the button
    // stays marked as shown and reappears along with the legend.
    if (parentWidget() == nullptr || isHidden()) {
        m_close->hide();
        return;
    }
    // QRect::right() is x + width - 1, hence the + 1. A legend ending at x 210 puts the 22-wide
    // button at 186, so that it ends 2 short of the edge.
    m_close->move(geometry().right() + 1 - kCloseInset - m_close->width(), y() + kCloseInset);
    m_close->show();
    m_close->raise();
}

bool ShindoLegend::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (mayChangeViewLanguage(*event)) {
        applyLanguage();
    }
    switch (event->type()) {
        case QEvent::ParentChange:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        // Raising the legend would cover its button, so the button is raised again. That raise()
        // notifies the button, not the legend, and does not lead back here.
        case QEvent::ZOrderChange:
            placeCloseButton();
            break;
        default:
            break;
    }
    return handled;
}

void ShindoLegend::paintEvent(QPaintEvent*) {
    const ColorScheme& colors = viewTheme(*this)->colors;
    const LegendLayout layout = layoutFor(m_language, m_close != nullptr);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintMapCardFrame(painter, QRectF(rect()), colors, 0.92, 0.42);

    material_icons::paint(painter, QRectF(kPadding, kPadding, kIconSize, kHeaderLine), u"palette",
                          kIconSize, colors.onSurface);
    const QFont title = titleFont();
    painter.setFont(title);
    painter.setPen(colors.onSurface);
    painter.drawText(layout.title, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(title).elidedText(kTitle.in(m_language).toString(),
                                                     Qt::ElideRight, layout.title.width()));
    const QFont subtitle = subtitleFont();
    // layoutFor() gives both boxes the same top when they share a line; a lower subtitle box means
    // it was moved under the title and aligns left with it.
    const bool subtitleBelow = layout.subtitle.top() > layout.title.top();
    painter.setFont(subtitle);
    painter.setPen(colors.onSurfaceVariant);
    painter.drawText(layout.subtitle,
                     (subtitleBelow ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter,
                     QFontMetricsF(subtitle).elidedText(kSubtitle.in(m_language).toString(),
                                                        Qt::ElideRight, layout.subtitle.width()));

    const QList<Item> entries = items(m_language);
    painter.setFont(labelFont(layout.labelPixelSize));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const Item& item = entries[i];
        // Filled row by row: index 4, "5-", goes to column 1 of row 1, 20 below gridTop.
        const double cellLeft = kPadding + kCellWidth * static_cast<double>(i % kColumns);
        const double rowTop =
            layout.gridTop + static_cast<double>(i / kColumns) * (kRowHeight + kRowGap);
        const QRectF swatch(cellLeft, rowTop + (kRowHeight - item.side) / 2, item.side, item.side);
        // The pen is centred on its path, so moving in by half its width, 0.4 for a width of 0.8,
        // keeps the outline within item.side.
        const double inset = item.borderWidth / 2;
        painter.setPen(QPen(item.border, item.borderWidth));
        painter.setBrush(item.fill);
        painter.drawRect(swatch.adjusted(inset, inset, -inset, -inset));
        painter.setPen(colors.onSurface);
        const double labelLeft = swatch.right() + kSwatchGap;
        painter.drawText(QRectF(labelLeft, rowTop, cellLeft + kCellWidth - labelLeft, kRowHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, item.label);
    }

    // The text and font have to match those measured in layoutFor(), or the wrapped note would not
    // fit the height reserved for it.
    WrappedText{kNote.in(m_language).toString(), noteFont()}.draw(painter, layout.note,
                                                                  colors.onSurfaceVariant);
}

}  // namespace varnek
