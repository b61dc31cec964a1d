/*
 * Makes a QLabel that cuts its text to a number of lines and ends it with an ellipsis. linesAt is
 * the one place where text is broken, used for both height and painting, so the two agree as long
 * as they take off the same margins. text() keeps the whole text.
 */
#include "ui/text_layout/elided_label.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <limits>

#include "ui/text_layout/elided_text.h"

namespace varnek {

ElidedLabel::ElidedLabel(QWidget* parent) : ElidedLabel(QString(), 1, parent) {}

ElidedLabel::ElidedLabel(const QString& text, int maxLines, QWidget* parent)
    : QLabel(text, parent), m_maxLines(maxLines) {
    setTextFormat(Qt::PlainText);
}

// A maxLines of 0 or less means no limit. The width is kept at 1 or more, as margins can leave
// nothing.
QStringList ElidedLabel::linesAt(int width) const {
    const int maxLines = m_maxLines > 0 ? m_maxLines : std::numeric_limits<int>::max();
    return elidedLines(text(), font(), std::max(1, width), maxLines);
}

QStringList ElidedLabel::shownLines() const {
    return linesAt(contentsRect().width());
}

// Three lines with a spacing of 18 and margins of 4 above and below give 62; empty text still
// takes one line.
int ElidedLabel::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    const auto lines = static_cast<int>(linesAt(width - margins.left() - margins.right()).size());
    return std::max(1, lines) * QFontMetrics(font()).lineSpacing() + margins.top() +
           margins.bottom();
}

QSize ElidedLabel::sizeHint() const {
    const QMargins margins = contentsMargins();
    const int width =
        int(std::ceil(unelidedWidth(text(), font()))) + margins.left() + margins.right();
    return {width, heightForWidth(width)};
}

// The width of 0 lets a layout squeeze the label as far as it needs.
QSize ElidedLabel::minimumSizeHint() const {
    const QMargins margins = contentsMargins();
    return {0, QFontMetrics(font()).lineSpacing() + margins.top() + margins.bottom()};
}

// Replaces QLabel's own painting, which would draw the uncut text.
void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), static_cast<int>(alignment()), palette(),
                          isEnabled(), shownLines().join(QLatin1Char('\n')), foregroundRole());
}

}  // namespace varnek
