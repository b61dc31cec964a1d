/*
 * Breaks text into display lines with QTextLayout and trims the result to a line limit. Each
 * newline-separated paragraph gets a layout of its own, and the pieces go into one shared list, so
 * the limit counts lines across paragraphs. unelidedWidth splits the text the same way but sets
 * each paragraph on a single line to find the widest.
 */
#include "ui/text_layout/elided_text.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>

namespace varnek {

namespace {

const QString kEllipsis = QStringLiteral("…");

// The line with the ellipsis at its end, shortened until both fit.
QString withEllipsis(QString line, const QFontMetricsF& metrics, qreal width) {
    // The ellipsis is measured together with the text, so the sum has to fit. An empty line ends
    // the loop, so a width narrower than the ellipsis still yields the ellipsis alone.
    while (!line.isEmpty() && metrics.horizontalAdvance(line + kEllipsis) > width) {
        line.chop(1);
    }
    // Trimming after the cut keeps a space at the break from standing before the ellipsis.
    return line.trimmed() + kEllipsis;
}

}  // namespace

QStringList elidedLines(const QString& text, const QFont& font, qreal width, int maxLines) {
    const QFontMetricsF metrics(font);
    QStringList lines;
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (const QString& paragraph : paragraphs) {
        QTextLayout layout(paragraph, font);
        // A word wider than the line (a host name, a long code) breaks inside itself rather
        // than running past the edge.
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            const QString piece = paragraph.mid(line.textStart(), line.textLength()).trimmed();
            // The cut waits until one line too many turns up: with maxLines 2, a third line
            // rewrites the second, while text of exactly two lines keeps its ending.
            if (lines.size() == maxLines) {
                layout.endLayout();
                lines.back() = withEllipsis(lines.back(), metrics, width);
                return lines;
            }
            lines.append(piece);
        }
        layout.endLayout();
    }
    return lines;
}

qreal unelidedWidth(const QString& text, const QFont& font) {
    qreal widest = 0;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (line.isValid()) {
            // As many columns as the paragraph has characters, so nothing wraps.
            line.setNumColumns(int(paragraph.size()));
            widest = std::max(widest, line.naturalTextWidth());
        }
        layout.endLayout();
    }
    return widest;
}

}  // namespace varnek
