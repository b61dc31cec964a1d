#include "ui/shindo/shindo_legend.h"

#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>
#include <QPainter>

#include <array>
#include <cmath>

#include "hazard/jma_palette.h"
#include "theme/app_font.h"
#include "ui/shindo/collapse_button.h"
#include "ui/shindo/intensity_class_labels.h"
#include "ui/shindo/language_events.h"
#include "ui/shindo/map_card_frame.h"
#include "ui/widgets/material_icons.h"
#include "ui/widgets/view_language.h"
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

constexpr std::array<QStringView, 9> kCodes{u"1",  u"2",  u"3",  u"4", u"5-",
                                            u"5+", u"6-", u"6+", u"7"};

constexpr int kColumns = 3;
constexpr double kPadding = 10;
constexpr double kHeaderHeight = 18;
constexpr double kIconSize = 15;
constexpr double kGapAfterHeader = 6;
constexpr double kRowGap = 3;
constexpr double kRowHeight = 17;
constexpr double kSwatchGap = 4;
constexpr double kGapBeforeNote = 5;
constexpr double kCloseRoom = 16;
constexpr int kCloseDiameter = 22;
constexpr double kCloseIconSize = 13;
constexpr int kCloseInset = 2;

QFont legendFont(int pixelSize, QFont::Weight weight) {
    QFont font = withAppFont(QFont());
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QFont titleFont() {
    return legendFont(12, QFont::Bold);
}
QFont subtitleFont() {
    return legendFont(10, QFont::Normal);
}
QFont labelFont() {
    return legendFont(11, QFont::DemiBold);
}
QFont noteFont() {
    return legendFont(10, QFont::Normal);
}

double innerWidth() {
    return ShindoLegend::kWidth - 2 * kPadding;
}

QRectF noteRect(TextLanguage language) {
    const double top =
        kPadding + kHeaderHeight + kGapAfterHeader + 3 * kRowHeight + 2 * kRowGap + kGapBeforeNote;
    const QRectF bounds = QFontMetricsF(noteFont())
                              .boundingRect(QRectF(0, 0, innerWidth(), 1000), Qt::TextWordWrap,
                                            kNote.in(language).toString());
    return {kPadding, top, innerWidth(), std::ceil(bounds.height())};
}

}  // namespace

QList<ShindoLegend::Item> ShindoLegend::items(TextLanguage language) {
    QList<Item> items;
    for (QStringView code : kCodes) {
        Item item;
        item.code = code.toString();
        item.label = intensityClassLabel(code, language);
        if (const JmaColorTone* tone = jma_palette::jmaToneForCode(code)) {
            item.side = 12 + 0.48 * tone->rank;
            item.fill = tone->fill;
            item.border = tone->ink;
            item.borderWidth = tone->borderWidth;
        } else {
            item.side = 12;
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
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, 84));
    shadow->setOffset(0, 4);
    shadow->setBlurRadius(12);
    setGraphicsEffect(shadow);
    if (closeAction) {
        m_close =
            new CollapseButton(kCloseDiameter, kCloseIconSize, std::move(closeAction), parent);
        m_close->setObjectName(QStringLiteral("legendClose"));
        m_close->hide();
    }
    applyLanguage();
}

ShindoLegend::~ShindoLegend() {
    delete m_close;
}

void ShindoLegend::applyLanguage() {
    m_language = viewLanguage(*this);
    const QRectF note = noteRect(m_language);
    setFixedSize(kWidth, static_cast<int>(std::ceil(note.bottom() + kPadding)));
    setAccessibleName(kTitle.in(m_language).toString() + QStringLiteral(", ") +
                      kSubtitle.in(m_language).toString());
    setAccessibleDescription(kNote.in(m_language).toString());
    update();
}

void ShindoLegend::placeCloseButton() {
    if (!m_close) {
        return;
    }
    if (m_close->parentWidget() != parentWidget()) {
        m_close->setParent(parentWidget());
    }
    if (parentWidget() == nullptr || isHidden()) {
        m_close->hide();
        return;
    }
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
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintMapCardFrame(painter, QRectF(rect()), colors, 0.92, 0.42);

    const double right = kWidth - kPadding - (m_close ? kCloseRoom : 0);
    const QRectF header(kPadding, kPadding, right - kPadding, kHeaderHeight);
    material_icons::paint(painter, QRectF(header.left(), header.top(), kIconSize, kHeaderHeight),
                          u"palette", kIconSize, colors.onSurface);
    const QString subtitle = kSubtitle.in(m_language).toString();
    const QFont subtitleFace = subtitleFont();
    const double subtitleWidth = QFontMetricsF(subtitleFace).horizontalAdvance(subtitle);
    painter.setFont(subtitleFace);
    painter.setPen(colors.onSurfaceVariant);
    painter.drawText(header, Qt::AlignRight | Qt::AlignVCenter, subtitle);
    const QFont titleFace = titleFont();
    const double titleLeft = header.left() + kIconSize + 5;
    const double titleWidth = std::max(0.0, header.right() - subtitleWidth - 6 - titleLeft);
    painter.setFont(titleFace);
    painter.setPen(colors.onSurface);
    painter.drawText(QRectF(titleLeft, header.top(), titleWidth, kHeaderHeight),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(titleFace).elidedText(kTitle.in(m_language).toString(),
                                                         Qt::ElideRight, titleWidth));

    const double cellWidth = innerWidth() / kColumns;
    const QList<Item> entries = items(m_language);
    painter.setFont(labelFont());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const Item& item = entries[i];
        const double cellLeft = kPadding + cellWidth * static_cast<double>(i % kColumns);
        const double rowTop = kPadding + kHeaderHeight + kGapAfterHeader +
                              static_cast<double>(i / kColumns) * (kRowHeight + kRowGap);
        const QRectF swatch(cellLeft, rowTop + (kRowHeight - item.side) / 2, item.side, item.side);
        const double inset = item.borderWidth / 2;
        painter.setPen(QPen(item.border, item.borderWidth));
        painter.setBrush(item.fill);
        painter.drawRect(swatch.adjusted(inset, inset, -inset, -inset));
        painter.setPen(colors.onSurface);
        const double labelLeft = swatch.right() + kSwatchGap;
        painter.drawText(QRectF(labelLeft, rowTop, cellLeft + cellWidth - labelLeft, kRowHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, item.label);
    }

    painter.setFont(noteFont());
    painter.setPen(colors.onSurfaceVariant);
    painter.drawText(noteRect(m_language), Qt::TextWordWrap | Qt::AlignLeft,
                     kNote.in(m_language).toString());
}

}  // namespace varnek
