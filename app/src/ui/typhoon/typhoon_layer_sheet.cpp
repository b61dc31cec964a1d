/*
 * Builds the settings column for the typhoon map's layers from a set of values and passes user
 * input to callbacks. A tap does not alter m_values; the sheet changes when setValues brings new
 * ones. That call either moves the opacity slider or, if anything else drawn has changed, goes
 * through build, where sectionsOf decides which sections appear and in what order and buildColumn
 * creates their widgets. The column is thus replaced as a whole, and its handlers can keep the
 * values they were built with.
 */
#include "ui/typhoon/typhoon_layer_sheet.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>
#include <utility>

#include "hazard/typhoon_style.h"
#include "ui/detail/choice_chip.h"
#include "ui/detail/segmented_control.h"
#include "ui/settings/controls/switch_row.h"
#include "ui/text_layout/clamped_text.h"
#include "ui/typhoon/typhoon_grade_dot.h"
#include "ui/widgets/flow_layout.h"

namespace varnek {
namespace {

// QSlider works in whole numbers, so the opacity range is divided into this many steps.
constexpr int kSliderSteps = 1000;
constexpr int kLegendDotPx = 12;
constexpr int kLayerChipGap = 8;
constexpr int kLayerSheetPadding = 16;

// The position in this array is also the segment index: buildColumn makes the labels from it and
// turns a picked index back into a kind through it.
constexpr std::array kKinds{WxKind::none, WxKind::satellite, WxKind::radar};
constexpr std::array kSatSources{WxSatSource::himawari, WxSatSource::zjCloud};
constexpr std::array kProducts{HimawariProduct::infrared, HimawariProduct::enhanced,
                               HimawariProduct::waterVapor, HimawariProduct::visible};
constexpr std::array kRadarSources{WxRadarSource::zjComposite, WxRadarSource::jmaNowcast,
                                   WxRadarSource::rainViewer};
constexpr std::array kLegendGrades{TyphoonGrade::td, TyphoonGrade::ts,  TyphoonGrade::sts,
                                   TyphoonGrade::ty, TyphoonGrade::sty, TyphoonGrade::superTy};

QWidget* sectionHeading(const QString& text, QWidget* parent) {
    auto* label = new ClampedText(text, TextRole::titleSmall, ClampedText::Ink::normal, 1, parent);
    label->setBold(true);
    return label;
}

QWidget* sectionNote(const QString& text, QWidget* parent) {
    return new ClampedText(text, TextRole::bodySmall, ClampedText::Ink::muted, 3, parent);
}

// A wrapping row of single-choice chips, the one equal to chosen selected; a tap reports its
// choice, the chosen one too.
template <typename Choice, size_t N>
QWidget* choiceChips(const std::array<Choice, N>& choices, Choice chosen,
                     const std::function<QString(Choice)>& label,
                     const std::function<void(Choice)>& picked, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* flow = new FlowLayout(kLayerChipGap, kLayerChipGap, row);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const Choice choice : choices) {
        auto* chip = new ChoiceChip(label(choice), row);
        chip->setSelected(choice == chosen);
        // The callback and the choice are captured by value, because the function's arguments are
        // references that need not outlive this call. Using the row as context ends the connection
        // together with the chips.
        QObject::connect(chip, &QAbstractButton::clicked, row,
                         [picked, choice] { picked(choice); });
        flow->addWidget(chip);
    }
    return row;
}

QString kindLabel(const TyStr& tr, WxKind kind) {
    switch (kind) {
        case WxKind::none:
            return tr.lNone();
        case WxKind::satellite:
            return tr.lSatellite();
        case WxKind::radar:
            return tr.lRadar();
    }
    return {};
}

QString productLabel(const TyStr& tr, HimawariProduct product) {
    switch (product) {
        case HimawariProduct::infrared:
            return tr.pIr();
        case HimawariProduct::enhanced:
            return tr.pEnhanced();
        case HimawariProduct::waterVapor:
            return tr.pWv();
        case HimawariProduct::visible:
            return tr.pVis();
    }
    return {};
}

QString radarLabel(const TyStr& tr, WxRadarSource source) {
    switch (source) {
        case WxRadarSource::zjComposite:
            return tr.srcZjRadar();
        case WxRadarSource::jmaNowcast:
            return tr.srcJmaNowcast();
        case WxRadarSource::rainViewer:
            return tr.srcRainViewer();
    }
    return {};
}

// Two values drawing the same column: they differ at most in the opacity.
bool sameColumn(const TyphoonLayerValues& a, const TyphoonLayerValues& b) {
    // Every value that buildColumn draws, apart from the opacity, must be compared here, or
    // setValues would keep an outdated column. Of the typhoon only the agencies count, in their
    // order, so a track that grows with the same agencies causes no rebuild.
    return a.kind == b.kind && a.satSource == b.satSource && a.product == b.product &&
           a.radarSource == b.radarSource && a.showForecasts == b.showForecasts &&
           a.showWindRadii == b.showWindRadii && a.showPoints == b.showPoints &&
           a.showLandfalls == b.showLandfalls && a.hiddenAgencies == b.hiddenAgencies &&
           TyphoonLayerSheet::agencies(a.typhoon) == TyphoonLayerSheet::agencies(b.typhoon);
}

// Maps the opacity linearly to 0 to 1000: a value a quarter of the way from kMinOpacity to
// kMaxOpacity gives 250. Values outside the range stop at the nearest end. The slider's handler in
// buildColumn does the reverse, and the two must stay in step.
int sliderPosition(double opacity) {
    const double share = (opacity - TyphoonLayerSheet::kMinOpacity) /
                         (TyphoonLayerSheet::kMaxOpacity - TyphoonLayerSheet::kMinOpacity);
    return static_cast<int>(std::lround(std::clamp(share, 0.0, 1.0) * kSliderSteps));
}

// A scroll area as tall as its column, so the sheet takes the height it needs while the
// window has room and scrolls when it has not.
class ColumnScroll : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

    // QScrollArea limits its own hint to a size based on the font, which would make a long column
    // scroll even with room to spare. This one passes on the column's full hint plus the frame on
    // both sides.
    QSize sizeHint() const override {
        const QSize inner = widget() ? widget()->sizeHint() : QSize();
        return inner + QSize(2 * frameWidth(), 2 * frameWidth());
    }
};

}  // namespace

TyphoonLayerSheet::TyphoonLayerSheet(TyphoonLayerValues values, TyphoonLayerCallbacks callbacks,
                                     QWidget* parent)
    : QWidget(parent), m_values(std::move(values)), m_callbacks(std::move(callbacks)) {
    setObjectName(QStringLiteral("typhoonLayerSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_scroll = new ColumnScroll(this);
    m_scroll->setObjectName(QStringLiteral("typhoonLayerScroll"));
    // Lets the column follow the width of the view, which the wrapping chip rows need, as there is
    // no horizontal scroll bar.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // QScrollArea switches on background filling for the widget it is given. With a transparent
    // window colour, which the column inherits, the sheet's own background stays visible.
    QPalette clear = m_scroll->palette();
    clear.setColor(QPalette::Window, Qt::transparent);
    m_scroll->setPalette(clear);
    column->addWidget(m_scroll);
    build();
}

void TyphoonLayerSheet::setValues(TyphoonLayerValues values) {
    // The comparison needs the old values, so it must come before they are overwritten.
    const bool sameShape = sameColumn(m_values, values);
    m_values = std::move(values);
    if (!sameShape) {
        build();
        return;
    }
    // An opacity change moves the existing slider and does not rebuild, since a rebuild in the
    // middle of a drag would take the slider away from under the pointer. With no overlay chosen
    // there is no slider to find.
    if (auto* slider = findChild<QSlider*>(QStringLiteral("typhoonLayerOpacity"))) {
        // Without the blocker, setValue would emit valueChanged and send the page's own value back
        // to it through onOpacity.
        const QSignalBlocker quiet(slider);
        slider->setValue(sliderPosition(m_values.opacity));
    }
}

// Reads the forecasts of the last point in the track and no earlier ones. Each name is kept once,
// at its first appearance, so forecasts from A, B and A give A, B. No typhoon or an empty track
// gives an empty list.
QStringList TyphoonLayerSheet::agencies(const std::optional<Typhoon>& typhoon) {
    QStringList names;
    if (!typhoon || typhoon->points.isEmpty()) {
        return names;
    }
    for (const TyphoonForecast& forecast : typhoon->points.last().forecasts) {
        if (!names.contains(forecast.agency)) {
            names.append(forecast.agency);
        }
    }
    return names;
}

// The result is the exact order on screen. Himawari satellite images with forecasts shown and
// agencies known give kind, satSource, product, opacity, layers, agencies, legend; with no overlay
// and forecasts off, just kind, layers and legend remain.
QList<TyphoonLayerSheet::Section> TyphoonLayerSheet::sectionsOf(const TyphoonLayerValues& values) {
    QList<Section> sections{Section::kind};
    if (values.kind == WxKind::satellite) {
        sections.append(Section::satSource);
        sections.append(values.satSource == WxSatSource::himawari ? Section::product
                                                                  : Section::singleNote);
    }
    if (values.kind == WxKind::radar) {
        sections.append({Section::radarSource, Section::radarNote});
    }
    if (values.kind != WxKind::none) {
        sections.append(Section::opacity);
    }
    sections.append(Section::layers);
    // Agencies can be chosen only while forecasts are shown and the last point has some, so the
    // section never stands empty.
    if (values.showForecasts && !agencies(values.typhoon).isEmpty()) {
        sections.append(Section::agencies);
    }
    sections.append(Section::legend);
    return sections;
}

// Passes on the hint of the scroll area, which is that of the current column, so the wanted height
// changes with the sections.
QSize TyphoonLayerSheet::sizeHint() const {
    return m_scroll->sizeHint();
}

void TyphoonLayerSheet::build() {
    // The sections must be set before buildColumn runs, as it walks through m_sections.
    m_sections = sectionsOf(m_values);
    // The old column goes once the event that changed the values is over: a chip or switch of
    // it may still be inside its own click.
    if (QWidget* old = m_scroll->takeWidget()) {
        old->hide();
        // takeWidget hands the column back without a parent, so nothing else would delete it.
        old->deleteLater();
    }
    m_scroll->setWidget(buildColumn(TyStr::of(this)));
    // The new column may have another height; this tells the surrounding layout to ask for
    // sizeHint again.
    updateGeometry();
}

// Returns a column without a parent, which build gives to the scroll area. Connections use the
// column or one of its rows as context and copy the callbacks they need, so they end with the
// widgets and do not refer to locals of this function.
QWidget* TyphoonLayerSheet::buildColumn(const TyStr& tr) {
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(kLayerSheetPadding, 4, kLayerSheetPadding, kLayerSheetPadding);
    column->setSpacing(8);
    const TyphoonLayerValues& v = m_values;
    const TyphoonLayerCallbacks& on = m_callbacks;

    for (const Section section : m_sections) {
        switch (section) {
            case Section::kind: {
                column->addWidget(sectionHeading(tr.lOverlay(), content));
                QStringList labels;
                for (const WxKind kind : kKinds) {
                    labels.append(kindLabel(tr, kind));
                }
                auto* segments = new SegmentedControl(labels, content);
                segments->setObjectName(QStringLiteral("typhoonLayerKind"));
                // The distance from the start of kKinds is the segment index, for example 2 for
                // radar.
                segments->setSelected(static_cast<int>(
                    std::find(kKinds.begin(), kKinds.end(), v.kind) - kKinds.begin()));
                connect(segments, &SegmentedControl::picked, content,
                        [picked = on.onKind](int index) { picked(kKinds.at(index)); });
                column->addWidget(segments);
                break;
            }
            case Section::satSource:
                column->addWidget(sectionHeading(tr.lSource(), content));
                // The label function may capture tr by reference because choiceChips calls it
                // while building and does not store it; the picked callback is the one that is
                // kept.
                column->addWidget(choiceChips<WxSatSource>(
                    kSatSources, v.satSource,
                    [&tr](WxSatSource source) {
                        return source == WxSatSource::himawari ? tr.srcHimawari() : tr.srcZjCloud();
                    },
                    on.onSatSource, content));
                break;
            case Section::product:
                column->addWidget(sectionHeading(tr.lProduct(), content));
                column->addWidget(choiceChips<HimawariProduct>(
                    kProducts, v.product,
                    [&tr](HimawariProduct product) { return productLabel(tr, product); },
                    on.onProduct, content));
                break;
            case Section::singleNote:
                column->addWidget(sectionNote(tr.noteSingle(), content));
                break;
            case Section::radarSource:
                column->addWidget(sectionHeading(tr.lSource(), content));
                column->addWidget(choiceChips<WxRadarSource>(
                    kRadarSources, v.radarSource,
                    [&tr](WxRadarSource source) { return radarLabel(tr, source); },
                    on.onRadarSource, content));
                break;
            // Tells what limits the chosen source, with the text selected by the same value that
            // marks the chip above.
            case Section::radarNote: {
                // RainViewer keeps an empty line, so the sheet does not jump between sources.
                const QString text = v.radarSource == WxRadarSource::zjComposite ? tr.noteSingle()
                                     : v.radarSource == WxRadarSource::jmaNowcast
                                         ? tr.noteJapanOnly()
                                         : QStringLiteral(" ");
                column->addWidget(sectionNote(text, content));
                break;
            }
            case Section::opacity: {
                column->addWidget(sectionHeading(tr.lOpacity(), content));
                auto* slider = new QSlider(Qt::Horizontal, content);
                slider->setObjectName(QStringLiteral("typhoonLayerOpacity"));
                slider->setRange(0, kSliderSteps);
                // Set before the signal is connected, so building the column does not report an
                // opacity.
                slider->setValue(sliderPosition(v.opacity));
                connect(
                    slider, &QSlider::valueChanged, content, [moved = on.onOpacity](int position) {
                        // The reverse of sliderPosition: position 0 gives kMinOpacity, 1000 gives
                        // kMaxOpacity, and 250 lies a quarter of the way between them.
                        moved(kMinOpacity + (kMaxOpacity - kMinOpacity) * position / kSliderSteps);
                    });
                column->addWidget(slider);
                break;
            }
            case Section::layers: {
                column->addWidget(sectionHeading(tr.lShow(), content));
                // Title, current value and callback stand together in one entry, so a further
                // switch needs one more entry here, a larger array size and its value in
                // sameColumn.
                const std::array<std::tuple<QString, bool, std::function<void(bool)>>, 4> rows{{
                    {tr.sForecast(), v.showForecasts, on.onForecasts},
                    {tr.sWind(), v.showWindRadii, on.onWindRadii},
                    {tr.sPoints(), v.showPoints, on.onPoints},
                    {tr.sLanding(), v.showLandfalls, on.onLandfalls},
                }};
                for (const auto& [title, value, toggled] : rows) {
                    auto* row = new SwitchRow(title, content);
                    row->setChecked(value);
                    // The switch shows the page's value until the page sets a new one.
                    connect(row, &QAbstractButton::clicked, content,
                            [row, shown = value, report = toggled](bool checked) {
                                // The click has already flipped the switch by this point. If the
                                // value is on, checked arrives as false: the switch returns to on
                                // and false is reported, and the rebuild after setValues then
                                // draws it off.
                                row->setChecked(shown);
                                report(checked);
                            });
                    column->addWidget(row);
                }
                break;
            }
            case Section::agencies: {
                column->addWidget(sectionHeading(tr.sAgencies(), content));
                auto* row = new QWidget(content);
                row->setObjectName(QStringLiteral("typhoonLayerAgencies"));
                auto* flow = new FlowLayout(kLayerChipGap, kLayerChipGap, row);
                flow->setContentsMargins(0, 0, 0, 0);
                // Chips come from the current forecasts, not from hiddenAgencies, so a hidden
                // agency without a forecast at the last point has no chip.
                for (const QString& agency : agencies(v.typhoon)) {
                    auto* chip = new ChoiceChip(tr.agencyName(agency), row);
                    chip->setDot(typhoon_style::typhoonAgencyColor(agency));
                    // The values store the agencies that are hidden, so one that appears for the
                    // first time starts out shown.
                    const bool shown = !v.hiddenAgencies.contains(agency);
                    chip->setSelected(shown);
                    // Reports the wanted state, the opposite of the one drawn. The captured state
                    // stays right because a change to hiddenAgencies makes sameColumn fail and the
                    // chips are built anew.
                    connect(chip, &QAbstractButton::clicked, row,
                            [toggled = on.onAgency, agency, shown] { toggled(agency, !shown); });
                    flow->addWidget(chip);
                }
                column->addWidget(row);
                column->addWidget(sectionNote(tr.forecastNote(), content));
                break;
            }
            case Section::legend: {
                column->addWidget(sectionHeading(tr.lLegend(), content));
                auto* legend = new QWidget(content);
                legend->setObjectName(QStringLiteral("typhoonLayerLegend"));
                auto* flow = new FlowLayout(12, 6, legend);
                flow->setContentsMargins(0, 0, 0, 0);
                // Colour and name come from the same grade, so the legend matches any dot that
                // takes its colour from typhoonGradeColor.
                for (const TyphoonGrade grade : kLegendGrades) {
                    auto* entry = new QWidget(legend);
                    auto* line = new QHBoxLayout(entry);
                    line->setContentsMargins(0, 0, 0, 0);
                    line->setSpacing(4);
                    line->addWidget(new TyphoonGradeDot(typhoon_style::typhoonGradeColor(grade),
                                                        kLegendDotPx, entry));
                    line->addWidget(new ClampedText(tr.gradeName(grade), TextRole::bodySmall,
                                                    ClampedText::Ink::normal, 1, entry));
                    flow->addWidget(entry);
                }
                column->addWidget(legend);
                break;
            }
        }
    }
    // Takes up spare height, so the sections stay together at the top when the view is taller than
    // the column.
    column->addStretch(1);
    return content;
}

}  // namespace varnek
