/*
 * Builds the page for one moment-tensor solution: a header band that stays in place and, under it,
 * a scrolling column of the ball, three section cards and a footer. The constructor stores the
 * solution first, then calls one builder method per part, each of which reads that stored copy and
 * returns a widget ready to be placed. Texts are looked up in the view's language while the page
 * is built. After that only the two header buttons act: one calls the back callback, the other
 * opens the official image.
 */
#include "ui/moment_tensor/moment_tensor_detail.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "geo_names/epicenter_regions.h"
#include "theme/app_theme.h"
#include "ui/detail/detail_text.h"
#include "ui/language/view_language.h"
#include "ui/moment_tensor/ball_backing.h"
#include "ui/moment_tensor/decomposition_bar.h"
#include "ui/moment_tensor/mini_chip.h"
#include "ui/moment_tensor/moment_tensor_formats.h"
#include "ui/moment_tensor/moment_tensor_texts.h"
#include "ui/moment_tensor/official_image_dialog.h"
#include "ui/widgets/glyph_view.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

constexpr int kDetailBallSize = 190;
constexpr int kInfoLabelWidth = 96;
constexpr int kPlaneNameWidth = 62;
constexpr int kDetailSmallText = 12;
constexpr int kDetailBodyText = 13;

// The band across the top, on a diagonal gradient of the inverse surface colour.
class DetailHeaderBand : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        const ColorScheme& colors = viewTheme(*this)->colors;
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, colors.inverseSurface);
        // darker(125) divides the brightness by 1.25, so the bottom right corner ends at 80
        // percent of the top left one.
        gradient.setColorAt(1, colors.inverseSurface.darker(125));
        QPainter(this).fillRect(rect(), gradient);
    }
};

// A rounded, outlined card: the icon and bold title on top, the rows under it.
class DetailSectionCard : public QWidget {
public:
    DetailSectionCard(const QString& title, const QString& icon, QWidget* parent)
        : QWidget(parent) {
        // The name carries the title as displayed, so looking a section up by name depends on the
        // language the page was built in.
        setObjectName(QStringLiteral("section:") + title);
        // The heading's colours are read once here, while paintEvent reads the card's fill and
        // outline again at each paint.
        const ColorScheme& colors = viewTheme(*this)->colors;
        m_rows = new QVBoxLayout(this);
        m_rows->setContentsMargins(14, 12, 14, 12);
        m_rows->setSpacing(8);
        auto* heading = new QHBoxLayout;
        heading->setSpacing(8);
        heading->addWidget(new GlyphView(icon, colors.primary, 18, this));
        heading->addWidget(detailText(title, colors.onSurface, 14, this, true), 1);
        m_rows->addLayout(heading);
    }

    // Rows appear in the order of the calls, below the heading that the constructor put in first.
    void addRow(QWidget* row) { m_rows->addWidget(row); }

    void addDivider() {
        auto* line = new QFrame(this);
        line->setFixedHeight(1);
        // The line is a one-pixel widget filled with its own background. Without this flag the
        // Window colour set below would not be painted.
        line->setAutoFillBackground(true);
        QPalette palette = line->palette();
        palette.setColor(QPalette::Window, viewTheme(*this)->colors.outlineVariant);
        line->setPalette(palette);
        m_rows->addWidget(line);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ColorScheme& colors = viewTheme(*this)->colors;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(colors.outlineVariant, 1));
        painter.setBrush(colors.surfaceContainerLow);
        // The one-pixel pen is centred on the path, so the rectangle is moved in by half a pixel
        // to keep the whole outline inside the widget. At a width of 300 the path runs from 0.5 to
        // 299.5 and the stroke covers 0 to 1 and 299 to 300.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    }

private:
    QVBoxLayout* m_rows;
};

// A label in a fixed column and its value right-aligned in bold; a long value wraps.
QWidget* detailInfoRow(const QString& label, const QString& value, QWidget* parent) {
    // The theme is read from the parent, which therefore must not be null. The new row belongs to
    // that parent, but the caller still has to add it to a layout.
    const ColorScheme& colors = viewTheme(*parent)->colors;
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("info:") + label);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    QLabel* name = detailText(label, colors.onSurfaceVariant, kDetailSmallText, row, false, true);
    // The fixed width lines the values up from row to row: each value column starts at 96 + 10 =
    // 106 pixels.
    name->setFixedWidth(kInfoLabelWidth);
    line->addWidget(name, 0, Qt::AlignTop);
    QLabel* shown = detailText(value, colors.onSurface, kDetailBodyText, row, true, true);
    shown->setObjectName(QStringLiteral("value"));
    shown->setAlignment(Qt::AlignRight | Qt::AlignTop);
    line->addWidget(shown, 1, Qt::AlignTop);
    return row;
}

// A nodal plane's strike, dip and rake on a tinted rounded row.
class DetailPlaneRow : public QWidget {
public:
    DetailPlaneRow(const QString& name, const QString& values, QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("plane:") + name);
        const ColorScheme& colors = viewTheme(*this)->colors;
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(10, 7, 10, 7);
        QLabel* label = detailText(name, colors.primary, kDetailSmallText, this, true, true);
        // Both plane rows share this width, so their values get the same space whatever the length
        // of the name.
        label->setFixedWidth(kPlaneNameWidth);
        line->addWidget(label);
        QLabel* shown = detailText(values, colors.onSurface, kDetailBodyText, this, true, true);
        shown->setObjectName(QStringLiteral("value"));
        shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line->addWidget(shown, 1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The low opacity lets the card's own fill show through, which leaves a faint tint of the
        // primary colour.
        painter.setBrush(withOpacity(viewTheme(*this)->colors.primary, 0.08));
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
    }
};

// A dot in the segment's colour, then the label and the value in small bold type.
QWidget* decompositionLegendEntry(const QString& label, const QString& value, const QColor& color,
                                  QWidget* parent) {
    auto* entry = new QWidget(parent);
    entry->setObjectName(QStringLiteral("legend:") + label);
    auto* line = new QHBoxLayout(entry);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(5);
    auto* dot = new QLabel(entry);
    dot->setFixedSize(8, 8);
    // A radius of 4 on an 8 by 8 label makes a full circle. name() gives the colour as #RRGGBB, so
    // an alpha value would be dropped here.
    dot->setStyleSheet(QStringLiteral("background:%1;border-radius:4px;").arg(color.name()));
    line->addWidget(dot);
    QLabel* text =
        detailText(label + u' ' + value, viewTheme(*parent)->colors.onSurface, 11, entry, true);
    text->setObjectName(QStringLiteral("value"));
    line->addWidget(text);
    return entry;
}

QString planeValuesText(TextLanguage language, std::optional<double> strike,
                        std::optional<double> dip, std::optional<double> rake) {
    // The template takes strike, dip and rake in that order as its first, second and third places,
    // so a translation can move the places but must keep their numbers. A missing angle goes to
    // deg as an empty optional, which leaves its wording to that function.
    return moment_tensor_texts::kPlaneValues.in(language).toString().arg(
        moment_tensor_formats::deg(strike), moment_tensor_formats::deg(dip),
        moment_tensor_formats::deg(rake));
}

}  // namespace

MomentTensorDetail::MomentTensorDetail(MomentTensorSolution solution, MomentTensorService& service,
                                       EpicenterRegions& regions, Clock& clock,
                                       std::function<void()> onBack, QWidget* parent)
    : QWidget(parent),
      m_solution(std::move(solution)),
      m_service(service),
      m_clock(clock),
      m_onBack(std::move(onBack)) {
    // From here on the code reads m_solution, because the solution parameter has been moved from.
    // The regions parameter serves only to build the header and is not kept; the service and the
    // clock are kept for the image dialog.
    setObjectName(QStringLiteral("momentTensorDetail"));
    const TextLanguage language = viewLanguage(*this);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    // The header goes into the outer layout and not into the scroll area, so the back button stays
    // in reach however far the body is scrolled.
    page->addWidget(headerBand(regions));

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("detailScroll"));
    // The body follows the width of the viewport, so long texts wrap and the cards shrink with the
    // window. This goes with the horizontal scroll bar being switched off below: a body of its own
    // fixed width could be cut off with no way to reach the rest.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(14, 14, 14, 18);
    column->setSpacing(12);
    column->addWidget(ballCard());
    column->addWidget(sourceSection());
    column->addWidget(mechanismSection());
    column->addWidget(decompositionSection());
    QString footer = moment_tensor_texts::kFooter.in(language).toString().arg(m_solution.mtId);
    // The event identifier is optional; without it the footer ends after the tensor's own
    // identifier, with no trailing dot.
    if (m_solution.eventUnid) {
        footer += QStringLiteral(" · ") + *m_solution.eventUnid;
    }
    QLabel* footerText =
        detailText(footer, viewTheme(*this)->colors.onSurfaceVariant, 11, body, false, true);
    footerText->setObjectName(QStringLiteral("footer"));
    footerText->setAlignment(Qt::AlignCenter);
    column->addWidget(footerText);
    // The stretch takes the height left over in a tall window, so the cards stay together at the
    // top.
    column->addStretch(1);
    // The scroll area takes ownership of the body. It is handed over once its layout exists, as
    // QScrollArea requires for the content to show.
    scroll->setWidget(body);
    page->addWidget(scroll, 1);
}

QWidget* MomentTensorDetail::headerBand(EpicenterRegions& regions) {
    const TextLanguage language = viewLanguage(*this);
    const QColor ink = viewTheme(*this)->colors.onInverseSurface;
    auto* band = new DetailHeaderBand(this);
    band->setObjectName(QStringLiteral("headerBand"));
    auto* line = new QHBoxLayout(band);
    line->setContentsMargins(6, 10, 10, 12);
    line->setSpacing(6);
    auto* back = new IconButton(QStringLiteral("arrow_back"),
                                moment_tensor_texts::kBackToList.in(language).toString(), band);
    back->setObjectName(QStringLiteral("back"));
    back->setInk(ink);
    // The callback may be empty, and calling an empty std::function throws, hence the test.
    // Passing this as the context ends the connection when the page is destroyed.
    connect(back, &QAbstractButton::clicked, this, [this] {
        if (m_onBack) {
            m_onBack();
        }
    });
    line->addWidget(back, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    // The moment magnitude has priority and the catalogue magnitude stands in when it is missing:
    // with 6.8 and 7.0 the title uses 6.8, and with only 7.0 it uses 7.0. If both are missing, f1
    // receives an empty value.
    QLabel* title = detailText(
        u'M' + moment_tensor_formats::f1(m_solution.mw ? m_solution.mw : m_solution.eventMagnitude),
        ink, 26, band, true);
    title->setObjectName(QStringLiteral("title"));
    // detailText only offers bold, so the heavier weight is set on a copy of the label's font,
    // which keeps the family and size already chosen.
    QFont heavy = title->font();
    heavy.setWeight(QFont::ExtraBold);
    title->setFont(heavy);
    titles->addWidget(title);
    QLabel* region =
        detailText(m_solution.displayRegion(regions), ink, kDetailBodyText, band, false, true);
    region->setObjectName(QStringLiteral("region"));
    titles->addWidget(region);
    line->addLayout(titles, 1);
    auto* official =
        new IconButton(QStringLiteral("verified"),
                       moment_tensor_texts::kOfficialImageTooltip.in(language).toString(), band);
    official->setObjectName(QStringLiteral("officialImage"));
    official->setInk(ink);
    connect(official, &QAbstractButton::clicked, this, &MomentTensorDetail::showOfficialImage);
    line->addWidget(official, 0, Qt::AlignTop);
    return band;
}

QWidget* MomentTensorDetail::ballCard() {
    const TextLanguage language = viewLanguage(*this);
    auto* card = new QWidget(this);
    card->setObjectName(QStringLiteral("ballCard"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(10);
    // The disc around this ball is wider than the ball itself: 190 plus a margin of 7 on each side
    // makes 204 pixels. Passing true also hands the solution's P and T axes to the ball.
    auto* ball = new BallBacking(m_solution, kDetailBallSize, true, card);
    column->addWidget(ball, 0, Qt::AlignHCenter);
    auto* chips = new QHBoxLayout;
    chips->setSpacing(6);
    // This stretch and the one after the chips share the spare width equally, which keeps one or
    // two chips centred.
    chips->addStretch(1);
    chips->addWidget(
        new MiniChip(moment_tensor_formats::mechanismLabel(m_solution.pPlunge, m_solution.tPlunge),
                     MiniChip::Style::accent, card));
    // Only this chip is conditional; the mechanism chip before it is added for every solution,
    // with the label worked out from the plunges of the P and T axes.
    if (m_solution.catalog) {
        chips->addWidget(new MiniChip(
            moment_tensor_texts::kCatalogChip.in(language).toString().arg(*m_solution.catalog),
            MiniChip::Style::neutral, card));
    }
    chips->addStretch(1);
    column->addLayout(chips);
    QLabel* caption = detailText(moment_tensor_texts::kBallCaption.in(language).toString(),
                                 viewTheme(*this)->colors.onSurfaceVariant, 11, card, false, true);
    caption->setAlignment(Qt::AlignCenter);
    column->addWidget(caption);
    return card;
}

QWidget* MomentTensorDetail::sourceSection() {
    const TextLanguage language = viewLanguage(*this);
    const MomentTensorSolution& s = m_solution;
    auto* section = new DetailSectionCard(
        moment_tensor_texts::kSourceSection.in(language).toString(), QStringLiteral("place"), this);
    // The lambda captures by reference, which holds because it is called only inside this method,
    // while section and language still exist.
    const auto row = [&](const LocalizedText& label, const QString& value) {
        section->addRow(detailInfoRow(label.in(language).toString(), value, section));
    };
    row(moment_tensor_texts::kOriginTime, moment_tensor_formats::fullTime(s.eventTime));
    row(moment_tensor_texts::kCentroidTime, moment_tensor_formats::fullTime(s.centroidTime));
    // Unlike the title, this row does not fall back on the catalogue magnitude. That one has its
    // own row below, so a reader can tell which of the two the title shows.
    row(moment_tensor_texts::kMomentMagnitude, moment_tensor_formats::f1(s.mw));
    QString catalogMagnitude = moment_tensor_formats::f1(s.eventMagnitude);
    // The type is appended in parentheses when the solution has one, so type mb adds " (mb)" after
    // the number.
    if (s.eventMagnitudeType) {
        catalogMagnitude += QStringLiteral(" (") + *s.eventMagnitudeType + u')';
    }
    row(moment_tensor_texts::kCatalogMagnitude, catalogMagnitude);
    row(moment_tensor_texts::kSourceDepth, moment_tensor_formats::km(s.eventDepth));
    row(moment_tensor_texts::kEpicenter,
        moment_tensor_formats::latLon(s.eventLatitude, s.eventLongitude));
    // The centroid comes from the tensor's own coordinates and depth, while the epicentre and
    // source depth above come from the event. The two pairs must not be mixed, since the rows
    // exist to show them side by side.
    row(moment_tensor_texts::kCentroid, moment_tensor_formats::latLon(s.mtLatitude, s.mtLongitude));
    row(moment_tensor_texts::kCentroidDepth, moment_tensor_formats::km(s.mtDepth));
    return section;
}

QWidget* MomentTensorDetail::mechanismSection() {
    const TextLanguage language = viewLanguage(*this);
    const MomentTensorSolution& s = m_solution;
    auto* section =
        new DetailSectionCard(moment_tensor_texts::kMechanismSection.in(language).toString(),
                              QStringLiteral("hub"), this);
    // The two nodal planes come first and the axes follow below the divider. Each plane must take
    // its strike, dip and rake from the same numbered set.
    section->addRow(new DetailPlaneRow(moment_tensor_texts::kPlane1.in(language).toString(),
                                       planeValuesText(language, s.strike1, s.dip1, s.rake1),
                                       section));
    section->addRow(new DetailPlaneRow(moment_tensor_texts::kPlane2.in(language).toString(),
                                       planeValuesText(language, s.strike2, s.dip2, s.rake2),
                                       section));
    section->addDivider();
    const auto row = [&](const LocalizedText& label, const QString& value) {
        section->addRow(detailInfoRow(label.in(language).toString(), value, section));
    };
    // Each axis passes its azimuth first and its plunge second; keep that order when adding or
    // changing a row.
    row(moment_tensor_texts::kPAxis, moment_tensor_formats::axis(s.pAzimuth, s.pPlunge));
    row(moment_tensor_texts::kTAxis, moment_tensor_formats::axis(s.tAzimuth, s.tPlunge));
    row(moment_tensor_texts::kNAxis, moment_tensor_formats::axis(s.nAzimuth, s.nPlunge));
    return section;
}

QWidget* MomentTensorDetail::decompositionSection() {
    const TextLanguage language = viewLanguage(*this);
    const MomentTensorSolution& s = m_solution;
    auto* section =
        new DetailSectionCard(moment_tensor_texts::kDecompositionSection.in(language).toString(),
                              QStringLiteral("pie_chart"), this);
    const auto row = [&](const LocalizedText& label, const QString& value) {
        section->addRow(detailInfoRow(label.in(language).toString(), value, section));
    };
    // The bar needs a set of weights, and decompositionWeights may return none. In that case a
    // single row with the missing-value mark takes the place of both the bar and its legend.
    if (const auto weights =
            moment_tensor_formats::decompositionWeights(s.percentDc, s.percentClvd, s.percentIso)) {
        auto* bar = new DecompositionBar(*weights, section);
        section->addRow(bar);
        // The legend takes its colours from the bar, in the order DC, CLVD, ISO, so the dots match
        // the segments, including when the CLVD colour falls back.
        const std::array<QColor, 3> colors = bar->colors();
        auto* legend = new QWidget(section);
        auto* line = new QHBoxLayout(legend);
        line->setContentsMargins(0, 0, 0, 0);
        // Four equal stretches, before, between and after the three entries, spread them evenly
        // across the card.
        line->addStretch(1);
        // The legend shows the solution's percentages, not the bar's weights, and its entries are
        // always added. A share with weight 0 therefore keeps its entry although it has no
        // segment.
        line->addWidget(decompositionLegendEntry(
            QStringLiteral("DC"), moment_tensor_formats::pct(s.percentDc), colors[0], legend));
        line->addStretch(1);
        line->addWidget(decompositionLegendEntry(
            QStringLiteral("CLVD"), moment_tensor_formats::pct(s.percentClvd), colors[1], legend));
        line->addStretch(1);
        line->addWidget(decompositionLegendEntry(
            QStringLiteral("ISO"), moment_tensor_formats::pct(s.percentIso), colors[2], legend));
        line->addStretch(1);
        section->addRow(legend);
    } else {
        row(moment_tensor_texts::kDecompositionRatio, moment_tensor_formats::kMissing.toString());
    }
    section->addDivider();
    // These rows follow in both cases, so the percentages can still be read when there is no bar.
    row(moment_tensor_texts::kScalarMoment, moment_tensor_formats::m0(s));
    row(moment_tensor_texts::kDoubleCouple, moment_tensor_formats::pct(s.percentDc));
    row(moment_tensor_texts::kClvd, moment_tensor_formats::pct(s.percentClvd));
    row(moment_tensor_texts::kIsotropic, moment_tensor_formats::pct(s.percentIso));
    row(moment_tensor_texts::kEigenvalues, moment_tensor_formats::eigen(s));
    // The presence of mrr decides whether the components row is shown at all; without it the row
    // is left out and not filled with a missing-value mark.
    if (s.mrr) {
        row(moment_tensor_texts::kComponents, moment_tensor_formats::components(s));
    }
    return section;
}

void MomentTensorDetail::showOfficialImage() {
    // The image dialog is opened only on a click and gets the solution's mtId, so building the
    // page makes no use of the service.
    OfficialImageDialog::open(m_service, m_solution.mtId, m_clock, *this);
}

}  // namespace varnek
