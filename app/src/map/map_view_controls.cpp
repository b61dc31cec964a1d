/*
 * Draws the map's overlay controls: the round-cornered icon button, the two-part zoom control, the
 * popup card and the pick-mode banner. They share one card painter and hold no map state; clicks
 * leave as signals for the owner to act on. All but the banner paint through a CachedLook, giving
 * it a number for the current state, so whatever changes a look must change that number or clear
 * the cache.
 */
#include "map/map_view_controls.h"

#include "theme/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include <algorithm>

namespace varnek {
namespace {

// Side of the icon button and of each zoom half; the size of the whole zoom control is worked out
// from it.
constexpr int kButton = 44;
constexpr double kRadius = 8.0;
const QColor kControlFill(0x20, 0x20, 0x24, 0xE6);
const QColor kControlBorder(255, 255, 255, 0x24);

// The half-pixel inset puts the centre of the 1 px border on pixel centres, so a 44 px box is
// outlined from 0.5 to 43.5 and the line stays sharp and inside the box. The fill goes first, as
// the border is drawn over its edge.
void paintCard(QPainter& painter, const QRectF& box, const QColor& fill, const QColor& border) {
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    painter.fillPath(path, fill);
    painter.setPen(QPen(border, 1.0));
    painter.drawPath(path);
}

// One half of the zoom control: a flat button that only draws its glyph.
class ZoomHalf final : public QAbstractButton {
public:
    ZoomHalf(const QString& glyph, const QString& tooltip, QWidget* parent)
        : QAbstractButton(parent), m_glyph(glyph) {
        setToolTip(tooltip);
        setAccessibleName(tooltip);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(kButton, kButton);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        enum State { Idle, Hovered, Down };
        // Pressed is tested first, because a button held down is usually under the mouse too.
        const State state = isDown() ? Down : underMouse() ? Hovered : Idle;
        QPainter painter(this);
        m_look.draw(painter, *this, state, [this, state](QPainter& look) {
            if (state != Idle) {
                look.fillRect(rect(), QColor(255, 255, 255, state == Down ? 0x30 : 0x18));
            }
            material_icons::paint(look, rect(), m_glyph, 24, Qt::white);
        });
    }

private:
    QString m_glyph;
    CachedLook m_look;
};

}  // namespace

MapIconButton::MapIconButton(const QString& glyph, const QString& tooltip, QWidget* parent)
    : QAbstractButton(parent), m_glyph(glyph) {
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(kButton, kButton);
}

void MapIconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Only the pressed state changes this look, so two state numbers are enough; hovering has no
    // look of its own.
    m_look.draw(painter, *this, isDown() ? 1 : 0, [this](QPainter& look) {
        const QColor fill = isDown() ? kControlFill.lighter(160) : kControlFill;
        paintCard(look, rect(), fill, kControlBorder);
        material_icons::paint(look, rect(), m_glyph, 24, Qt::white);
    });
}

MapZoomControl::MapZoomControl(QWidget* parent) : QWidget(parent) {
    // Two 44 px halves and a 1 px divider make 89 px. The divider is painted at y = 44 and the
    // lower half begins at 45, so neither half covers it.
    setFixedSize(kButton, 2 * kButton + 1);
    auto* in = new ZoomHalf(QStringLiteral("add"), QStringLiteral("放大"), this);
    auto* out = new ZoomHalf(QStringLiteral("remove"), QStringLiteral("缩小"), this);
    in->move(0, 0);
    out->move(0, kButton + 1);
    // The signal carries a zoom step, not a target; keeping within the zoom range is left to the
    // receiver.
    connect(in, &QAbstractButton::clicked, this, [this] { Q_EMIT zoomBy(1.0); });
    connect(out, &QAbstractButton::clicked, this, [this] { Q_EMIT zoomBy(-1.0); });
}

void MapZoomControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_look.draw(painter, *this, 0, [this](QPainter& look) {
        paintCard(look, rect(), kControlFill, kControlBorder);
        look.fillRect(QRectF(6, kButton, kButton - 12, 1), kControlBorder);
    });
}

MapPopup::MapPopup(QWidget* parent) : QWidget(parent) {
    setFixedWidth(kWidth);
    setCursor(Qt::PointingHandCursor);
}

// Fits the card's height to the wrapped text. The text loses 52 px of width, 40 on the left for
// the icon and 12 on the right, and 24 px are added to the height for the space above and below.
// Text 16 px high gives 40, raised to the minimum of 44; text 34 px high gives 58.
void MapPopup::setText(const QString& text) {
    m_text = text;
    QFont bold = font();
    bold.setPixelSize(13);
    bold.setWeight(QFont::DemiBold);
    const QFontMetrics metrics(bold);
    const QRect textBox = metrics.boundingRect(QRect(0, 0, kWidth - 52, 1000),
                                               Qt::TextWordWrap | Qt::AlignLeft, text);
    setFixedHeight(std::max(44, textBox.height() + 24));
    setAccessibleName(text);
    // Every text is drawn under the same state number 0, so the old picture has to be dropped by
    // hand or it could still be shown.
    m_look.clear();
    update();
}

void MapPopup::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_look.draw(painter, *this, 0, [this](QPainter& look) {
        // The shadow: two soft outlines under the card.
        look.setRenderHint(QPainter::Antialiasing);
        look.setPen(Qt::NoPen);
        look.setBrush(QColor(0, 0, 0, 0x40));
        look.drawRoundedRect(QRectF(rect()).adjusted(1, 2, -1, 0), kRadius, kRadius);
        // The card ends 2 px above the widget's bottom edge, which leaves the shadow visible
        // there.
        paintCard(look, QRectF(rect()).adjusted(0, 0, 0, -2), QColor(0x12, 0x12, 0x14, 0xF2),
                  QColor(255, 255, 255, 0x2A));
        material_icons::paint(look, QRectF(12, 12, 20, 20), QStringLiteral("timeline"), 18,
                              QColor(255, 255, 255, 0xD0));
        // Size and weight must match those in setText, where the height was measured; with another
        // font the text could wrap differently and be cut off.
        QFont bold = font();
        bold.setPixelSize(13);
        bold.setWeight(QFont::DemiBold);
        look.setFont(bold);
        look.setPen(Qt::white);
        look.drawText(QRectF(40, 12, width() - 52, height() - 24),
                      Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter, m_text);
    });
}

// Only a left release inside the card counts, so pressing and then dragging off it leaves the
// popup open.
void MapPopup::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT tapped();
    }
}

PickLocationBanner::PickLocationBanner(QWidget* parent)
    : QWidget(parent),
      m_text(new QLabel(QStringLiteral("点击地图，把点到的地方设为所在地"), this)),
      m_cancel(new QPushButton(QStringLiteral("取消"), this)) {
    auto* layout = new QHBoxLayout(this);
    // The wide left margin keeps the text clear of the icon, which paintEvent draws from x = 12 to
    // 36.
    layout->setContentsMargins(44, 8, 8, 8);
    layout->setSpacing(8);
    m_text->setWordWrap(true);
    // Room for two lines of text and 2 px more, so the banner stays low over the map.
    m_text->setMaximumHeight(m_text->fontMetrics().lineSpacing() * 2 + 2);
    layout->addWidget(m_text, 1);
    m_cancel->setFlat(true);
    m_cancel->setFixedHeight(32);
    m_cancel->setCursor(Qt::PointingHandCursor);
    layout->addWidget(m_cancel);
    connect(m_cancel, &QPushButton::clicked, this, &PickLocationBanner::cancelled);
}

// Leaves 12 px on each side between the limits: a 400 px window gives 376, an 800 px one gives
// 560. Below 184 px the lower limit of 160 takes over and the side gaps shrink.
int PickLocationBanner::widthFor(int windowWidth) {
    return std::clamp(windowWidth - 24, 160, 560);
}

void PickLocationBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Taken from the palette at each paint, without a cached look, so a changed palette shows at
    // the next repaint.
    const QColor container = palette().color(QPalette::Highlight).darker(250);
    paintCard(painter, rect(), container, QColor(0, 0, 0, 0x40));
    material_icons::paint(painter, QRectF(12, 0, 24, height()), QStringLiteral("add_location"), 22,
                          palette().color(QPalette::WindowText));
}

}  // namespace varnek
