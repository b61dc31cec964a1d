/*
 * Turns live station data into a ranked card and keeps it in step with the application state.
 * Settings changes, station changes and a new available height all lead to refresh(), which has
 * compute() build a Shown value and stops there if it equals the one already on display. Otherwise
 * row widgets are added, removed and refilled to match it. The rows report mouse and keyboard
 * actions by position; the card turns them into one hover index or a move of the map viewport. A
 * language change takes a shorter path that only rewrites the header texts.
 */
#include "ui/shindo/shindo_ranking.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "config/settings.h"
#include "state/settings_provider.h"
#include "state/sources/earthquake_provider.h"
#include "state/view_providers.h"
#include "texts/localized_text.h"
#include "theme/app_font.h"
#include "theme/material_icons.h"
#include "ui/language/language_events.h"
#include "ui/language/view_language.h"
#include "ui/shindo/collapse_button.h"
#include "ui/shindo/map_card_frame.h"
#include "ui/shindo/shindo_ranking_row.h"
#include "ui/text_layout/elided_label.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

constexpr LocalizedText kTitle{u"震度排行", u"Intensity ranking", u"震度ランキング", u"진도 순위"};
// The leading space belongs to the text, because the count is put directly in front of it: 42
// gives "42 stations".
constexpr LocalizedText kStations{u" 站", u" stations", u" 観測点", u" 관측소"};

// The map page keeps this much of its height for the cards above and below.
constexpr double kReservedHeight = 56 + 96;
constexpr double kMinHeight = 120;
constexpr double kMaxHeight = 460;
// Covers what the card needs besides its rows: two paddings of 8, the header of 18 and the gap of
// 5 make 39, so the real card stays within the height that fitFor() returns.
constexpr double kRowsOverhead = 40;
constexpr int kMinRows = 3;

constexpr int kPadding = 8;
constexpr int kHeaderHeight = 18;
constexpr int kHeaderGap = 5;
constexpr int kIconSize = 15;
constexpr int kCloseDiameter = 18;
constexpr double kCloseIconSize = 11;

// Both rank() and the station count use this test, so they agree on who belongs. The minimum
// itself passes; a missing, NaN or infinite intensity does not.
bool hasFiniteIntensity(const Station& station, double minimum) {
    return station.shindo && std::isfinite(*station.shindo) && *station.shindo >= minimum;
}

// Gives the sort a plain number in every case. A NaN would compare false both ways and break the
// ordering that std::sort requires.
double accelerationKey(const Station& station) {
    return station.pga && std::isfinite(*station.pga) ? *station.pga : -1.0;
}

QLabel* headerLabel(const QString& objectName, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

QList<Station> ShindoRanking::rank(const QList<Station>& stations, double minimum) {
    QList<Station> ranked;
    for (const Station& station : stations) {
        if (hasFiniteIntensity(station, minimum)) {
            ranked.append(station);
        }
    }
    // Reading shindo without a check is fine here because the filter above kept only stations that
    // have one. The identifier as last key gives equal readings a fixed order, which std::sort
    // alone does not promise.
    std::sort(ranked.begin(), ranked.end(), [](const Station& a, const Station& b) {
        if (*a.shindo != *b.shindo) {
            return *a.shindo > *b.shindo;
        }
        const double accelA = accelerationKey(a);
        const double accelB = accelerationKey(b);
        if (accelA != accelB) {
            return accelA > accelB;
        }
        return a.id < b.id;
    });
    // The cut must follow the sort, or strong stations late in the input would be lost.
    if (ranked.size() > kMaxEntries) {
        ranked.resize(kMaxEntries);
    }
    return ranked;
}

// An available height of 400 leaves 400 - 152 = 248 for the card, and (248 - 40) / 20 = 10.4 gives
// 10 rows. A height of 200 would leave 48, is raised to 120 and gives 4 rows. Without a finite
// height the card takes 460, where the formula gives 21 and the entry limit brings it down to 15.
ShindoRanking::Fit ShindoRanking::fitFor(std::optional<double> availableHeight) {
    double height = kMaxHeight;
    if (availableHeight && std::isfinite(*availableHeight)) {
        height = std::clamp(*availableHeight - kReservedHeight, kMinHeight, kMaxHeight);
    }
    const int rows = std::clamp(
        static_cast<int>(std::floor((height - kRowsOverhead) / ShindoRankingRow::kHeight)),
        kMinRows, kMaxEntries);
    return {height, rows};
}

// Adds back exactly what fitFor() subtracts: 248 becomes 400, whose fit is 248 high again.
double ShindoRanking::availableHeightFor(double height) {
    return height + kReservedHeight;
}

ShindoRanking::ShindoRanking(ProviderScope& scope, std::function<void()> closeAction,
                             QWidget* parent)
    : QWidget(parent),
      m_scope(scope),
      m_title(new ElidedLabel(this)),
      m_count(headerLabel(QStringLiteral("rankingCount"), this)),
      m_rowsLayout(new QVBoxLayout) {
    setObjectName(QStringLiteral("shindoRanking"));
    m_title->setObjectName(QStringLiteral("rankingTitle"));

    auto* topLabel = headerLabel(QStringLiteral("rankingTop"), this);
    topLabel->setText(QStringLiteral(" TOP ") + QString::number(kMaxEntries));

    auto* header = new QHBoxLayout;
    // The left margin keeps the title clear of the icon, which is no widget but is drawn by
    // paintEvent() at the same padding.
    header->setContentsMargins(kIconSize + 4, 0, 0, 0);
    header->setSpacing(0);
    header->addWidget(m_title);
    header->addWidget(topLabel);
    header->addStretch(1);
    header->addSpacing(8);
    header->addWidget(m_count);
    // Tested before the action is moved into the button. Without an action m_close stays null and
    // the header ends with the count.
    if (closeAction) {
        m_close = new CollapseButton(kCloseDiameter, kCloseIconSize, std::move(closeAction), this);
        m_close->setObjectName(QStringLiteral("rankingClose"));
        header->addSpacing(4);
        header->addWidget(m_close);
    }

    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout->setSpacing(kHeaderGap);
    // A layout cannot be given a fixed height itself, so a plain widget carries the header and
    // holds it at the 18 pixels that refresh() reckons with.
    auto* headerHost = new QWidget(this);
    headerHost->setFixedHeight(kHeaderHeight);
    headerHost->setLayout(header);
    layout->addWidget(headerHost);
    layout->addLayout(m_rowsLayout);

    const ColorScheme& colors = viewTheme(*this)->colors;
    QFont titleFont = withAppFont(QFont());
    titleFont.setPixelSize(13);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    QFont mutedFont = withAppFont(QFont());
    mutedFont.setPixelSize(11);
    topLabel->setFont(mutedFont);
    m_count->setFont(mutedFont);
    QPalette titlePalette = m_title->palette();
    titlePalette.setColor(QPalette::WindowText, colors.onSurface);
    m_title->setPalette(titlePalette);
    QPalette mutedPalette = palette();
    mutedPalette.setColor(QPalette::WindowText, colors.onSurfaceVariant);
    topLabel->setPalette(mutedPalette);
    m_count->setPalette(mutedPalette);

    scope.listen(settingsProvider, this, [this](const auto&) { refresh(); });
    scope.listenSelect(earthquakeProvider, this, stationsOf, [this](const auto&) { refresh(); });
    applyTexts();
    // Has to come after applyTexts(), which writes the count into the label. No computed count is
    // negative, so even an empty first result differs from this one and gets the card sized and
    // its visibility set.
    m_shown.count = -1;  // nothing applied yet: the first refresh always applies
    refresh();
}

// Different heights may allow the same rows: 400 and 405 both give 10, and refresh() then finds
// nothing to change.
void ShindoRanking::setAvailableHeight(std::optional<double> height) {
    if (height == m_availableHeight) {
        return;
    }
    m_availableHeight = height;
    refresh();
}

ShindoRanking::Shown ShindoRanking::compute() const {
    const std::shared_ptr<const Settings> settings = m_scope.watch(settingsProvider);
    if (!settings->showShindoRanking) {
        // The default value has no rows and is not visible, so switching the ranking off also
        // removes the row widgets.
        return {};
    }
    // A negative setting counts as 0, which keeps stations with a negative intensity out of the
    // card.
    const double minimum = std::max(settings->stationMinShindo, 0.0);
    const std::shared_ptr<const EarthquakeSnapshot> snapshot = m_scope.watch(earthquakeProvider);
    const QList<Station>& stations = snapshot->stations;
    Shown shown;
    // Counts all stations that qualify, not just the ranked ones: with 40 of them the header says
    // 40 while at most 15 rows follow.
    shown.count = static_cast<int>(std::count_if(
        stations.begin(), stations.end(),
        [minimum](const Station& station) { return hasFiniteIntensity(station, minimum); }));
    shown.rows = rank(stations, minimum);
    shown.visible = !shown.rows.isEmpty();
    const int rows = fitFor(m_availableHeight).rows;
    if (shown.rows.size() > rows) {
        shown.rows.resize(rows);
    }
    return shown;
}

void ShindoRanking::refresh() {
    Shown shown = compute();
    if (shown == m_shown) {
        return;
    }
    m_shown = std::move(shown);
    m_count->setText(QString::number(m_shown.count) + kStations.in(viewLanguage(*this)).toString());
    const auto wanted = static_cast<std::size_t>(m_shown.rows.size());
    // A row keeps the position it was built with, so rows are added and removed only at the end;
    // that way index and position stay equal. Deleting a row also takes it out of the layout.
    while (m_rows.size() > wanted) {
        delete m_rows.back();
        m_rows.pop_back();
    }
    while (m_rows.size() < wanted) {
        auto* row = new ShindoRankingRow(static_cast<int>(m_rows.size()), this);
        row->setObjectName(QStringLiteral("rankingRow"));
        connect(row, &ShindoRankingRow::entered, this, &ShindoRanking::setHoverIndex);
        connect(row, &ShindoRankingRow::left, this, &ShindoRanking::onRowLeft);
        connect(row, &ShindoRankingRow::activated, this, &ShindoRanking::focusStation);
        m_rowsLayout->addWidget(row);
        m_rows.push_back(row);
    }
    for (std::size_t i = 0; i < wanted; ++i) {
        m_rows[i]->setStation(m_shown.rows[static_cast<qsizetype>(i)]);
        // New rows start without a highlight, so the current hover index is handed to all of them
        // again.
        m_rows[i]->setHovered(static_cast<int>(i) == m_hoverIndex);
    }
    // With 10 rows this is 16 + 18 + 5 + 200 = 239 pixels high.
    setFixedSize(kWidth, 2 * kPadding + kHeaderHeight + kHeaderGap +
                             static_cast<int>(wanted) * ShindoRankingRow::kHeight);
    showCardWhen(*this, m_shown.visible);
}

void ShindoRanking::applyTexts() {
    const TextLanguage language = viewLanguage(*this);
    m_title->setText(kTitle.in(language).toString());
    m_count->setText(QString::number(m_shown.count) + kStations.in(language).toString());
}

void ShindoRanking::setHoverIndex(int index) {
    if (index == m_hoverIndex) {
        return;
    }
    m_hoverIndex = index;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        m_rows[i]->setHovered(static_cast<int>(i) == m_hoverIndex);
    }
}

// Going from row 2 to row 3 with the enter first, the index is already 3 when left(2) arrives, so
// the highlight stays. In the other order it passes through -1.
void ShindoRanking::onRowLeft(int position) {
    // The next row's enter may come before this row's leave.
    if (position == m_hoverIndex) {
        setHoverIndex(-1);
    }
}

void ShindoRanking::focusStation(int position) {
    if (position < 0 || position >= static_cast<int>(m_rows.size())) {
        return;
    }
    // Copied, because station() returns a reference into the row, and the row may be refilled or
    // deleted by a later refresh.
    const Station station = m_rows[static_cast<std::size_t>(position)]->station();
    ViewportNotifier& viewport = m_scope.read(viewportProvider);
    viewport.setCenter(station.lon, station.lat);
    // Only a wide view is changed, to zoom 7; from zoom 6 upwards the user's own zoom is kept.
    if (viewport.state()->zoom < 6) {
        viewport.setZoom(7);
    }
}

void ShindoRanking::paintEvent(QPaintEvent*) {
    const ColorScheme& colors = viewTheme(*this)->colors;
    QPainter painter(this);
    paintMapCardFrame(painter, QRectF(rect()), colors, 0.94, 0.40);
    material_icons::paint(painter, QRectF(kPadding, kPadding, kIconSize, kHeaderHeight),
                          u"leaderboard", kIconSize, colors.onSurfaceVariant);
}

bool ShindoRanking::event(QEvent* event) {
    if (mayChangeViewLanguage(*event)) {
        applyTexts();
    }
    return QWidget::event(event);
}

}  // namespace varnek
