/*
 * Builds a scrolling page of statistics, peaks, model facts and version history from inputs handed
 * over once. The constructor takes the grid at hand, if there is one, builds the page through
 * rebuild, and starts a load when it still has no area table; awaitMmiGrid then stores the table
 * and calls rebuild again. rebuild makes a fresh m_content and passes its column to the add
 * methods, which create their widgets under m_content, so it must be set before they run. The
 * shakemap_details functions turn numbers into bar shares and texts, and addStatistics keeps its
 * results in m_rows.
 */
#include "ui/shakemap/shakemap_details_sheet.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "async/unawaited_task.h"
#include "hazard/shakemap_palette.h"
#include "io/enum_names.h"
#include "texts/formatting.h"
#include "texts/sm_str.h"
#include "theme/app_font.h"
#include "theme/app_theme.h"
#include "ui/detail/detail_text.h"
#include "ui/detail/thin_progress_bar.h"
#include "ui/shakemap/shakemap_alert_chip.h"
#include "ui/shakemap/shakemap_class_badge.h"
#include "ui/shakemap/shakemap_legend.h"
#include "ui/shakemap/shakemap_map_layers.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

using shakemap_details::AreaTable;

namespace {

const QString kDetailsTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
constexpr double kDetailsMinBar = 0.02;
constexpr int kDetailsKeyColumn = 120;
constexpr int kDetailsBadgeWidth = 40;
constexpr int kDetailsFeelColumn = 84;
constexpr int kDetailsBarHeight = 22;

QLocale usEnglishLocale() {
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

// A full-width track with a fill over its share and a label over its left end.
class DetailsBar : public QWidget {
public:
    // The fraction is not clamped here; addStatistics passes it through barFraction first, which
    // keeps it within 0.02 to 1.
    DetailsBar(double fraction, QColor colour, QString label, QWidget* parent)
        : QWidget(parent),
          m_fraction(fraction),
          m_colour(std::move(colour)),
          m_label(std::move(label)) {
        setFixedHeight(kDetailsBarHeight);
        setMinimumWidth(40);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ColorScheme& colors = viewTheme(*this)->colors;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.surfaceContainerHighest);
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
        painter.setBrush(m_colour);
        painter.drawRoundedRect(QRectF(0, 0, width() * m_fraction, height()), 6, 6);
        QFont font = withAppFont(QFont());
        font.setPixelSize(11);
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        // Over a light fill (the weak classes) the label is dark, over the track the theme's.
        const QRect label = rect().adjusted(6, 0, -4, 0);
        // True when the fill reaches the end of the text: on a 200 pixel track at 0.5 the fill
        // ends at 100, and a 90 pixel label starting at 6 ends at 96. A label that sticks out
        // keeps the theme's colour, since part of it lies on the track.
        const bool onFill =
            width() * m_fraction >= label.left() + QFontMetrics(font).horizontalAdvance(m_label);
        painter.setPen(onFill && m_colour.lightnessF() > 0.6f ? QColor(0x1B, 0x1B, 0x1B)
                                                              : colors.onSurface);
        painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, m_label);
    }

private:
    double m_fraction;
    QColor m_colour;
    QString m_label;
};

QLabel* detailsSectionTitle(const QString& text, QWidget* parent) {
    QLabel* title = detailText(text, viewTheme(*parent)->colors.primary, 15, parent, true);
    title->setContentsMargins(0, 10, 0, 2);
    return title;
}

QLabel* detailsMuted(const QString& text, QWidget* parent, bool wrap = true) {
    return detailText(text, viewTheme(*parent)->colors.onSurfaceVariant, 11.5, parent, false, wrap);
}

}  // namespace

double shakemap_details::population(const ShakemapPager& pager, int mmiClass) {
    // A list shorter than ten classes leaves the missing ones without exposure.
    return pager.population.value(mmiClass - 1, 0.0);
}

// A missing input counts as zero for all classes, so the result is empty when both are missing or
// hold nothing. With area in classes 3 and 4 and people in class 5, it is 5, 4, 3.
QList<int> shakemap_details::shownClasses(const std::optional<AreaTable>& area,
                                          const std::optional<ShakemapPager>& pager) {
    QList<int> classes;
    for (int c = 10; c >= 1; --c) {
        const bool hasArea = area && (*area)[size_t(c - 1)] > 0;
        const bool hasPeople = pager && population(*pager, c) > 0;
        if (hasArea || hasPeople) {
            classes.append(c);
        }
    }
    return classes;
}

// The scale is tested before the division, so a scale of zero gives the minimum instead of a NaN.
// On a scale of 10,000, a value of 2,500 gives 0.25, while 50 would give 0.005 and is raised to
// 0.02.
double shakemap_details::barFraction(double value, double scale) {
    return std::clamp(scale > 0 ? value / scale : 0.0, kDetailsMinBar, 1.0);
}

QString shakemap_details::areaText(double km2) {
    return usEnglishLocale().toString(std::round(km2), 'f', 0) + QStringLiteral(" km²");
}

// Goes from the largest step down and scales by the first one the number reaches; below 1,000 the
// plain number is returned. 34,600 passes over B and M, becomes 34.6 thousands and, being 10 or
// more, is rounded to 35K. 1,234 keeps one decimal and reads 1.2K.
QString shakemap_details::populationText(double people) {
    static constexpr std::array<std::pair<double, char16_t>, 3> kSteps{
        {{1e9, u'B'}, {1e6, u'M'}, {1e3, u'K'}}};
    // Rounding to whole people comes before the step is chosen, so 999.6 becomes 1,000 and reads
    // 1K, not 1000.
    const double rounded = std::round(people);
    for (qsizetype i = 0; i < qsizetype(kSteps.size()); ++i) {
        const auto [step, suffix] = kSteps[size_t(i)];
        if (rounded < step) {
            continue;
        }
        const double scaled = rounded / step;
        const int decimals = scaled < 10 ? 1 : 0;
        const double shown = std::round(scaled * std::pow(10, decimals)) / std::pow(10, decimals);
        // Rounding can carry the number into the next larger step, which is the entry before this
        // one. At i = 0 there is no larger step, so a trillion stays 1000B and the index cannot
        // drop below zero.
        if (shown >= 1000 && i > 0) {
            // 999,999 reads as 1M, not 1000K.
            return QStringLiteral("1") + kSteps[size_t(i - 1)].second;
        }
        QString text = QString::number(shown, 'f', decimals);
        // 4,000,000 would read 4.0M and 9,960 would read 10.0K; the cut makes them 4M and 10K.
        if (text.endsWith(QStringLiteral(".0"))) {
            text.chop(2);
        }
        return text + QChar(suffix);
    }
    return QString::number(rounded, 'f', 0);
}

QString shakemap_details::peakText(ShakemapMetric metric, double value) {
    if (metric == ShakemapMetric::mmi) {
        return formatting::fixedDecimals(value, 1);
    }
    return shakemap_map_page::fmt(value) + u' ' + shakemap_legend::unit(metric);
}

QString shakemap_details::versionLabel(const ShakemapVersionEntry& entry) {
    return u'v' + (entry.version ? QString::number(*entry.version) : QStringLiteral("?"));
}

ShakemapDetailsSheet::ShakemapDetailsSheet(ShakemapDetailsInputs inputs, Clock& clock,
                                           QWidget* parent)
    : QWidget(parent), m_inputs(std::move(inputs)), m_clock(clock) {
    setObjectName(QStringLiteral("shakemapDetailsSheet"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("detailsScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    // Calling an empty std::function throws, so both callbacks are tested before use. A grid
    // available now puts the area table into the first build and makes the load below unnecessary.
    if (m_inputs.mmiGrid) {
        if (const std::optional<ShakemapGrid> grid = m_inputs.mmiGrid()) {
            m_area = grid->areaKmByMmiClass();
        }
    }
    rebuild();
    if (!m_area && m_inputs.loadMmiGrid) {
        startUnawaited(QStringLiteral("shakemap details grid"), awaitMmiGrid());
    }
}

QCoro::Task<void> ShakemapDetailsSheet::awaitMmiGrid() {
    // The sheet can be destroyed while the load is suspended. The pointer goes null when that
    // happens, so it has to be made before the co_await and tested before a member is used after
    // it.
    const QPointer<ShakemapDetailsSheet> self(this);
    const std::optional<ShakemapGrid> grid = co_await m_inputs.loadMmiGrid();
    if (!self || !grid) {
        co_return;
    }
    m_area = grid->areaKmByMmiClass();
    rebuild();
}

void ShakemapDetailsSheet::rebuild() {
    const SmStr texts = SmStr::of(this);
    auto* scroll = findChild<QScrollArea*>(QStringLiteral("detailsScroll"));
    // The add methods parent their widgets to this pointer, so it already names the new content
    // while the old one is still in the scroll area.
    m_content = new QWidget(scroll);
    m_content->setObjectName(QStringLiteral("detailsContent"));
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(20, 4, 20, 20);
    column->setSpacing(8);
    const ColorScheme& colors = viewTheme(*this)->colors;
    column->addWidget(detailText(texts.dDetails(), colors.onSurface, 18, m_content, true));
    const QDateTime time = m_inputs.event.time;
    QLabel* origin = detailsMuted(texts.tOriginTime() + QStringLiteral(": ") +
                                      time.toLocalTime().toString(kDetailsTimeFormat) +
                                      QStringLiteral("  (UTC ") +
                                      time.toUTC().toString(kDetailsTimeFormat) + u')',
                                  m_content);
    origin->setObjectName(QStringLiteral("origin"));
    column->addWidget(origin);
    // The chip row is made when at least one alert is present, so an event without alerts gets no
    // empty band of margins. The reference binds to the optional in m_inputs and copies nothing.
    if (const std::optional<ShakemapPager>& pager = m_inputs.pager;
        pager && (pager->fatalityAlert || pager->economicAlert)) {
        auto* chips = new QWidget(m_content);
        auto* flow = new FlowLayout(8, 6, chips);
        flow->setContentsMargins(0, 4, 0, 4);
        if (pager->fatalityAlert) {
            flow->addWidget(new ShakemapAlertChip(texts.tPagerFatal(), *pager->fatalityAlert,
                                                  texts.alertName(*pager->fatalityAlert), chips));
        }
        if (pager->economicAlert) {
            flow->addWidget(new ShakemapAlertChip(texts.tPagerEcon(), *pager->economicAlert,
                                                  texts.alertName(*pager->economicAlert), chips));
        }
        column->addWidget(chips);
    }
    // The order of these calls is the order of the sections. Peaks and history add nothing, not
    // even a title, when their data is empty.
    addStatistics(*column, texts);
    addPeaks(*column, texts);
    addModel(*column, texts);
    addHistory(*column, texts);
    column->addSpacing(8);
    column->addWidget(detailsMuted(texts.tAttribution(), m_content));
    column->addStretch(1);
    // The old content goes with the widget that replaces it.
    scroll->setWidget(m_content);
}

void ShakemapDetailsSheet::addStatistics(QVBoxLayout& column, const SmStr& texts) {
    const ColorScheme& colors = viewTheme(*this)->colors;
    column.addWidget(detailsSectionTitle(texts.tTitle(), m_content));
    const QList<int> classes = shakemap_details::shownClasses(m_area, m_inputs.pager);
    // Cleared before the early return, so rows() keeps no entries of an earlier build when no
    // table is made.
    m_rows.clear();
    // With no class to show, a progress bar stands in for the table and its notes. Exposure
    // figures alone are enough for a table; its area bars then come with the rebuild after the
    // grid has loaded.
    if (classes.isEmpty()) {
        auto* waiting = new ThinProgressBar(m_clock, m_content);
        waiting->setObjectName(QStringLiteral("statisticsLoading"));
        waiting->setFixedHeight(ThinProgressBar::kHeight);
        column.addWidget(waiting);
        return;
    }
    // Area and people have separate scales, each the largest class's value, so the top bar of a
    // column fills its track and bars compare within a column, not across. With 4,800 km² as the
    // largest area, a class with 1,200 gets 0.25.
    const double areaScale = m_area ? *std::max_element(m_area->begin(), m_area->end()) : 0.0;
    double peopleScale = 0;
    if (m_inputs.pager) {
        for (int c = 1; c <= 10; ++c) {
            peopleScale = std::max(peopleScale, shakemap_details::population(*m_inputs.pager, c));
        }
    }
    auto* table = new QGridLayout;
    table->setHorizontalSpacing(8);
    table->setVerticalSpacing(6);
    table->setColumnStretch(2, 1);
    table->setColumnStretch(3, 1);
    table->addWidget(detailsMuted(texts.tArea(), m_content, false), 0, 2);
    table->addWidget(detailsMuted(texts.tPop(), m_content, false), 0, 3);
    int line = 1;
    for (const int c : classes) {
        // The four optionals start empty and stay so where the value is zero, which also gets no
        // bar. A row can thus have an area without a population, or the reverse.
        Row row{c, {}, {}, {}, {}};
        table->addWidget(
            new ShakemapClassBadge(
                c, {QSize(kDetailsBadgeWidth, kDetailsBarHeight + 4), 6, 13, true}, m_content),
            line, 0);
        QLabel* feel = detailsMuted(texts.mmiFeel(c), m_content);
        feel->setFixedWidth(kDetailsFeelColumn);
        table->addWidget(feel, line, 1);
        if (const double km2 = m_area ? (*m_area)[size_t(c - 1)] : 0.0; km2 > 0) {
            row.area = shakemap_details::areaText(km2);
            row.areaFraction = shakemap_details::barFraction(km2, areaScale);
            table->addWidget(
                new DetailsBar(*row.areaFraction, withOpacity(shakemap_palette::mmiFill(c), 0.85),
                               *row.area, m_content),
                line, 2);
        }
        if (const double people =
                m_inputs.pager ? shakemap_details::population(*m_inputs.pager, c) : 0.0;
            people > 0) {
            row.population = shakemap_details::populationText(people);
            row.populationFraction = shakemap_details::barFraction(people, peopleScale);
            table->addWidget(
                new DetailsBar(*row.populationFraction, withOpacity(colors.primary, 0.35),
                               *row.population, m_content),
                line, 3);
        }
        m_rows.append(row);
        ++line;
    }
    column.addLayout(table);
    column.addWidget(detailsMuted(texts.tAreaNote(), m_content));
    column.addWidget(detailsMuted(m_inputs.pager ? texts.tPopNote() : texts.tNoPager(), m_content));
}

void ShakemapDetailsSheet::addPeaks(QVBoxLayout& column, const SmStr& texts) {
    const QMap<ShakemapMetric, double>& peaks = m_inputs.info.peaks;
    if (peaks.isEmpty()) {
        return;
    }
    const ColorScheme& colors = viewTheme(*this)->colors;
    column.addWidget(detailsSectionTitle(texts.tPeaks(), m_content));
    auto* tiles = new QWidget(m_content);
    tiles->setObjectName(QStringLiteral("peaks"));
    auto* flow = new FlowLayout(8, 8, tiles);
    flow->setContentsMargins(0, 0, 0, 0);
    // Going through the enum's values instead of the map lets enumValues set the order of the
    // tiles. A metric without a peak gets no tile.
    for (const ShakemapMetric metric : enumValues<ShakemapMetric>()) {
        const auto peak = peaks.constFind(metric);
        if (peak == peaks.constEnd()) {
            continue;
        }
        auto* tile = new QFrame(tiles);
        tile->setStyleSheet(QStringLiteral("QFrame{background:%1;border-radius:10px;}")
                                .arg(colors.surfaceContainerHigh.name()));
        auto* lines = new QVBoxLayout(tile);
        lines->setContentsMargins(12, 8, 12, 8);
        lines->setSpacing(2);
        lines->addWidget(detailsMuted(label(metric).toString(), tile, false));
        QLabel* value =
            detailText(shakemap_details::peakText(metric, *peak), colors.onSurface, 15, tile, true);
        value->setObjectName(QStringLiteral("peak:") + enumName(metric).toString());
        lines->addWidget(value);
        flow->addWidget(tile);
    }
    column.addWidget(tiles);
}

void ShakemapDetailsSheet::addModel(QVBoxLayout& column, const SmStr& texts) {
    const ColorScheme& colors = viewTheme(*this)->colors;
    const ShakemapInfo& info = m_inputs.info;
    const ShakemapProduct* product = m_inputs.product ? &*m_inputs.product : nullptr;
    column.addWidget(detailsSectionTitle(texts.tModel(), m_content));
    auto* rows = new QGridLayout;
    rows->setHorizontalSpacing(10);
    rows->setVerticalSpacing(4);
    rows->setColumnStretch(1, 1);
    // An absent value adds no row. The row number is taken from rowCount at the time of adding, so
    // skipped values leave no gap and the order of the calls below is the order shown.
    const auto add = [&](const QString& key, const std::optional<QString>& value) {
        if (!value) {
            return;
        }
        const int row = rows->rowCount();
        QLabel* keyText = detailsMuted(key, m_content, false);
        keyText->setFixedWidth(kDetailsKeyColumn);
        rows->addWidget(keyText, row, 0, Qt::AlignTop);
        rows->addWidget(detailText(*value, colors.onSurface, 13, m_content, false, true), row, 1);
    };
    add(QStringLiteral("GMPE"), info.gmpe);
    // The value in info wins, the product's is the fallback, and when neither has one the row
    // drops out.
    add(QStringLiteral("GMICE"), info.gmice ? info.gmice
                                 : product  ? product->gmice()
                                            : std::nullopt);
    add(QStringLiteral("IPE"), info.ipe);
    add(texts.tTectonic(), info.tectonicRegion);
    add(texts.tMechanism(), info.focalMechanism);
    // One of the two counts is enough for the line, and the other then reads 0: 12 stations
    // without an observation count give stationsLine(12, 0). With both missing the row is left
    // out, so unknown counts are not shown as zeros.
    if (info.seismicStations || info.intensityObservations) {
        add(texts.tStations(), texts.stationsLine(info.seismicStations.value_or(0),
                                                  info.intensityObservations.value_or(0)));
    }
    if (product != nullptr) {
        add(QStringLiteral("ShakeMap"), product->codeVersion());
        if (const std::optional<QDateTime> processed = product->processTime()) {
            add(texts.tProcessed(), processed->toLocalTime().toString(kDetailsTimeFormat));
        }
    }
    column.addLayout(rows);
}

void ShakemapDetailsSheet::addHistory(QVBoxLayout& column, const SmStr& texts) {
    const QList<ShakemapVersionEntry>& versions = m_inputs.info.versions;
    if (versions.isEmpty()) {
        return;
    }
    const ColorScheme& colors = viewTheme(*this)->colors;
    column.addWidget(detailsSectionTitle(texts.tHistory(), m_content));
    // The newest entry is the last in the list, so reverse iterators put it on top: versions 1, 2,
    // 3 appear as v3, v2, v1.
    for (auto entry = versions.crbegin(); entry != versions.crend(); ++entry) {
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        QLabel* pill = detailText(shakemap_details::versionLabel(*entry),
                                  colors.onSecondaryContainer, 11, m_content, true);
        pill->setObjectName(QStringLiteral("version"));
        pill->setStyleSheet(QStringLiteral("background:%1;border-radius:8px;padding:1px 8px;")
                                .arg(colors.secondaryContainer.name()));
        line->addWidget(pill, 0, Qt::AlignTop);
        // The stretch of 1 gives the comment the spare width, so it wraps between the pill and the
        // time, which stays at the right edge.
        line->addWidget(detailText(entry->comment, colors.onSurface, 12.5, m_content, false, true),
                        1);
        if (entry->time) {
            line->addWidget(
                detailsMuted(entry->time->toLocalTime().toString(QStringLiteral("MM-dd HH:mm")),
                             m_content, false),
                0, Qt::AlignTop);
        }
        column.addLayout(line);
    }
}

}  // namespace varnek
