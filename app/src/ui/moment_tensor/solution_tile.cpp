/*
 * Builds a pressable card for one solution and paints its background by hand. The constructor puts
 * the ball on the left and a column of three rows beside it: magnitude with region, time, and
 * chips. Texts and label colours are settled there from the theme and language of that moment,
 * while paintEvent() looks the theme up again at each repaint.
 */
#include "ui/moment_tensor/solution_tile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "theme/app_theme.h"
#include "ui/detail/detail_text.h"
#include "ui/language/view_language.h"
#include "ui/moment_tensor/ball_backing.h"
#include "ui/moment_tensor/mini_chip.h"
#include "ui/moment_tensor/moment_tensor_formats.h"
#include "ui/moment_tensor/moment_tensor_texts.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

SolutionTile::SolutionTile(const MomentTensorSolution& solution, EpicenterRegions& regions,
                           QWidget* parent)
    : Pressable(parent) {
    setObjectName(QStringLiteral("solutionTile"));
    const ColorScheme& colors = viewTheme(*this)->colors;
    const TextLanguage language = viewLanguage(*this);
    const QString region = solution.displayRegion(regions);
    const QString magnitude = magnitudeText(solution);
    setLabel(magnitude + u' ' + region);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Of the 76 pixels the margins take 9 above and 9 below, which leaves 58 for the 54 pixel ball
    // and the text column.
    setFixedHeight(kHeight);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 9, 12, 9);
    row->setSpacing(12);
    row->addWidget(new BallBacking(solution, kBallSize, false, this), 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    auto* first = new QHBoxLayout;
    first->setSpacing(8);
    QLabel* magnitudeLabel = detailText(magnitude, colors.onSurface, 15, this, true);
    magnitudeLabel->setObjectName(QStringLiteral("magnitude"));
    first->addWidget(magnitudeLabel);
    QLabel* regionLabel = detailText(region, colors.onSurfaceVariant, 12, this);
    regionLabel->setObjectName(QStringLiteral("region"));
    // With no minimum and an ignored size hint, a long region name cannot force the row wider. The
    // label simply gets the width that the magnitude leaves.
    regionLabel->setMinimumWidth(0);
    regionLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    first->addWidget(regionLabel, 1);
    column->addLayout(first);
    QLabel* time = detailText(moment_tensor_formats::shortTime(solution.eventTime),
                              colors.onSurfaceVariant, 12, this);
    time->setObjectName(QStringLiteral("time"));
    column->addWidget(time);
    auto* chips = new QHBoxLayout;
    chips->setSpacing(6);
    chips->addWidget(
        new MiniChip(moment_tensor_formats::mechanismLabel(solution.pPlunge, solution.tPlunge),
                     MiniChip::Style::secondary, this));
    // The catalogue may be unset, so it is dereferenced only after this test; without it the next
    // chip moves up.
    if (solution.catalog) {
        chips->addWidget(new MiniChip(*solution.catalog, MiniChip::Style::neutral, this));
    }
    if (solution.preferred) {
        chips->addWidget(new MiniChip(moment_tensor_texts::kPreferred.in(language).toString(),
                                      MiniChip::Style::accent, this));
    }
    // Takes the spare width, so the chips stay together on the left.
    chips->addStretch(1);
    column->addLayout(chips);
    row->addLayout(column, 1);
}

QString SolutionTile::magnitudeText(const MomentTensorSolution& solution) {
    // With mw 6.14 and eventMagnitude 6.3 this gives "M6.1"; the second value counts only when mw
    // is unset. eventMagnitude goes to f1() without a test here.
    return u'M' + moment_tensor_formats::f1(solution.mw ? solution.mw : solution.eventMagnitude);
}

void SolutionTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(viewTheme(*this)->colors.surfaceContainerLow);
    // Half a pixel is taken off each side, so a tile of 300 × 76 paints a card of 299 × 75.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(card, 12, 12);
    // Comes after the background, which would otherwise cover it, and uses the same rectangle and
    // radius so that the corners match. Child widgets paint later, so the labels and the ball stay
    // on top.
    paintInteraction(painter, card, 12);
}

}  // namespace varnek
