/*
 * Draws labels that have already been placed: a leader from the station to the box, then one
 * compact line or a card with a title and two rows. The constructor gets the layouts from
 * StationLabelLayers::measure with the strings, styles and kind letters that sized the boxes, and
 * paint() only reads them. m_texts runs parallel to m_labels, and each label's compact flag
 * decides both which layouts are fetched and which paint method uses them.
 */
#include "map/layers/stations/station_label_painter.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "map/layers/stations/station_text_layout.h"

namespace varnek {
namespace {

// White at about 35 % opacity (0x59 is 89 of 255). fromRgba keeps the alpha, which the
// QColor(QRgb) constructor would drop.
const QColor kLeaderColor = QColor::fromRgba(0x59FFFFFF);

// Centres the taller of the two texts in the row and gives both the same top: with heights of 13
// and 14 the 14 is what gets centred.
double rowTextTop(double rowTop, const StationTextLayout& caption, const StationTextLayout& value) {
    const double height = std::max(caption.height(), value.height());
    return rowTop + (StationLabelPainter::kRowHeight - height) / 2.0;
}

}  // namespace

StationLabelPainter::StationLabelPainter(QList<StationLabel> labels)
    : m_labels(std::move(labels)),
      m_accelCaption(StationLabelLayers::measure(QStringLiteral("加速度"),
                                                 StationLabelLayers::rowStyle(), u'r')),
      m_intensityCaption(StationLabelLayers::measure(QStringLiteral("震度"),
                                                     StationLabelLayers::rowStyle(), u'r')) {
    m_texts.reserve(size_t(m_labels.size()));
    for (const StationLabel& label : m_labels) {
        // accel stays null for a compact label, so only paintCard, which is called for the others,
        // may dereference it. The shared pointers keep the layouts alive when the cache is
        // emptied.
        Texts texts;
        if (label.compact) {
            texts.title = StationLabelLayers::measure(label.title,
                                                      StationLabelLayers::compactNameStyle(), u'c');
        } else {
            texts.title =
                StationLabelLayers::measure(label.title, StationLabelLayers::titleStyle(), u't');
            texts.accel = StationLabelLayers::measure(label.accelText,
                                                      StationLabelLayers::valueStyle(), u'v');
        }
        texts.intensity = StationLabelLayers::measure(label.intensityText,
                                                      StationLabelLayers::valueStyle(), u'v');
        m_texts.push_back(std::move(texts));
    }
}

void StationLabelPainter::paint(QPainter& painter) const {
    // The methods below change pen, brush and render hints; the caller gets its own back.
    painter.save();
    for (qsizetype i = 0; i < m_labels.size(); ++i) {
        const StationLabel& label = m_labels[i];
        paintLeader(painter, label);
        if (label.compact) {
            paintCompact(painter, label, m_texts[size_t(i)]);
        } else {
            paintCard(painter, label, m_texts[size_t(i)]);
        }
    }
    painter.restore();
}

void StationLabelPainter::paintLeader(QPainter& painter, const StationLabel& label) const {
    const QRectF& box = label.box;
    // The point of the box nearest to the station. For an anchor at (100, 100) and a box starting
    // at x = 114 and reaching from y = 77 to 123 it is (114, 100), so the line runs level from 100
    // + kLeaderGapPx to 114.
    const QPointF target(std::clamp(label.anchor.x(), box.left(), box.right()),
                         std::clamp(label.anchor.y(), box.top(), box.bottom()));
    const QPointF delta = target - label.anchor;
    const double distance = std::hypot(delta.x(), delta.y());
    // Within the gap the line would start beyond its target, so none is drawn; the negated form
    // covers a NaN distance as well.
    if (!(distance > kLeaderGapPx)) {
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(kLeaderColor, 1.0, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(label.anchor + delta * (kLeaderGapPx / distance), target);
}

void StationLabelPainter::paintCard(QPainter& painter, const StationLabel& label,
                                    const Texts& texts) const {
    const double left = label.box.left();
    const double top = label.box.top();
    // Centred in the 16 px title band: a title 14 px high starts 1 px below the top of the box.
    texts.title->paint(
        painter,
        {left, top + (StationLabelLayers::kCardTitleHeight - texts.title->height()) / 2.0});
    QColor bullet = label.color;
    bullet.setAlphaF(kBulletOpacity);
    // The rows only refer to layouts owned by this painter and its m_texts, which outlive the
    // loop.
    const struct {
        double rowTop;
        const StationTextLayout& caption;
        const StationTextLayout& value;
    } rows[] = {{top + kFirstRowTop, *m_accelCaption, *texts.accel},
                {top + kSecondRowTop, *m_intensityCaption, *texts.intensity}};
    for (const auto& row : rows) {
        // Set again for each row, so a bullet does not depend on the pen of the leader or on what
        // drawing the previous row's texts left behind.
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(bullet);
        painter.drawEllipse(QPointF(left + 3.0, row.rowTop + 7.5), kBulletRadius, kBulletRadius);
        const double y = rowTextTop(row.rowTop, row.caption, row.value);
        row.caption.paint(painter, {left + kCaptionLeft, y});
        // captionColumn() is the width measureBlock reckoned with, so the values of both rows line
        // up and stay within the box.
        row.value.paint(painter, {left + kCaptionLeft + StationLabelLayers::captionColumn(), y});
    }
}

void StationLabelPainter::paintCompact(QPainter& painter, const StationLabel& label,
                                       const Texts& texts) const {
    // The intensity shares the title's top instead of being centred by its own height. In a box 15
    // px high, a title of 13 puts both 1 px down.
    const double y = label.box.top() + (label.box.height() - texts.title->height()) / 2.0;
    texts.title->paint(painter, {label.box.left(), y});
    texts.intensity->paint(painter, {label.box.left() + texts.title->width() + kCompactGap, y});
}

bool StationLabelPainter::shouldRepaint(const StationLabelPainter& previous) const {
    // Has to come first, as the loop indexes both lists by the same i. Labels are compared place
    // by place, so the same ones in another order count as a change.
    if (previous.m_labels.size() != m_labels.size()) {
        return true;
    }
    for (qsizetype i = 0; i < m_labels.size(); ++i) {
        const StationLabel& a = m_labels[i];
        const StationLabel& b = previous.m_labels[i];
        if (a.box != b.box || a.title != b.title || a.accelText != b.accelText ||
            a.intensityText != b.intensityText || a.color != b.color || a.compact != b.compact) {
            return true;
        }
    }
    return false;
}

}  // namespace varnek
