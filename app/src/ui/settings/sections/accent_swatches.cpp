/*
 * Offers the theme's seed colours as a row of round radio buttons. A click travels from the swatch
 * to onPick with its index; showIndex is the way back, setting the checked states with signals
 * blocked. Sibling swatches form one group through Qt's auto-exclusivity, which works among
 * buttons of the same parent, so they all have to stay children of the row.
 */
#include "ui/settings/sections/accent_swatches.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QSignalBlocker>

#include "theme/app_theme.h"
#include "ui/widgets/view_theme.h"

namespace varnek {
namespace {

// The order is that of kThemeSeeds, as one index picks both the colour and its name; a new seed
// needs its name at the same place.
constexpr LocalizedText kSwatchNames[AccentSwatches::kCount]{
    {u"蓝色", u"Blue", u"青", u"파란색"},      {u"绿色", u"Green", u"緑", u"초록색"},
    {u"粉色", u"Pink", u"ピンク", u"분홍색"},  {u"紫色", u"Violet", u"紫", u"보라색"},
    {u"琥珀色", u"Amber", u"琥珀", u"호박색"}, {u"青色", u"Cyan", u"シアン", u"청록색"},
};

}  // namespace

AccentSwatch::AccentSwatch(const QColor& color, const QString& name, QWidget* parent)
    : QRadioButton(parent), m_color(color) {
    setAccessibleName(name);
    setToolTip(name);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize AccentSwatch::sizeHint() const {
    // The side is 30 + 2 * (3 + 2) = 40 pixels. The focus ring has a radius of 15 + 3 + 1.5 =
    // 19.5, and half its pen brings it to exactly 20, the edge of the widget.
    const int side = kDiameter + 2 * (kRingGap + 2);
    return {side, side};
}

bool AccentSwatch::hitButton(const QPoint& pos) const {
    return rect().contains(pos);
}

void AccentSwatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const double radius = kDiameter / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawEllipse(centre, radius, radius);
    if (isChecked()) {
        painter.setPen(QPen(Qt::white, 2.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(centre, radius + kRingGap, radius + kRingGap);
    }
    if (hasFocus()) {
        painter.setPen(QPen(viewTheme(*this)->colors.primary, 1.0, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(centre, radius + kRingGap + 1.5, radius + kRingGap + 1.5);
    }
}

AccentSwatches::AccentSwatches(TextLanguage language, std::function<void(int)> onPick,
                               QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("accentSwatches"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(6);
    for (int index = 0; index < kCount; ++index) {
        auto* swatch = new AccentSwatch(QColor::fromRgb(kThemeSeeds[std::size_t(index)]),
                                        kSwatchNames[index].in(language).toString(), this);
        swatch->setObjectName(QStringLiteral("swatch%1").arg(index));
        // clicked is used rather than toggled, which would also fire for the swatch that loses the
        // choice. Each connection keeps its own copy of onPick, which must be callable.
        connect(swatch, &QAbstractButton::clicked, this, [onPick, index] { onPick(index); });
        row->addWidget(swatch);
        m_swatches[index] = swatch;
    }
    row->addStretch(1);
}

void AccentSwatches::showIndex(qint64 index) {
    for (int at = 0; at < kCount; ++at) {
        AccentSwatch* swatch = m_swatches[at];
        const QSignalBlocker quiet(swatch);
        // An exclusive group cannot show none ringed: the exclusivity pauses while it is set.
        swatch->setAutoExclusive(false);
        // The comparison is made in 64 bits, so a huge stored index matches no swatch instead of
        // wrapping round to a valid one.
        swatch->setChecked(at == index);
    }
    // Exclusivity returns once every state is set, so the next pick unchecks the others again.
    for (AccentSwatch* swatch : m_swatches) {
        swatch->setAutoExclusive(true);
    }
}

}  // namespace varnek
