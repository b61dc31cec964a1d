/*
 * Shows the chosen track point, a failure or the lack of any typhoon as one card, made anew from
 * the state on each rebuild. Nothing in a card outlives the next rebuild, so the code keeps no
 * pointers to its labels and buttons. The buttons only emit stepTapped or retryTapped; the owner
 * changes the state and calls rebuild to make the result visible.
 */
#include "ui/typhoon/typhoon_point_panel.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "hazard/typhoon_style.h"
#include "texts/formatting.h"
#include "ui/text_layout/clamped_text.h"
#include "ui/typhoon/typhoon_grade_dot.h"
#include "ui/typhoon/typhoon_panel_frame.h"
#include "ui/typhoon/typhoon_view_state.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/glyph_view.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/layout_items.h"
#include "ui/widgets/pill.h"
#include "ui/widgets/view_theme.h"

namespace varnek {
namespace {

// The pill colours are fixed and do not follow the theme.
const QColor kActiveGreen(0x2E, 0x7D, 0x32);
const QColor kEndedBlueGrey(0x60, 0x7D, 0x8B);
constexpr int kGradeDotPx = 11;

ClampedText* panelText(const QString& value, TextRole role, ClampedText::Ink ink, QWidget* parent,
                       int maxLines = 1) {
    return new ClampedText(value, role, ink, maxLines, parent);
}

// The fixed width gives all fields equal columns when the flow layout wraps them. The 8 px right
// margin lies inside that width and keeps a long value off its neighbour.
QWidget* panelField(const QString& label, const QString& value, QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setFixedWidth(TyphoonPointPanel::kFieldWidth);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(1);
    column->addWidget(panelText(label, TextRole::labelSmall, ClampedText::Ink::muted, box));
    auto* shown = panelText(value, TextRole::bodyMedium, ClampedText::Ink::normal, box);
    shown->setBold(true);
    column->addWidget(shown);
    return box;
}

}  // namespace

TyphoonPointPanel::TyphoonPointPanel(QWidget* parent)
    : QWidget(parent), m_column(new QVBoxLayout(this)) {
    // The card inside brings its own margins, so the column adds none.
    m_column->setContentsMargins(0, 0, 0, 0);
}

// Latitude comes first, each with one decimal: 22.0 and 128.0 give 22.0°N 128.0°E.
QString TyphoonPointPanel::positionText(const LatLng& position) {
    // The letters stay N and E whatever the sign: the feed's storms lie north and east.
    return formatting::fixedDecimals(position.latitude, 1) + QStringLiteral("°N ") +
           formatting::fixedDecimals(position.longitude, 1) + QStringLiteral("°E");
}

// A missing pressure becomes two dashes, so it can't be taken for a reading of zero; 955.0 becomes
// 955 hPa.
QString TyphoonPointPanel::pressureText(std::optional<double> pressure) {
    if (!pressure) {
        return QStringLiteral("--");
    }
    return formatting::fixedDecimals(*pressure, 0) + QStringLiteral(" hPa");
}

// The order of the tests decides what wins. A failed list hides even a point still held, while a
// failed track counts only until a new track load begins. A held point comes before the busy test,
// so it stays readable during a refresh. The nothing form is left for a state with no such
// failure, no point and no load running.
void TyphoonPointPanel::rebuild(const TyphoonViewState& state, const TyStr& texts) {
    // The old card must go first, or each rebuild would stack another one below it.
    discardItems(*m_column);
    if (state.listFailed || (state.trackFailed && !state.loadingTrack)) {
        m_form = Form::failure;
        m_column->addWidget(failureForm(texts));
    } else if (state.currentPoint() != nullptr) {
        m_form = Form::point;
        m_column->addWidget(pointForm(state, texts));
    } else if (state.busy()) {
        // No card is added here, so the panel is empty while the first load runs.
        m_form = Form::loading;
    } else {
        m_form = Form::nothing;
        m_column->addWidget(nothingForm(texts));
    }
    // A widget created under a parent already visible starts hidden, and a hidden item counts for
    // nothing in a layout's size. The card is therefore shown before the new size is announced.
    showItems(*m_column);
    // The page places this panel by hand over the map, so it must be told when another card needs
    // another height.
    updateGeometry();
}

QWidget* TyphoonPointPanel::failureForm(const TyStr& texts) {
    auto* panel = new TyphoonPanelFrame(this);
    panel->setObjectName(QStringLiteral("typhoonFailure"));
    auto* row = new QHBoxLayout(panel);
    row->addWidget(
        new GlyphView(QStringLiteral("cloud_off"), viewTheme(*this)->colors.error, 28, panel));
    auto* words = new QVBoxLayout;
    auto* title =
        panelText(texts.loadFailed(), TextRole::titleSmall, ClampedText::Ink::normal, panel);
    title->setBold(true);
    words->addWidget(title);
    words->addWidget(
        panelText(texts.loadFailedDesc(), TextRole::bodySmall, ClampedText::Ink::muted, panel, 3));
    // The stretch gives the words the spare width and keeps the retry button at the far edge.
    row->addLayout(words, 1);
    auto* retry = new QPushButton(texts.retry(), panel);
    retry->setObjectName(QStringLiteral("typhoonRetry"));
    retry->setFlat(true);
    connect(retry, &QPushButton::clicked, this, &TyphoonPointPanel::retryTapped);
    row->addWidget(retry);
    return panel;
}

// Needs a typhoon and a current point, both dereferenced unchecked; rebuild calls it only once
// currentPoint is not null.
QWidget* TyphoonPointPanel::pointForm(const TyphoonViewState& state, const TyStr& texts) {
    const Typhoon& typhoon = *state.typhoon;
    const TyphoonPoint& point = *state.currentPoint();
    const bool latest = state.isLatestPoint();
    auto* panel = new TyphoonPanelFrame(this);
    panel->setObjectName(QStringLiteral("typhoonPoint"));
    auto* column = new QVBoxLayout(panel);
    column->setSpacing(8);

    auto* top = new QHBoxLayout;
    auto* heading = new QVBoxLayout;
    auto* nameRow = new QHBoxLayout;
    // An empty name gives way to the unnamed text. A non-empty English name follows after a space
    // in either case, so a storm known only by that one still shows it.
    QString name = typhoon.name.isEmpty() ? texts.unnamed() : typhoon.name;
    if (typhoon.enName && !typhoon.enName->isEmpty()) {
        name += u' ' + *typhoon.enName;
    }
    auto* title = panelText(name, TextRole::titleLarge, ClampedText::Ink::normal, panel);
    title->setObjectName(QStringLiteral("typhoonName"));
    title->setBold(true);
    nameRow->addWidget(title, 1);
    nameRow->addWidget(typhoon.isActive ? new Pill(texts.active(), kActiveGreen, panel)
                                        : new Pill(texts.ended(), kEndedBlueGrey, panel));
    heading->addLayout(nameRow);
    auto* gradeRow = new QHBoxLayout;
    gradeRow->setSpacing(6);
    gradeRow->addWidget(
        new TyphoonGradeDot(typhoon_style::typhoonGradeColor(point.grade), kGradeDotPx, panel));
    // The same latest flag picks the wording here and disables the next button below, so the two
    // agree.
    const QString when = texts.gradeName(point.grade) + QStringLiteral(" · ") +
                         (latest ? texts.latestPos() : texts.pastPos()) + QStringLiteral(" · ") +
                         typhoon::formatBeijing(point.time, true) + u' ' + texts.timeZoneNote();
    auto* whenText = panelText(when, TextRole::bodySmall, ClampedText::Ink::muted, panel);
    whenText->setObjectName(QStringLiteral("typhoonWhen"));
    gradeRow->addWidget(whenText, 1);
    heading->addLayout(gradeRow);
    top->addLayout(heading, 1);
    auto* previous = new IconButton(QStringLiteral("chevron_left"), texts.prevPoint(), panel);
    previous->setObjectName(QStringLiteral("typhoonPrevious"));
    // Index 0 is the first point and has nothing before it; from index 1 a step back reaches 0.
    // These enabled states are the panel's only bounds check, as the signal carries just a delta
    // of -1 or +1.
    previous->setEnabled(state.pointIndex >= 1);
    connect(previous, &QAbstractButton::clicked, this, [this] { Q_EMIT stepTapped(-1); });
    auto* next = new IconButton(QStringLiteral("chevron_right"), texts.nextPoint(), panel);
    next->setObjectName(QStringLiteral("typhoonNext"));
    next->setEnabled(!latest);
    connect(next, &QAbstractButton::clicked, this, [this] { Q_EMIT stepTapped(+1); });
    top->addWidget(previous, 0, Qt::AlignTop);
    top->addWidget(next, 0, Qt::AlignTop);
    column->addLayout(top);

    // Each field is added for every point, even when its value is missing, so the fields keep
    // their places while the user steps along the track.
    auto* fields = new QWidget(panel);
    fields->setObjectName(QStringLiteral("typhoonFields"));
    auto* flow = new FlowLayout(0, 6, fields);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->addWidget(panelField(texts.fPosition(), positionText(point.position), fields));
    flow->addWidget(panelField(texts.fWind(), texts.windText(point.power, point.speed), fields));
    flow->addWidget(panelField(texts.fPressure(), pressureText(point.pressure), fields));
    flow->addWidget(
        panelField(texts.fMove(), texts.moveText(point.moveSpeed, point.moveDirection), fields));
    flow->addWidget(panelField(texts.fRadius7(), texts.radiusText(point.radius7), fields));
    flow->addWidget(panelField(texts.fRadius10(), texts.radiusText(point.radius10), fields));
    flow->addWidget(panelField(texts.fRadius12(), texts.radiusText(point.radius12), fields));
    column->addWidget(fields);
    // The disclaimer belongs to the point card alone and may wrap to a second line.
    column->addWidget(
        panelText(texts.disclaimer(), TextRole::labelSmall, ClampedText::Ink::muted, panel, 2));
    return panel;
}

// This card has no retry button, since it stands for loads that ended without a failure; its
// message may take four lines.
QWidget* TyphoonPointPanel::nothingForm(const TyStr& texts) {
    auto* panel = new TyphoonPanelFrame(this);
    panel->setObjectName(QStringLiteral("typhoonNothing"));
    auto* column = new QVBoxLayout(panel);
    column->addWidget(panelText(texts.noActiveNothing(), TextRole::bodyMedium,
                                ClampedText::Ink::normal, panel, 4));
    return panel;
}

}  // namespace varnek
