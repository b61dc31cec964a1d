/*
 * Builds a row of touching buttons that look like one outlined shape with a single filled segment.
 * A click on a segment leaves the row as it is and emits picked() with its index; the fill moves
 * when the page answers with setSelected(). That method passes the choice on to the segments,
 * which repaint themselves from their own flag.
 */
#include "ui/detail/segmented_control.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "ui/widgets/pressable.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

constexpr qreal kSegmentRadius = 18;
constexpr int kSegmentPaddingX = 14;

// One segment: the outer ends of the row are rounded, the joins between segments square.
class Segment : public Pressable {
public:
    // A single label makes a segment both first and last, so both of its ends are rounded.
    Segment(const QString& label, bool first, bool last, QWidget* parent)
        : Pressable(parent), m_first(first), m_last(last) {
        setText(label);
        setAccessibleName(label);
        setFont(viewTheme(*this)->text[TextRole::labelLarge].font);
        setMinimumHeight(SegmentedControl::kHeight);
    }

    void setSelected(bool selected) {
        m_selected = selected;
        // The fill says nothing to a screen reader, so the selection is also given as a
        // description.
        setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
        update();
    }

    QSize sizeHint() const override {
        return {fontMetrics().horizontalAdvance(text()) + 2 * kSegmentPaddingX,
                SegmentedControl::kHeight};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ColorScheme& colors = viewTheme(*this)->colors;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A join is drawn once, by the segment on its right: this one's right edge falls just
        // outside it, where painting is clipped.
        const qreal right = m_last ? -0.5 : 0.5;
        // With a width of 100 the right edge lies at 100.5 for an inner segment, so its line would
        // cover 100 to 101, outside the widget. The neighbour's left edge at 0.5 draws the join
        // instead.
        const QPainterPath shape = outline(QRectF(rect()).adjusted(0.5, 0.5, right, -0.5));
        painter.setPen(QPen(colors.outline, 1));
        painter.setBrush(m_selected ? colors.secondaryContainer : QColor(Qt::transparent));
        painter.drawPath(shape);
        // Keeps the interaction feedback, painted as a plain rectangle, inside the rounded ends.
        painter.setClipPath(shape);
        paintInteraction(painter, QRectF(rect()), 0);
        painter.setClipping(false);
        painter.setPen(m_selected ? colors.onSecondaryContainer : colors.onSurface);
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    }

private:
    // Walks clockwise from the top left; an end that is not rounded gets a square corner.
    QPainterPath outline(const QRectF& box) const {
        // Limits the radius so that the two arcs of an end fit: a 36 high segment has a box of 35,
        // so 17.5 is used, not 18.
        const qreal r = std::min(kSegmentRadius, box.height() / 2);
        QPainterPath path;
        path.moveTo(box.left() + (m_first ? r : 0), box.top());
        path.lineTo(box.right() - (m_last ? r : 0), box.top());
        if (m_last) {
            // Qt counts angles anticlockwise from three o'clock, so 90 with a sweep of -90 runs
            // clockwise from the top to the right side.
            path.arcTo(QRectF(box.right() - 2 * r, box.top(), 2 * r, 2 * r), 90, -90);
            path.lineTo(box.right(), box.bottom() - r);
            path.arcTo(QRectF(box.right() - 2 * r, box.bottom() - 2 * r, 2 * r, 2 * r), 0, -90);
        } else {
            path.lineTo(box.right(), box.bottom());
        }
        path.lineTo(box.left() + (m_first ? r : 0), box.bottom());
        if (m_first) {
            path.arcTo(QRectF(box.left(), box.bottom() - 2 * r, 2 * r, 2 * r), 270, -90);
            path.lineTo(box.left(), box.top() + r);
            path.arcTo(QRectF(box.left(), box.top(), 2 * r, 2 * r), 180, -90);
        } else {
            path.lineTo(box.left(), box.top());
        }
        path.closeSubpath();
        return path;
    }

    bool m_first;
    bool m_last;
    bool m_selected = false;
};

}  // namespace

SegmentedControl::SegmentedControl(const QStringList& labels, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // Neighbours touch; each join is a single line (see Segment::paintEvent).
    row->setSpacing(0);
    for (int i = 0; i < labels.size(); ++i) {
        auto* segment = new Segment(labels[i], i == 0, i == labels.size() - 1, this);
        connect(segment, &Pressable::clicked, this, [this, i] { Q_EMIT picked(i); });
        // Equal stretch factors share the extra width evenly among the segments.
        row->addWidget(segment, 1);
        m_segments.push_back(segment);
    }
    // Does nothing when there are no labels, since 0 is then out of range.
    setSelected(0);
}

void SegmentedControl::setSelected(int index) {
    // An index out of range keeps the old selection.
    if (index < 0 || index >= int(m_segments.size())) {
        return;
    }
    m_selected = index;
    for (int i = 0; i < int(m_segments.size()); ++i) {
        // The cast holds because the constructor puts nothing but Segment objects in the list.
        static_cast<Segment*>(m_segments[i])->setSelected(i == index);
    }
}

}  // namespace varnek
