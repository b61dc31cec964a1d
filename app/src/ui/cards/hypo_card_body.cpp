/*
 * Builds the panel for one hypocentre estimate and fills it from the estimate, the interface
 * language and the theme. The constructor makes the widgets and lays them out once; setEstimate
 * then rewrites texts and colours in place, so one body can take estimate after estimate. The
 * colours of the two front samples are fixed when the samples are made. The width is fixed too,
 * while the height is worked out at the end of setEstimate, after the texts and the counter's
 * visibility that it depends on.
 */
#include "ui/cards/hypo_card_body.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRadialGradient>
#include <QVBoxLayout>

#include <cmath>

#include "map/layers/wave_ring_brush.h"
#include "services/hypo/hypo_quality.h"
#include "theme/app_theme.h"
#include "ui/cards/card_parts.h"
#include "ui/cards/hypo_card_texts.h"
#include "ui/text_layout/elided_label.h"
#include "ui/widgets/flow_layout.h"

namespace varnek {

using card_parts::styleLabel;

namespace {

constexpr double kTextPx = 10.5;
constexpr double kSmallPx = 9.5;
constexpr double kDiagnosticPx = 10.0;
const QString kDateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// A short dashed-line sample in the colour of a wave ring on the map.
class LegendDash : public QWidget {
public:
    // The fixed 12 by 8 pixels are what paintEvent's coordinates are written for; a new size needs
    // new dash positions.
    LegendDash(QColor color, QWidget* parent) : QWidget(parent), m_color(color) {
        setFixedSize(12, 8);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        // Centres the dashes, which are 2 pixels high: (8 - 2) / 2 = 3. They cover x from 0 to 5
        // and from 7 to 12, which fills the width with a gap of 2.
        const double top = (height() - 2.0) / 2.0;
        painter.drawRoundedRect(QRectF(0, top, 5, 2), 1, 1);
        painter.drawRoundedRect(QRectF(7, top, 5, 2), 1, 1);
    }

private:
    QColor m_color;
};

// The red dot of the header with a soft glow of its own colour.
class GlowDot : public QWidget {
public:
    explicit GlowDot(QWidget* parent) : QWidget(parent) { setFixedSize(15, 15); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // QRectF gives the exact middle, (7.5, 7.5) for 15 by 15 pixels. QRect::center() works in
        // integers and would give (7, 7), which moves both circles off the middle.
        const QPointF centre = QRectF(rect()).center();
        const QColor dot(HypoCardBody::kDotColor);
        QRadialGradient glow(centre, 7.5);
        // The glow ends in the same colour at zero opacity, so it has no visible rim. It is
        // painted first because the solid dot has to cover its middle.
        glow.setColorAt(0.0, withOpacity(dot, 0.6));
        glow.setColorAt(1.0, withOpacity(dot, 0.0));
        painter.setBrush(glow);
        painter.drawEllipse(centre, 7.5, 7.5);
        painter.setBrush(dot);
        painter.drawEllipse(centre, 3.5, 3.5);
    }
};

// Unknown quality leaves the switch and takes the theme's muted colour. There is no default
// branch, so a compiler that warns about unhandled enumerators can point out a grade added later.
QColor pillColor(HypoQuality quality, const QColor& muted) {
    switch (quality) {
        case HypoQuality::rough:
            return QColor(0xFF8A65);
        case HypoQuality::fair:
            return QColor(0xFFD54F);
        case HypoQuality::good:
            return QColor(0x69F0AE);
        case HypoQuality::unknown:
            break;
    }
    return muted;
}

QString noDecimals(double value) {
    return QString::number(value, 'f', 0);
}

QHBoxLayout* row(int spacing) {
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// Hands back the same pointer with its own type, which lets the constructor name a widget right in
// the initialiser list. The object names let findChild and style sheets reach the widgets.
template <class Label>
Label* named(Label* label, const char* name) {
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

}  // namespace

// Members are initialised in the order of the header, where m_frame stands before the widgets that
// take it as their parent; keep it there. Qt's parent ownership deletes them all with the body, so
// the raw pointers need no clean-up.
HypoCardBody::HypoCardBody(QWidget* parent)
    : QWidget(parent),
      m_frame(new card_parts::CardFrame(this)),
      m_dot(new GlowDot(m_frame)),
      m_title(named(new QLabel(m_frame), "title")),
      m_report(named(new QLabel(m_frame), "report")),
      m_counter(named(new QLabel(m_frame), "counter")),
      m_quality(named(new card_parts::Pill(m_frame), "quality")),
      m_time(named(new QLabel(m_frame), "time")),
      m_depth(named(new QLabel(m_frame), "depth")),
      m_magnitude(named(new ElidedLabel(m_frame), "magnitude")),
      m_stations(named(new QLabel(m_frame), "stations")),
      m_position(named(new QLabel(m_frame), "position")),
      m_eventId(named(new ElidedLabel(m_frame), "eventId")),
      m_divider(new card_parts::Swatch(QSize(kWidth - 24, 1), 0, m_frame)),
      m_scores(named(new QLabel(m_frame), "scores")),
      m_diagnostics(named(new QLabel(m_frame), "diagnostics")),
      m_inliers(named(new QLabel(m_frame), "inliers")),
      m_quiet(named(new QLabel(m_frame), "quiet")),
      m_pDash(new LegendDash(QColor(WaveRingBrush::kPRingColor), m_frame)),
      m_pFront(named(new QLabel(m_frame), "pFront")),
      m_sDash(new LegendDash(QColor(WaveRingBrush::kSRingColor), m_frame)),
      m_sFront(named(new QLabel(m_frame), "sFront")) {
    setFixedWidth(kWidth);
    m_inliers->setWordWrap(true);
    // The long values take the room the row has left, never widen the card.
    for (ElidedLabel* cut : {m_magnitude, m_eventId}) {
        cut->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

    // The title, report and counter wrap beside the pill when a language makes them long.
    auto* titleBlock = new QWidget(m_frame);
    auto* titleFlow = new FlowLayout(4, 2, titleBlock);
    // The four were created under m_frame and move to titleBlock, because a layout places its
    // widgets in the coordinates of the widget it belongs to.
    m_dot->setParent(titleBlock);
    m_title->setParent(titleBlock);
    m_report->setParent(titleBlock);
    m_counter->setParent(titleBlock);
    titleFlow->addWidget(m_dot);
    titleFlow->addWidget(m_title);
    titleFlow->addWidget(m_report);
    titleFlow->addWidget(m_counter);
    auto* header = row(6);
    header->addWidget(titleBlock, 1);
    header->addWidget(m_quality, 0, Qt::AlignTop);

    auto* depthRow = row(0);
    depthRow->addWidget(m_depth);
    // The only stretch in this row, so the magnitude gets whatever the depth, the gap of 8 and the
    // station count leave, and is the part that gets cut when they are long.
    depthRow->addWidget(m_magnitude, 1);
    depthRow->addSpacing(8);
    depthRow->addWidget(m_stations);

    auto* legend = row(4);
    legend->addWidget(m_pDash, 0, Qt::AlignVCenter);
    legend->addWidget(m_pFront);
    legend->addSpacing(12);
    legend->addWidget(m_sDash, 0, Qt::AlignVCenter);
    legend->addWidget(m_sFront);
    legend->addStretch(1);

    auto* content = new QVBoxLayout(m_frame);
    // The 12 on the left and on the right are the 24 that the divider's width leaves out of
    // kWidth, 252 - 24 = 228; change them together.
    content->setContentsMargins(12, 10, 12, 10);
    content->setSpacing(3);
    content->addLayout(header);
    content->addWidget(m_time);
    content->addLayout(depthRow);
    content->addWidget(m_position);
    content->addWidget(m_eventId);
    content->addSpacing(3);
    content->addWidget(m_divider);
    content->addSpacing(3);
    content->addWidget(m_scores);
    content->addWidget(m_diagnostics);
    content->addWidget(m_inliers);
    content->addWidget(m_quiet);
    content->addLayout(legend);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_frame);
}

// Integer division drops the rest toward zero: 28800 gives "+8", 19800 gives "+5", and -1800 gives
// 0 and so "+0". A minus sign comes from QString::number, so only the plus is added here.
QString HypoCardBody::offsetLabel(int offsetSeconds) {
    const int hours = offsetSeconds / 3600;
    return (hours >= 0 ? QStringLiteral("+") : QString()) + QString::number(hours);
}

void HypoCardBody::setEstimate(const HypoEstimate& estimate, qsizetype position, qsizetype count,
                               TextLanguage language, const AppTheme& theme) {
    m_estimateId = estimate.id;
    const HypoCardTexts texts = HypoCardTexts::of(language);
    const QColor muted = theme.colors.onSurfaceVariant;
    const QColor value = theme.colors.onSurface;
    m_frame->setColors(withOpacity(theme.colors.surfaceContainerHigh, 0.94),
                       withOpacity(QColor(kDotColor), 0.55));

    m_title->setText(texts.title);
    styleLabel(*m_title, value, 12, true);
    m_report->setText(HypoCardTexts::reportSuffix(language, estimate.reportNum));
    styleLabel(*m_report, muted, kTextPx);
    m_counter->setVisible(count > 1);
    m_counter->setText(QString::number(position) + QLatin1Char('/') + QString::number(count));
    styleLabel(*m_counter, muted, kTextPx);

    const HypoQuality quality = hypo_quality::of(estimate);
    const QColor pill = pillColor(quality, muted);
    m_quality->setText(texts.quality + hypo_quality::grade(quality));
    styleLabel(*m_quality, pill, kSmallPx, true);
    m_quality->setColors(withOpacity(pill, 0.16), pill, withOpacity(pill, 0.45));

    // The offset is asked of the converted time, so the label fits the zone rule in force at that
    // moment, summer time included. 03:00 UTC reads 12:00 with (+9) in a zone nine hours ahead.
    const QDateTime at = estimate.updatedAt.toLocalTime();
    m_time->setText(at.toString(kDateFormat) + QStringLiteral(" (") +
                    offsetLabel(at.offsetFromUtc()) + QLatin1Char(')'));
    styleLabel(*m_time, muted, kTextPx);

    // Decides both the error on the depth and the note in the inliers row, so the two agree. The
    // error is half the spread, with halves rounded up: a spread of 45 gives 22.5 and shows ±23,
    // while 39.9 stays under the limit and shows no error. A NaN spread compares false and shows
    // none either.
    const bool depthUncertain = estimate.depthSpreadKm >= kUncertainDepthSpreadKm;
    m_depth->setText(texts.depthLabel + noDecimals(estimate.depthKm) +
                     (depthUncertain
                          ? QStringLiteral("±") + noDecimals(std::round(estimate.depthSpreadKm / 2))
                          : QString()) +
                     QStringLiteral(" km"));
    styleLabel(*m_depth, value, kTextPx);
    if (estimate.magnitude && std::isfinite(*estimate.magnitude)) {
        m_magnitude->setText(QStringLiteral(" / M ") +
                             QString::number(*estimate.magnitude, 'f', 1));
        styleLabel(*m_magnitude, value, kTextPx);
    } else {
        m_magnitude->setText(QStringLiteral(" / M ≈ —"));
        styleLabel(*m_magnitude, muted, kTextPx);
    }
    m_stations->setText(HypoCardTexts::stations(language, estimate.pickCount));
    styleLabel(*m_stations, value, kTextPx);

    m_position->setText(QStringLiteral("lat: ") + QString::number(estimate.lat, 'f', 3) +
                        QStringLiteral("  lon: ") + QString::number(estimate.lon, 'f', 3));
    styleLabel(*m_position, value, kTextPx);
    m_eventId->setText(QStringLiteral("eventId: ") + estimate.id);
    styleLabel(*m_eventId, muted, kSmallPx);
    m_divider->setColor(withOpacity(theme.colors.outline, 0.35));

    m_scores->setText(QStringLiteral("loc ") + noDecimals(estimate.score) +
                      QStringLiteral(" · det ") + noDecimals(estimate.detection * 100) +
                      QStringLiteral("% · ±") + noDecimals(estimate.horizErrKm) +
                      QStringLiteral("km"));
    styleLabel(*m_scores, value, kDiagnosticPx);
    m_diagnostics->setText(QStringLiteral("rms ") + QString::number(estimate.rmsS, 'f', 2) +
                           QStringLiteral("s · gap ") + noDecimals(estimate.gapDeg) +
                           QStringLiteral("° · Neff ") + noDecimals(estimate.neff));
    styleLabel(*m_diagnostics, muted, kDiagnosticPx);

    // The total is the pick count, the same number as in the station text: 12 of 15 reads 12/15.
    // The notes follow in a fixed order, each only when it applies, and the texts carry their own
    // separators.
    QString inliers = texts.inliers + QString::number(estimate.inliers) + QLatin1Char('/') +
                      QString::number(estimate.pickCount);
    if (estimate.outliers >= 1) {
        inliers += texts.outliersGap + texts.outliers + QString::number(estimate.outliers);
    }
    if (estimate.oneSided) {
        inliers += texts.oneSided;
    }
    if (depthUncertain) {
        inliers += texts.depthUncertain;
    }
    m_inliers->setText(inliers);
    styleLabel(*m_inliers, muted, kTextPx);
    m_quiet->setText(QStringLiteral("S-like: ") + QString::number(estimate.sLikeCount) +
                     QStringLiteral("   quiet: ") + QString::number(estimate.quietCount) +
                     (estimate.quietUsed ? texts.quiet : QString()));
    styleLabel(*m_quiet, muted, kTextPx);

    m_pFront->setText(QStringLiteral(" P ") + noDecimals(estimate.pWaveKm()) +
                      QStringLiteral("km"));
    styleLabel(*m_pFront, muted, kTextPx);
    m_sFront->setText(QStringLiteral(" S ") + noDecimals(estimate.sWaveKm()) +
                      QStringLiteral("km"));
    styleLabel(*m_sFront, muted, kTextPx);
    // The header may wrap, so the height follows the fixed width.
    resize(kWidth, heightForWidth(kWidth));
}

}  // namespace varnek
