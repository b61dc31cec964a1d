/*
 * Draws medals and lays them out as a grid of cards. MedalFace::paint draws the round face both
 * for the standalone widget and inside a MedalTile, which adds the wrapped name and caption
 * beneath it. MedalGrid asks its tiles for their height at the column width and uses one routine,
 * place, both to measure and to position them. Tiles get their geometry when the grid is resized.
 * Measuring and painting must use the same fonts and spacings, or text would be cut off.
 */
#include "ui/account/medal_grid.h"

#include <QEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "ui/account/medal_texts.h"
#include "ui/language/language_events.h"
#include "ui/language/view_language.h"
#include "ui/text_layout/wrapped_text.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

constexpr double kRingInset = 3;
constexpr double kRingWidth = 1.5;
constexpr int kTilePadding = 12;
constexpr int kTileRadius = 12;
constexpr int kTextGap = 6;
constexpr int kCaptionGap = 2;

// A light theme draws the icon of an earned medal darker, so it keeps its contrast.
bool darkTheme(const AppTheme& theme) {
    // The surface colour decides: a lightness below one half counts as dark.
    return theme.colors.surface.lightnessF() < 0.5F;
}

// Scales the three colour channels and keeps alpha. An amount of 0 leaves the colour alone and 1
// gives black; 0.45 turns a channel of 200 into 110.
QColor towardBlack(const QColor& color, float amount) {
    return QColor::fromRgbF(color.redF() * (1 - amount), color.greenF() * (1 - amount),
                            color.blueF() * (1 - amount), color.alphaF());
}

// Used by both heightForWidth and paintEvent, so the measured name wraps just as the drawn one
// does.
WrappedText nameText(const QString& name, const AppTheme& theme) {
    QFont font = theme.text[TextRole::labelLarge].font;
    font.setWeight(QFont::DemiBold);
    return {name, font};
}

WrappedText captionText(const QString& caption, const AppTheme& theme) {
    return {caption, theme.text[TextRole::bodySmall].font};
}

}  // namespace

MedalFace::MedalFace(MedalDesign design, bool earned, int size, QWidget* parent)
    : QWidget(parent), m_design(std::move(design)), m_earned(earned) {
    setFixedSize(size, size);
}

void MedalFace::paint(QPainter& painter, const QRectF& box, const MedalDesign& design, bool earned,
                      const AppTheme& theme) {
    const QColor medal = QColor::fromRgba(design.color);
    const QColor muted = theme.colors.onSurfaceVariant;
    const double size = box.width();
    // The caller's painter is shared with the rest of the tile, so its pen, brush and render hints
    // are restored at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(earned ? withOpacity(medal, 0.18) : theme.colors.surfaceContainerHighest);
    painter.drawEllipse(box);
    const auto ring = [&](double inset, const QColor& color) {
        painter.setPen(QPen(color, kRingWidth));
        painter.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so the path moves in by half the pen width. With an inset
        // of 3 the edge is 3.75 and the stroke covers 3 to 4.5; with an inset of 0 it covers 0 to
        // 1.5 and stays inside the box.
        const double edge = inset + kRingWidth / 2;
        painter.drawEllipse(box.adjusted(edge, edge, -edge, -edge));
    };
    ring(0, earned ? withOpacity(medal, 0.80) : withOpacity(muted, 0.36));
    ring(kRingInset, earned ? withOpacity(medal, 0.27) : withOpacity(muted, 0.27));
    if (earned) {
        const QColor ink = darkTheme(theme) ? medal : towardBlack(medal, 0.45F);
        // The icon scales with the face: at a diameter of 42 it is 21 high, and the lock below
        // about 16.
        material_icons::paint(painter, box, design.icon, size * 0.5, ink);
    } else {
        material_icons::paint(painter, box, u"lock_rounded", size * 0.38, muted);
    }
    painter.restore();
}

void MedalFace::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The theme is looked up at each paint, so a new theme needs no more than a repaint.
    paint(painter, QRectF(rect()), m_design, m_earned, *viewTheme(*this));
}

MedalTile::MedalTile(MedalDesign design, QString caption, bool earned, QWidget* parent)
    : QWidget(parent),
      m_design(std::move(design)),
      m_caption(std::move(caption)),
      m_earned(earned) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The name and caption wrap, so a narrower tile may need more height.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    label();
}

void MedalTile::label() {
    const TextLanguage language = viewLanguage(*this);
    setAccessibleName(
        (m_earned ? medal_texts::kEarned : medal_texts::kLocked).in(language).toString());
    // The name and caption are used as they were passed in; only the earned or locked word is
    // looked up in the current language.
    setAccessibleDescription(m_design.name + QStringLiteral(", ") + m_caption);
}

void MedalTile::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (mayChangeViewLanguage(*event)) {
        label();
    }
}

// Adds up the same parts that paintEvent draws from top to bottom, so a change of spacing has to
// be made in both.
int MedalTile::heightForWidth(int width) const {
    const AppTheme& theme = *viewTheme(*this);
    // Widths up to 24 would leave nothing between the paddings, so the text is measured at a width
    // of at least 1.
    const qreal inner = std::max(1, width - 2 * kTilePadding);
    const qreal texts = nameText(m_design.name, theme).height(inner) + kCaptionGap +
                        captionText(m_caption, theme).height(inner);
    // Rounded up so that a fractional text height is not clipped: padding, face and gap make 72,
    // and texts of 38.5 give 111.
    return int(std::ceil(2 * kTilePadding + kFaceSize + kTextGap + texts));
}

QSize MedalTile::sizeHint() const {
    constexpr int kWidth = 140;
    return {kWidth, heightForWidth(kWidth)};
}

void MedalTile::paintEvent(QPaintEvent*) {
    const AppTheme& theme = *viewTheme(*this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Moving the edge in by half a pixel puts the one-pixel outline on whole pixels inside the
    // widget.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(theme.colors.outlineVariant, 1));
    painter.setBrush(theme.colors.surfaceContainerLow);
    painter.drawRoundedRect(card, kTileRadius, kTileRadius);

    const QRectF face((width() - kFaceSize) / 2.0, kTilePadding, kFaceSize, kFaceSize);
    MedalFace::paint(painter, face, m_design, m_earned, theme);
    const qreal inner = width() - 2 * kTilePadding;
    qreal y = face.bottom() + kTextGap;
    // Adds the height the name took, so the caption starts below its last line however often it
    // wrapped.
    y += nameText(m_design.name, theme)
             .draw(painter, QRectF(kTilePadding, y, inner, height() - y), theme.colors.onSurface,
                   Qt::AlignHCenter);
    y += kCaptionGap;
    captionText(m_caption, theme)
        .draw(painter, QRectF(kTilePadding, y, inner, height() - y), theme.colors.onSurfaceVariant,
              Qt::AlignHCenter);
}

MedalGrid::MedalGrid(QWidget* parent) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void MedalGrid::addTile(MedalTile* tile) {
    tile->setParent(this);
    m_tiles.append(tile);
    // Changing a widget's parent hides it, so it has to be shown again.
    tile->show();
    // Tells the surrounding layout that the height has changed.
    updateGeometry();
}

int MedalGrid::columnsFor(int width) {
    if (width >= 440) {
        return 3;
    }
    return width >= 190 ? 2 : 1;
}

int MedalGrid::tileWidthFor(int width) {
    const int columns = columnsFor(width);
    // Integer division can leave a few pixels free at the right: a width of 440 gives (440 - 16) /
    // 3 = 141, which fills 439. The lower bound keeps a negative width from reaching the tiles.
    return std::max(0, (width - (columns - 1) * kGap) / columns);
}

// Walks the tiles row by row. Seven tiles in three columns start rows at 0, 3 and 6, and the lone
// last tile keeps the normal column width.
int MedalGrid::place(int width, bool apply) const {
    const int columns = columnsFor(width);
    const int tileWidth = tileWidthFor(width);
    int top = 0;
    for (qsizetype first = 0; first < m_tiles.size(); first += columns) {
        const qsizetype last = std::min<qsizetype>(first + columns, m_tiles.size());
        int rowHeight = 0;
        // The whole row is measured before any of it is placed, because each tile takes the height
        // of the tallest one.
        for (qsizetype i = first; i < last; ++i) {
            rowHeight = std::max(rowHeight, m_tiles[i]->heightForWidth(tileWidth));
        }
        if (apply) {
            for (qsizetype i = first; i < last; ++i) {
                const int column = int(i - first);
                m_tiles[i]->setGeometry(column * (tileWidth + kGap), top, tileWidth, rowHeight);
            }
        }
        // The gap is added only between rows: rows of 110 and 126 make 110 + 8 + 126 = 244. An
        // empty grid has height 0.
        top += rowHeight + (last < m_tiles.size() ? kGap : 0);
    }
    return top;
}

int MedalGrid::heightForWidth(int width) const {
    return place(width, false);
}

QSize MedalGrid::sizeHint() const {
    constexpr int kWidth = 440;
    // The narrowest width that still gives three columns.
    return {kWidth, heightForWidth(kWidth)};
}

void MedalGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place(event->size().width(), true);
}

}  // namespace varnek
