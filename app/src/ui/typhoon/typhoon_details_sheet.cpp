/*
 * Lays out one typhoon as two scrolling lists of text, behind a tab bar. The constructor builds
 * both lists at once from the typhoon and the point index it is given, and nothing here refreshes
 * them later, so another typhoon or point needs a new sheet. The track list covers the points in
 * reverse and reports a tapped one through pointPicked; the forecast list belongs to the one
 * chosen point. Both share the same title and subtitle format for their rows.
 */
#include "ui/typhoon/typhoon_details_sheet.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "hazard/typhoon_style.h"
#include "ui/text_layout/clamped_text.h"
#include "ui/typhoon/typhoon_grade_dot.h"
#include "ui/typhoon/typhoon_point_panel.h"
#include "ui/typhoon/typhoon_sheet_row.h"

namespace varnek {
namespace {

constexpr int kAgencyDotPx = 12;

QString rowTitle(const TyStr& tr, const QDateTime& time, TyphoonGrade grade) {
    return typhoon::formatBeijing(time) + QStringLiteral(" · ") + tr.gradeName(grade);
}

QWidget* smallMuted(const QString& text, QWidget* parent, int lines = 1) {
    return new ClampedText(text, TextRole::bodySmall, ClampedText::Ink::muted, lines, parent);
}

}  // namespace

TyphoonDetailsSheet::TyphoonDetailsSheet(Typhoon typhoon, qsizetype pointIndex, QWidget* parent)
    : QWidget(parent), m_typhoon(std::move(typhoon)), m_pointIndex(pointIndex) {
    setObjectName(QStringLiteral("typhoonDetailsSheet"));
    const TyStr tr = TyStr::of(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 0, 8, 0);
    column->setSpacing(4);
    // The tab bar, the time-zone note under it, then the chosen tab's list.
    auto* tabs = new QTabBar(this);
    tabs->setObjectName(QStringLiteral("typhoonDetailsTabs"));
    tabs->setDocumentMode(true);
    tabs->setExpanding(true);
    tabs->addTab(tr.tabTrack());
    tabs->addTab(tr.tabForecast());
    column->addWidget(tabs);
    auto* note = smallMuted(tr.timeZoneNote(), this);
    note->setContentsMargins(12, 0, 0, 0);
    column->addWidget(note);
    // The tab bar and the stack are tied by index alone, so the pages must be added in the same
    // order as the tabs: track first, forecast second.
    auto* pages = new QStackedWidget(this);
    pages->addWidget(trackTab(tr));
    pages->addWidget(forecastTab(tr));
    // The stretch gives the lists the height that the tab bar and the note leave over.
    column->addWidget(pages, 1);
    connect(tabs, &QTabBar::currentChanged, pages, &QStackedWidget::setCurrentIndex);
}

// Reverses the order: with 5 points, row 0 is point 4 and row 4 is point 0. The same formula also
// turns a point back into its row.
qsizetype TyphoonDetailsSheet::pointOfRow(qsizetype row, qsizetype pointCount) {
    return pointCount - 1 - row;
}

// With 5 points, 7 becomes 4 and -1 becomes 0. The inner max keeps the upper bound from falling
// below the lower one, which std::clamp does not allow; an empty track therefore yields 0, which
// is no valid index there.
qsizetype TyphoonDetailsSheet::clampedIndex(qsizetype index, qsizetype pointCount) {
    return std::clamp<qsizetype>(index, 0, std::max<qsizetype>(0, pointCount - 1));
}

QString TyphoonDetailsSheet::pointSubtitle(const TyStr& tr, std::optional<int> power,
                                           std::optional<double> speed,
                                           std::optional<double> pressure, const LatLng& position) {
    // A missing pressure drops its part together with the separator, while the wind and the
    // position are always written. The pressure is rounded to whole units, so 964.6 reads 965 hPa.
    QString text = tr.windText(power, speed);
    if (pressure) {
        text += QStringLiteral(" · ") + QString::number(std::lround(*pressure)) +
                QStringLiteral(" hPa");
    }
    return text + QStringLiteral(" · ") + TyphoonPointPanel::positionText(position);
}

QWidget* TyphoonDetailsSheet::trackTab(const TyStr& tr) {
    // Made without a parent, since the stacked widget takes ownership when the constructor adds
    // the page.
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("typhoonDetailsTrack"));
    QVBoxLayout* column = sheetScrollingColumn(tab);
    const qsizetype count = m_typhoon.points.size();
    for (qsizetype row = 0; row < count; ++row) {
        const qsizetype index = pointOfRow(row, count);
        const TyphoonPoint& point = m_typhoon.points[index];
        auto* shown = new TyphoonSheetRow(
            new TyphoonGradeDot(typhoon_style::typhoonGradeColor(point.grade), kGradeDotPx),
            rowTitle(tr, point.time, point.grade),
            pointSubtitle(tr, point.power, point.speed, point.pressure, point.position), false);
        // Compares with the index as it was passed in, not the clamped one, so an index outside
        // the track marks no row.
        shown->setSelected(index == m_pointIndex);
        // The handler captures the index in the track, not the row number, so receivers need not
        // know that the list is reversed. A click changes nothing in m_pointIndex.
        connect(shown, &QAbstractButton::clicked, this,
                [this, index] { Q_EMIT pointPicked(static_cast<int>(index)); });
        column->addWidget(shown);
    }
    column->addStretch(1);
    return tab;
}

QWidget* TyphoonDetailsSheet::forecastTab(const TyStr& tr) {
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("typhoonDetailsForecast"));
    // Clamping lets an outside index fall back to the first or last point. The track must still
    // hold at least one point, because the lookup happens before any check for emptiness.
    const TyphoonPoint& point =
        m_typhoon.points[clampedIndex(m_pointIndex, m_typhoon.points.size())];
    // Without forecasts the tab gets a plain centred layout and returns early; a widget can hold
    // one layout, so this must come before the scrolling column is set up.
    if (point.forecasts.isEmpty()) {
        auto* centre = new QVBoxLayout(tab);
        centre->addStretch(1);
        auto* none = new ClampedText(tr.forecastNone(), TextRole::bodyMedium,
                                     ClampedText::Ink::muted, 2, tab);
        centre->addWidget(none, 0, Qt::AlignHCenter);
        centre->addStretch(1);
        return tab;
    }
    QVBoxLayout* column = sheetScrollingColumn(tab);
    // The widget inside the scroll area, not the tab itself, is the parent for all that scrolls.
    QWidget* content = column->parentWidget();
    auto* lead =
        smallMuted(tr.fPosition() + QStringLiteral(": ") + typhoon::formatBeijing(point.time) +
                       QStringLiteral("  ·  ") + tr.forecastNote(),
                   content, 3);
    lead->setContentsMargins(12, 4, 12, 4);
    column->addWidget(lead);
    for (const TyphoonForecast& forecast : point.forecasts) {
        auto* header = new QWidget(content);
        auto* line = new QHBoxLayout(header);
        line->setContentsMargins(12, 10, 12, 2);
        line->setSpacing(8);
        line->addWidget(new TyphoonGradeDot(typhoon_style::typhoonAgencyColor(forecast.agency),
                                            kAgencyDotPx, header));
        auto* agency = new ClampedText(tr.agencyName(forecast.agency), TextRole::titleSmall,
                                       ClampedText::Ink::normal, 1, header);
        agency->setBold(true);
        line->addWidget(agency);
        // The issue time is optional, and without it the header shows just the dot and the agency.
        if (forecast.issuedAt) {
            line->addWidget(
                smallMuted(tr.issued(typhoon::formatBeijing(*forecast.issuedAt)), header));
        }
        line->addStretch(1);
        column->addWidget(header);
        for (const TyphoonForecastPoint& ahead : forecast.points) {
            auto* row = new TyphoonSheetRow(
                new TyphoonGradeDot(typhoon_style::typhoonGradeColor(ahead.grade), kGradeDotPx),
                rowTitle(tr, ahead.time, ahead.grade),
                pointSubtitle(tr, ahead.power, ahead.speed, ahead.pressure, ahead.position), false,
                content);
            // No click is connected to these rows, so they stay out of the keyboard focus order.
            row->setFocusPolicy(Qt::NoFocus);
            column->addWidget(row);
        }
    }
    column->addStretch(1);
    return tab;
}

}  // namespace varnek
