#include "ui/widgets/elided_label.h"

#include <QEvent>
#include <QFontMetrics>

#include <algorithm>
#include <limits>

#include "ui/elided_text.h"

namespace varnek {

ElidedLabel::ElidedLabel(const QString& text, int maxLines, QWidget* parent)
    : QLabel(parent), m_fullText(text), m_maxLines(maxLines) {
    setTextFormat(Qt::PlainText);
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    relayout();
}

QStringList ElidedLabel::linesAt(int width) const {
    const int maxLines = m_maxLines > 0 ? m_maxLines : std::numeric_limits<int>::max();
    return elidedLines(m_fullText, font(), std::max(1, width), maxLines);
}

QStringList ElidedLabel::shownLines() const {
    return linesAt(contentsRect().width());
}

int ElidedLabel::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    const auto lines = static_cast<int>(linesAt(width - margins.left() - margins.right()).size());
    return std::max(1, lines) * QFontMetrics(font()).lineSpacing() + margins.top() +
           margins.bottom();
}

QSize ElidedLabel::sizeHint() const {
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const QString& line : m_fullText.split(QLatin1Char('\n'))) {
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    const QMargins margins = contentsMargins();
    const int width = widest + margins.left() + margins.right() + 1;
    return {width, heightForWidth(width)};
}

QSize ElidedLabel::minimumSizeHint() const {
    return {0, QFontMetrics(font()).lineSpacing()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    relayout();
}

void ElidedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        relayout();
        updateGeometry();
    }
}

void ElidedLabel::relayout() {
    const QString shown = shownLines().join(QLatin1Char('\n'));
    if (shown != text()) {
        setText(shown);
    }
}

}  // namespace varnek
