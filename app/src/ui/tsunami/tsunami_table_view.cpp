/*
 * Paints a tsunami table as a stack of self-drawn lines inside a dark frame with rounded corners.
 * The constructor walks the groups and adds a band for a group with rows, followed by its rows; a
 * table without any rows gets a single line of text instead. One set of metrics, chosen before the
 * lines are made, is copied into them, and bands and rows work out their columns from the right
 * edge by the same sums, which keeps the columns aligned. The frame paints the background and
 * border first, and the lines then paint over it, clipped to its inner outline. Lines copy the
 * data they show, so the table need not outlive the constructor.
 */
#include "ui/tsunami/tsunami_table_view.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "hazard/tsunami_palette.h"
#include "theme/app_font.h"
#include "theme/tabular_figures.h"

namespace varnek {

namespace {

// Fixed colours, not taken from the application's theme: the table stays dark under a light theme
// too.
const QColor kBackground(0x0D, 0x0F, 0x12);
const QColor kOddRow(0x15, 0x18, 0x1C);
const QColor kTimeYellow(0xFF, 0xD4, 0x00);
const QColor kDarkInk(0x16, 0x18, 0x1B);
constexpr double kBorderWidth = 0.8;
const QString kDash = QStringLiteral("—");

QColor white(double opacity) {
    QColor color(Qt::white);
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

// Replaces the alpha instead of multiplying it, and works on a copy, so the caller's colour is
// unchanged.
QColor withAlpha(QColor color, double opacity) {
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

// Sizes are logical pixels; half pixels round up, as the font engine takes whole ones.
QFont tableFont(double pixels, int weight, double letterSpacing = 0) {
    QFont font = withAppFont(QFont());
    // A size of 8.5 is set as 9 and 13.5 as 14.
    font.setPixelSize(static_cast<int>(std::lround(pixels)));
    font.setWeight(static_cast<QFont::Weight>(weight));
    if (letterSpacing != 0) {
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    }
    return font;
}

double textWidth(const QFont& font, const QString& text) {
    return QFontMetricsF(font).horizontalAdvance(text);
}

// One line of text centred in rect, shrunk as a whole when it is wider than rect.
void drawFitted(QPainter& painter, const QRectF& rect, const QFont& font, const QColor& color,
                const QString& text) {
    const double width = textWidth(font, text);
    // Text 60 wide in a rect 50 wide is scaled by 50 / 60, about 0.83; text that fits keeps its
    // size and is not enlarged.
    const double scale = width > rect.width() && width > 0 ? rect.width() / width : 1.0;
    painter.save();
    painter.translate(rect.center());
    painter.scale(scale, scale);
    painter.setFont(font);
    painter.setPen(color);
    // The coordinates are scaled ones around the centre, so the height is divided by the scale to
    // cover the full rect again: 30 high at a scale of 0.5 needs 60 here. The extra unit on each
    // side keeps rounding from cutting the outer glyphs.
    const QRectF local(-width / 2 - 1, -rect.height() / scale / 2, width + 2,
                       rect.height() / scale);
    painter.drawText(local, Qt::AlignCenter | Qt::TextSingleLine, text);
    painter.restore();
}

void drawElided(QPainter& painter, const QRectF& rect, const QFont& font, const QColor& color,
                const QString& text, Qt::Alignment alignment) {
    painter.setFont(font);
    painter.setPen(color);
    // In a very narrow view the column sums can make the rect's width negative; it then counts as
    // 0.
    const QString shown =
        QFontMetricsF(font).elidedText(text, Qt::ElideRight, std::max(0.0, rect.width()));
    painter.drawText(rect, alignment | Qt::TextSingleLine, shown);
}

void drawColumnRule(QPainter& painter, double x, double height, const QColor& color, double width) {
    painter.fillRect(QRectF(x, 0, width, height), color);
}

// The lines of the table are children of the frame: each clips its painting to the
// frame's rounded corners so that the first and last line follow them.
class TableLine : public QWidget {
public:
    TableLine(const TsunamiTableView::Metrics& metrics, int height, QWidget* parent)
        : QWidget(parent), m_metrics(metrics) {
        setFixedHeight(height);
        // The line leaves the corners outside its clip unpainted, so Qt must draw the frame
        // beneath it first. Declared opaque, the line would show stale pixels there.
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    }

protected:
    // Must run before the line fills its background, and the line's parent must be the table
    // frame, since the outline is taken from it. Moving the outline by -pos() turns frame
    // coordinates into the line's own: the first line sits at (1, 1), so an inner top of 0.8
    // becomes -0.2. Lines in the middle meet only the straight sides. The radius shrinks with the
    // border, 10 becoming 9.2, so that both curves run parallel.
    void clipToFrame(QPainter& painter) const {
        const QWidget* frame = parentWidget();
        QPainterPath path;
        const QRectF inner =
            QRectF(frame->rect())
                .adjusted(kBorderWidth, kBorderWidth, -kBorderWidth, -kBorderWidth);
        const double radius = std::max(0.0, m_metrics.cornerRadius - kBorderWidth);
        path.addRoundedRect(inner.translated(-pos()), radius, radius);
        painter.setClipPath(path);
        painter.setRenderHint(QPainter::Antialiasing);
    }

    TsunamiTableView::Metrics m_metrics;
};

class BandLine : public TableLine {
public:
    BandLine(const TsunamiTable& table, const TsunamiGroup& group,
             const TsunamiTableView::Metrics& metrics, QWidget* parent)
        : TableLine(metrics, metrics.bandHeight, parent),
          m_group(group),
          m_left(table.left),
          m_right(table.right) {
        setObjectName(QStringLiteral("tsunamiTableBand"));
        // The texts are painted rather than held in labels, so a screen reader depends on this
        // name.
        setAccessibleName(QStringList{group.label, table.left, table.right}.join(u", "));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        clipToFrame(painter);
        const double h = height();
        painter.fillRect(rect(), m_group.color());
        // Dark or white ink is picked from the group's own colour, so the text stands out from the
        // band.
        const QColor ink =
            tsunami_palette::tsunamiUseDarkInk(m_group.colorHex) ? kDarkInk : QColor(Qt::white);
        // Columns are measured from the right and the label gets what remains. At a width of 300
        // with a height column of 60 and a time column of 90, height starts at 240 and time at
        // 150. RowLine::paintEvent repeats these sums; changing one without the other would shift
        // the headings against the values.
        const double heightX = width() - m_metrics.heightColumn;
        const double timeX = heightX - m_metrics.timeColumn;
        drawElided(painter, QRectF(m_metrics.inset, 0, timeX - m_metrics.inset - 4, h),
                   tableFont(m_metrics.bandLabelSize, 900, 0.2), ink, m_group.label,
                   Qt::AlignLeft | Qt::AlignVCenter);
        headerCell(painter, QRectF(timeX, 0, m_metrics.timeColumn, h), m_left, ink);
        headerCell(painter, QRectF(heightX, 0, m_metrics.heightColumn, h), m_right, ink);
    }

private:
    void headerCell(QPainter& painter, const QRectF& cell, const QString& text,
                    const QColor& ink) const {
        drawColumnRule(painter, cell.left(), cell.height(), QColor(0, 0, 0, 71), 1);
        // Headings shrink to fit while the group label is elided, so a heading is not cut short.
        drawFitted(painter, cell.adjusted(2, 0, -2, 0), tableFont(m_metrics.headerSize, 700),
                   withAlpha(ink, 0.92), text);
    }

    TsunamiGroup m_group;
    QString m_left;
    QString m_right;
};

class RowLine : public TableLine {
public:
    RowLine(const TsunamiGroup& group, const TsunamiTableRow& row, int index,
            const TsunamiTableView::Metrics& metrics, QWidget* parent)
        : TableLine(metrics, metrics.rowHeight, parent),
          m_row(row),
          m_accent(group.accent()),
          m_index(index) {
        setObjectName(QStringLiteral("tsunamiTableRow"));
        setAccessibleName(spokenText());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        clipToFrame(painter);
        const double h = height();
        // The index runs on through the whole table, so the stripes do not start again at a new
        // group.
        painter.fillRect(rect(), m_index % 2 == 1 ? kOddRow : kBackground);
        // The first row of the table has no line above it; the first row of a later group does,
        // right under its band.
        if (m_index > 0) {
            painter.fillRect(QRectF(0, 0, width(), 1), white(0.08));
        }
        const double heightX = width() - m_metrics.heightColumn;
        const double timeX = heightX - m_metrics.timeColumn;
        paintPlace(painter, QRectF(m_metrics.inset, 0, timeX - m_metrics.inset - 6, h));
        drawColumnRule(painter, timeX, h, white(0.10), kBorderWidth);
        paintTime(painter, QRectF(timeX, 0, m_metrics.timeColumn, h));
        drawColumnRule(painter, heightX, h, white(0.10), kBorderWidth);
        paintHeight(painter, QRectF(heightX, 0, m_metrics.heightColumn, h));
    }

private:
    // The condition shows only when there is no time, and a dash stands in when both are missing.
    // With day "12日", no period and time "14:30" the result is "12日 14:30". Both the spoken name
    // and paintCondition use it.
    QString timeText() const {
        if (m_row.time.isEmpty()) {
            return m_row.condition.isEmpty() ? kDash : m_row.condition;
        }
        QStringList parts;
        for (const QString& part : {m_row.day, m_row.period, m_row.time}) {
            if (!part.isEmpty()) {
                parts.append(part);
            }
        }
        return parts.join(QLatin1Char(' '));
    }

    QString heightText() const { return m_row.height.isEmpty() ? kDash : m_row.height; }

    // Gives the row as place, time and height: an area "A" with station "B", time "14:30", height
    // "80" and unit "厘米" reads "A B, 14:30, 80厘米".
    QString spokenText() const {
        QStringList parts{
            m_row.station.isEmpty() ? m_row.area : m_row.area + QLatin1Char(' ') + m_row.station,
            timeText(), heightText() + m_row.unit};
        return parts.join(u", ");
    }

    void paintPlace(QPainter& painter, const QRectF& box) const {
        const QFont areaFont = tableFont(m_metrics.areaSize, 700);
        const QFont stationFont = tableFont(m_metrics.stationSize, 400);
        // The spare pixel, here and for the station, keeps a text that just fits from being elided
        // through rounding.
        const double areaNatural = textWidth(areaFont, m_row.area) + 1;
        if (m_row.station.isEmpty()) {
            drawElided(painter, box, areaFont, Qt::white, m_row.area,
                       Qt::AlignLeft | Qt::AlignVCenter);
            return;
        }
        constexpr double kGap = 4;
        const double stationNatural = textWidth(stationFont, m_row.station) + 1;
        const double free = std::max(0.0, box.width() - kGap);
        double areaWidth = areaNatural;
        double stationWidth = stationNatural;
        // With 120 free, an area needing 100 and a station needing 60 get 75 and 45, and
        // drawElided then shortens each. The divisor cannot be 0, as each natural width is at
        // least 1.
        if (areaNatural + stationNatural > free) {
            // Both give way in proportion to what they need.
            areaWidth = free * areaNatural / (areaNatural + stationNatural);
            stationWidth = free - areaWidth;
        }
        drawElided(painter, QRectF(box.left(), 0, areaWidth, box.height()), areaFont, Qt::white,
                   m_row.area, Qt::AlignLeft | Qt::AlignVCenter);
        drawElided(painter, QRectF(box.left() + areaWidth + kGap, 0, stationWidth, box.height()),
                   stationFont, white(0.55), m_row.station, Qt::AlignLeft | Qt::AlignVCenter);
    }

    // Draws day and period as small lines stacked to the left of the large time, and centres the
    // whole as one run. A run too wide for the cell is scaled down together, so its parts keep
    // their proportions. Without a time the cell goes to paintCondition.
    void paintTime(QPainter& painter, const QRectF& cell) const {
        if (m_row.time.isEmpty()) {
            paintCondition(painter, cell.adjusted(4, 0, -4, 0));
            return;
        }
        const QFont smallFont = tableFont(m_metrics.daySize, 500);
        // Digits of equal width keep times of the same form equally wide, so they do not shift
        // from row to row.
        const QFont timeFont = withTabularFigures(tableFont(m_metrics.timeSize, 900));
        QStringList small;
        for (const QString& part : {m_row.day, m_row.period}) {
            if (!part.isEmpty()) {
                small.append(part);
            }
        }
        double smallWidth = 0;
        for (const QString& part : small) {
            // The wider of the two sets the width of the stack; the narrower is aligned right,
            // next to the time.
            smallWidth = std::max(smallWidth, textWidth(smallFont, part));
        }
        constexpr double kGap = 3;
        const double timeWidth = textWidth(timeFont, m_row.time);
        const double runWidth = (small.isEmpty() ? 0 : smallWidth + kGap) + timeWidth;
        const double room = cell.width() - 4;
        // In a cell 88 wide there is room for 84, so a run of 105 is scaled by 0.8.
        const double scale = runWidth > room ? room / runWidth : 1.0;
        painter.save();
        painter.translate(cell.center());
        painter.scale(scale, scale);
        double x = -runWidth / 2;
        const double lineHeight = QFontMetricsF(smallFont).height();
        double y = -lineHeight * static_cast<double>(small.size()) / 2;
        painter.setFont(smallFont);
        painter.setPen(Qt::white);
        for (const QString& part : small) {
            painter.drawText(QRectF(x, y, smallWidth, lineHeight),
                             Qt::AlignRight | Qt::AlignVCenter, part);
            y += lineHeight;
        }
        if (!small.isEmpty()) {
            x += smallWidth + kGap;
        }
        painter.setFont(timeFont);
        painter.setPen(kTimeYellow);
        painter.drawText(QRectF(x, -cell.height() / 2, timeWidth + 1, cell.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, m_row.time);
        painter.restore();
    }

    void paintCondition(QPainter& painter, const QRectF& box) const {
        const QFont font = tableFont(m_metrics.conditionSize, 800);
        const QFontMetricsF metrics(font);
        const QString text = timeText();
        // At most two lines: the first as much as fits, the rest elided.
        QString first = text;
        QString rest;
        if (metrics.horizontalAdvance(text) > box.width()) {
            qsizetype fit = text.size();
            // Shortens the first line one character at a time, since the text may hold no spaces
            // to break at. Ten characters 12 wide in a box of 80 leave six on the first line, 72
            // wide, and four for the second. At least one character stays even in a box too narrow
            // for it.
            while (fit > 1 && metrics.horizontalAdvance(text.left(fit)) > box.width()) {
                --fit;
            }
            first = text.left(fit);
            rest = metrics.elidedText(text.mid(fit), Qt::ElideRight, box.width());
        }
        painter.setFont(font);
        painter.setPen(Qt::white);
        const QString shown = rest.isEmpty() ? first : first + QLatin1Char('\n') + rest;
        painter.drawText(box, Qt::AlignCenter, shown);
    }

    void paintHeight(QPainter& painter, const QRectF& cell) const {
        const QString height = heightText();
        const QFont heightFont = withTabularFigures(
            tableFont(height.size() <= 5 ? m_metrics.heightSize : m_metrics.longHeightSize, 900));
        const QFont unitFont = tableFont(m_metrics.unitSize, 700);
        const double heightWidth = textWidth(heightFont, height);
        // The 1 is the gap before the unit; it has to match the offset at which the unit is drawn.
        const double unitWidth = m_row.unit.isEmpty() ? 0 : 1 + textWidth(unitFont, m_row.unit);
        const double runWidth = heightWidth + unitWidth;
        const double room = cell.width() - 6;
        const double scale = runWidth > room ? room / runWidth : 1.0;
        const QFontMetricsF heightMetrics(heightFont);
        painter.save();
        painter.translate(cell.center());
        painter.scale(scale, scale);
        const double x = -runWidth / 2;
        // Centres the number's ascent and descent on the cell's middle: with 20 above the baseline
        // and 5 below, the baseline lies 7.5 under the centre, and the text reaches from -12.5 to
        // 12.5.
        const double baseline = (heightMetrics.ascent() - heightMetrics.descent()) / 2;
        painter.setPen(m_accent);
        painter.setFont(heightFont);
        painter.drawText(QPointF(x, baseline), height);
        if (!m_row.unit.isEmpty()) {
            painter.setFont(unitFont);
            painter.drawText(QPointF(x + heightWidth + 1, baseline - 1), m_row.unit);
        }
        painter.restore();
    }

    TsunamiTableRow m_row;
    QColor m_accent;
    int m_index;
};

// Not a TableLine, because it fills no background that could cover the frame's rounded corners.
class EmptyLine : public QWidget {
public:
    EmptyLine(const QString& text, const TsunamiTableView::Metrics& metrics, QWidget* parent)
        : QWidget(parent), m_text(text), m_font(tableFont(metrics.emptySize, 400)) {
        setObjectName(QStringLiteral("tsunamiTableEmpty"));
        setAccessibleName(text);
        // A plain QWidget has no size hint, so without this minimum the layout could give the line
        // no height. A font 15 high gives 35.
        setMinimumHeight(QFontMetrics(m_font).height() + kTop + kBottom);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setFont(m_font);
        painter.setPen(white(0.70));
        painter.drawText(QRectF(rect()).adjusted(kSide, kTop, -kSide, -kBottom),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, m_text);
    }

private:
    static constexpr int kSide = 10;
    static constexpr int kTop = 8;
    static constexpr int kBottom = 12;

    QString m_text;
    QFont m_font;
};

}  // namespace

TsunamiTableView::Metrics TsunamiTableView::metricsFor(const TsunamiTable& table, bool compact) {
    // Kept in a local list so that begin and end below belong to the same list.
    const QList<TsunamiTableRow> rows = table.rows();
    // A single row in 厘米 widens the column for the whole table, because bands and rows share their
    // metrics: 66 instead of 50 in the compact set, 74 instead of 56 in the other. A table without
    // rows takes the narrower value.
    const bool centimetres = std::any_of(
        rows.begin(), rows.end(), [](const TsunamiTableRow& row) { return row.unit == u"厘米"; });
    if (compact) {
        // The values are matched to the metrics by position, so both sets must keep the same
        // order.
        return {8,  78, centimetres ? 66 : 50, 28, 30, 13, 8.5, 12, 8.5, 7.5, 14, 10, 13, 10, 7.5,
                10, 8};
    }
    return {10, 88, centimetres ? 74 : 56, 34, 36, 15, 9.5, 13.5, 9.5, 8.5, 16, 11.5, 15, 11, 8.5,
            11, 10};
}

TsunamiTableView::TsunamiTableView(const TsunamiTable& table, bool compact, QWidget* parent)
    : QWidget(parent), m_metrics(metricsFor(table, compact)) {
    setObjectName(QStringLiteral("tsunamiTable"));
    auto* lines = new QVBoxLayout(this);
    // The 0.8 border rounds up to a margin of 1, which keeps the lines off it.
    const int border = static_cast<int>(std::ceil(kBorderWidth));
    lines->setContentsMargins(border, border, border, border);
    lines->setSpacing(0);
    int index = 0;
    for (const TsunamiGroup& group : table.groups) {
        // A group without rows gets no band either, so no heading stands over nothing.
        if (group.rows.isEmpty()) {
            continue;
        }
        lines->addWidget(new BandLine(table, group, m_metrics, this));
        for (const TsunamiTableRow& row : group.rows) {
            // Counts across groups, which drives the stripes, and a count still at 0 after the
            // loop means that the table had no rows.
            lines->addWidget(new RowLine(group, row, index++, m_metrics, this));
        }
    }
    if (index == 0) {
        lines->addWidget(new EmptyLine(table.emptyText, m_metrics, this));
    }
    // The height stays at what the lines need, so spare room in a surrounding layout does not pull
    // the table apart.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TsunamiTableView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is centred on the outline, so half its width is taken off each side. The border then
    // covers 0 to 0.8 within the widget and ends where clipToFrame lets the lines begin.
    const QRectF frame = QRectF(rect()).adjusted(kBorderWidth / 2, kBorderWidth / 2,
                                                 -kBorderWidth / 2, -kBorderWidth / 2);
    painter.setPen(QPen(white(0.24), kBorderWidth));
    painter.setBrush(kBackground);
    painter.drawRoundedRect(frame, m_metrics.cornerRadius, m_metrics.cornerRadius);
}

}  // namespace varnek
