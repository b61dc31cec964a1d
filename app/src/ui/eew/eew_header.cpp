/*
 * Measures and paints the warning's header: an icon, a title that can wrap, and a set of badges.
 * setContent stores the content and asks for a new layout; from then on place() does all the
 * geometry from m_content, the current theme and a width. heightForWidth, sizeHint and paintEvent
 * each call place() afresh, so the height given to the layout and the painted positions agree as
 * long as they see the same width and theme.
 */
#include "ui/eew/eew_header.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "ui/eew/eew_style.h"
#include "ui/text_layout/wrapped_text.h"
#include "ui/widgets/view_theme.h"

namespace varnek {
namespace {

constexpr double kIconGap = 8;
constexpr double kTitleGap = 12;
constexpr double kRowGap = 6;

}  // namespace

EewHeader::EewHeader(QWidget* parent) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The flag on the policy lets a parent layout ask heightForWidth; with the Fixed vertical
    // policy the header then gets just the height its wrapped content needs.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void EewHeader::setContent(EewHeaderContent content) {
    m_content = std::move(content);
    QStringList spoken{m_content.title};
    for (const EewBadge& badge : m_content.badges) {
        spoken << badge.text;
    }
    // The header is painted, with no child labels, so the title and badge texts are joined here
    // for assistive tools.
    setAccessibleName(spoken.join(QStringLiteral(", ")));
    // New texts can change the wrapped height, so the parent layout must ask again; update() alone
    // would repaint at the old height.
    updateGeometry();
    update();
}

EewHeader::Placement EewHeader::place(double width) const {
    const auto theme = viewTheme(*this);
    const QFont titleFont = theme->text[TextRole::titleLarge].font;
    const QFont badgeFont = eew_style::badgeFont(*theme);
    const double titleLeft = eew_style::kIconSize + kIconGap;

    QList<QSizeF> sizes;
    double badgesWidth = 0;
    for (const EewBadge& badge : m_content.badges) {
        sizes.append(eew_style::badgeSize(badge, badgeFont));
        badgesWidth += sizes.back().width() + (sizes.size() > 1 ? eew_style::kBadgeGap : 0);
    }
    const double badgeHeight = sizes.isEmpty() ? 0 : sizes.front().height();

    Placement placement;
    const QFontMetricsF titleMetrics(titleFont);
    const double titleNatural = titleMetrics.horizontalAdvance(m_content.title);
    // The gap counts even when there are no badges. If the sum exceeds the width, the title gets
    // the space right of the icon, at least 1 wide so that the text layout has a positive width.
    const bool oneRow = titleLeft + titleNatural + kTitleGap + badgesWidth <= width;
    const double titleWidth = oneRow ? titleNatural : qMax(1.0, width - titleLeft);
    const double titleHeight = WrappedText{m_content.title, titleFont}.height(titleWidth);
    const double firstLine = titleMetrics.height();
    const double rowHeight = std::max({eew_style::kIconSize, firstLine, badgeHeight});

    placement.icon = QRectF(0, (rowHeight - eew_style::kIconSize) / 2, eew_style::kIconSize,
                            eew_style::kIconSize);
    // The title is centred by its first line, not its whole height, so the icon stays level with
    // that line when the title wraps.
    placement.title = QRectF(titleLeft, (rowHeight - firstLine) / 2, titleWidth, titleHeight);

    // Badges fill rows left to right in their order; each row sits at the right edge.
    double top = oneRow ? (rowHeight - badgeHeight) / 2 : placement.title.bottom() + kRowGap;
    // Starting with one empty row keeps rows.back() valid and makes rows.size() - 1 zero when
    // there are no badges.
    QList<QList<qsizetype>> rows(1);
    double rowWidth = 0;
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        double needed = sizes[i].width() + (rows.back().isEmpty() ? 0 : eew_style::kBadgeGap);
        // A badge wider than the whole width still gets a row, as an empty row is never broken.
        // Badges 60 and 50 wide at width 100 make two rows, and the second drops its leading gap.
        if (!rows.back().isEmpty() && rowWidth + needed > width) {
            rows.append(QList<qsizetype>());
            rowWidth = 0;
            needed = sizes[i].width();
        }
        rows.back().append(i);
        rowWidth += needed;
    }
    QList<QRectF> badges(sizes.size());
    for (qsizetype r = 0; r < rows.size(); ++r) {
        double used = 0;
        for (const qsizetype i : rows[r]) {
            used += sizes[i].width() + (i == rows[r].front() ? 0 : eew_style::kBadgeGap);
        }
        double x = qMax(0.0, width - used);
        // Row pitch is the badge height plus 6: with badges 20 high, the second row starts 26
        // below the first.
        const double y = top + r * (badgeHeight + kRowGap);
        for (const qsizetype i : rows[r]) {
            badges[i] = QRectF(QPointF(x, y), sizes[i]);
            x += sizes[i].width() + eew_style::kBadgeGap;
        }
    }
    // From here top is the top of the last badge row, which the height below relies on.
    top += (rows.size() - 1) * (badgeHeight + kRowGap);
    placement.badges = badges;
    placement.height = qMax(placement.title.bottom(), rowHeight);
    if (!badges.isEmpty()) {
        placement.height = qMax(placement.height, top + badgeHeight);
    }
    return placement;
}

int EewHeader::heightForWidth(int width) const {
    // Rounded up, since a fraction lost here would clip the lowest row.
    return qCeil(place(width).height);
}

QSize EewHeader::sizeHint() const {
    const int width = qMax(1, this->width());
    return {width, heightForWidth(width)};
}

void EewHeader::paintEvent(QPaintEvent*) {
    const auto theme = viewTheme(*this);
    const Placement placement = place(width());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    material_icons::paint(painter, placement.icon, m_content.iconName, eew_style::kIconSize,
                          m_content.kindColor);
    const TextStyle& title = theme->text[TextRole::titleLarge];
    WrappedText{m_content.title, title.font}.draw(painter, placement.title, title.color);
    const QFont badgeFont = eew_style::badgeFont(*theme);
    for (qsizetype i = 0; i < placement.badges.size(); ++i) {
        eew_style::paintBadge(painter, placement.badges[i].topLeft(), m_content.badges[i],
                              badgeFont);
    }
}

}  // namespace varnek
