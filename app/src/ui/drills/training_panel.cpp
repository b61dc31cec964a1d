/*
 * Builds a scrolling column of drill controls above a fixed action bar and wires both to the
 * training notifier. A click becomes a call on the notifier, and the listener set in the
 * constructor brings the new state back through showDrill, which sets the switches and buttons
 * from it. Drill values wait in the typed fields: presets write into them, and trigger and
 * flipPlum read them back. Samples go another way, through coroutines: a load begun in the
 * constructor settles m_sampleLoad and m_samples, browseSamples waits for that, and runSample runs
 * the pick. These coroutines can outlast the panel, so they test a guard after an await before
 * they touch a member.
 */
#include "ui/drills/training_panel.h"

#include <QEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

#include "async/alive_guard.h"
#include "async/unawaited_task.h"
#include "map/geodata_providers.h"
#include "map/static_layers.h"
#include "services/drills/jmaxml_sample_catalog.h"
#include "session/drill_sound.h"
#include "session/jmaxml_sample_run.h"
#include "state/jmaxml_sample_catalog_provider.h"
#include "state/training_provider.h"
#include "theme/material_icons.h"
#include "ui/drills/drill_action_bar.h"
#include "ui/drills/drill_number_field.h"
#include "ui/drills/drill_panel_texts.h"
#include "ui/drills/drill_presets.h"
#include "ui/drills/drill_status_card.h"
#include "ui/drills/drill_switch_row.h"
#include "ui/drills/jmaxml_sample_browser.h"
#include "ui/language/language_events.h"
#include "ui/language/view_language.h"
#include "ui/text_layout/clamped_text.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/short_message.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

// The four fallbacks appear a second time in buildColumn as the initial texts "38.30", "142.40",
// "7.5" and "20". Change both together, or a field starts with one value and falls back to
// another.
constexpr double kFallbackLatitude = 38.3;
constexpr double kFallbackLongitude = 142.4;
constexpr double kFallbackMagnitude = 7.5;
constexpr double kFallbackDepthKm = 20;
constexpr int kDrillRegionCount = 6;
constexpr int kRepeatSeconds = 30;
constexpr int kBrowseIconSize = 18;
constexpr int kSpinnerStepMs = 80;

ClampedText* sectionLabel(const LocalizedText& text, TextLanguage language, QWidget* parent) {
    return new ClampedText(text.in(language).toString(), TextRole::titleSmall,
                           ClampedText::Ink::accent, 1, parent);
}

// A quarter-open ring turned by `step` eighths: the browse button's busy icon.
QIcon spinnerIcon(int step, const QColor& color) {
    // The pixmap has twice the icon size in each direction, 36 by 36 pixels, and a pixel ratio of
    // 2, so the painter below still works in 18 by 18 units and the ring stays sharp on dense
    // screens.
    QPixmap pixmap(kBrowseIconSize * 2, kBrowseIconSize * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
    // The inset of 2 leaves room for the pen, which reaches 1 unit beyond the rectangle; without
    // it the stroke would be cut at the edge.
    const QRectF ring(2, 2, kBrowseIconSize - 4, kBrowseIconSize - 4);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. The
    // minus sign therefore turns the ring clockwise: step 2 gives -1440, a start at six o'clock,
    // and the 270 degree span leaves the gap between six and nine.
    painter.drawArc(ring, -step * 45 * 16, 270 * 16);
    return QIcon(pixmap);
}

}  // namespace

TrainingPanel::TrainingPanel(ProviderScope& scope, std::function<void()> onDrillStarted,
                             QWidget* parent, TrainingPanelSources sources)
    : QWidget(parent),
      m_scope(scope),
      m_onDrillStarted(std::move(onDrillStarted)),
      m_sources(sources),
      m_language(viewLanguage(*this)) {
    setObjectName(QStringLiteral("trainingPanel"));
    // Null sources are filled in before buildColumn runs, because it already reads the presets for
    // its chips. The coast is not read until flipTsunami.
    if (m_sources.coast == nullptr) {
        m_sources.coast = &m_scope.read(staticLayersProvider).get();
    }
    if (m_sources.presets == nullptr) {
        m_sources.presets = &DrillPresets::shared();
    }
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // The scroll area takes ownership of the column, which buildColumn creates without a parent.
    scroll->setWidget(buildColumn());
    outer->addWidget(scroll, 1);
    m_actions = new DrillActionBar(m_language, this);
    outer->addWidget(m_actions);

    TrainingNotifier& training = m_scope.read(trainingProvider);
    connect(&m_actions->trigger(), &QPushButton::clicked, this, [this] { trigger(); });
    connect(&m_actions->next(), &QPushButton::clicked, this,
            [this] { m_scope.read(trainingProvider).nextReport(); });
    connect(&m_actions->lift(), &QPushButton::clicked, this,
            [this] { m_scope.read(trainingProvider).cancelAlert(); });
    m_scope.listen(
        trainingProvider, this,
        [this](const std::shared_ptr<const TrainingState>& state) { showDrill(*state); });
    // Shows the state once by hand, so that the controls match a drill already under way when the
    // panel opens. It has to follow both buildColumn and the creation of m_actions, since
    // showDrill dereferences the widgets of both.
    showDrill(*training.state());
    fillDefaultPlace();
    // Comes after buildColumn because it begins with setBusy(false), which needs m_browse and
    // gives that button its first icon.
    startSampleLoad();
}

TrainingPanel::~TrainingPanel() = default;

QWidget* TrainingPanel::buildColumn() {
    const TextLanguage language = m_language;
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(10);
    column->addWidget(new ClampedText(drill_texts::kExplanation.in(language).toString(),
                                      TextRole::bodySmall, ClampedText::Ink::muted,
                                      ClampedText::kUnlimited, content));

    column->addWidget(sectionLabel(drill_texts::kSpecialDrills, language, content));
    m_browse = new QPushButton(drill_texts::kBrowseSamples.in(language).toString(), content);
    m_browse->setObjectName(QStringLiteral("browseSamples"));
    m_browse->setIconSize(QSize(kBrowseIconSize, kBrowseIconSize));
    // A click handler cannot await, so the task is handed to startUnawaited, with a name that
    // tells it from other tasks.
    connect(m_browse, &QPushButton::clicked, this,
            [this] { startUnawaited(QStringLiteral("sample browser"), browseSamples()); });
    column->addWidget(m_browse);
    m_sampleStatus =
        new ClampedText(QString(), TextRole::bodySmall, ClampedText::Ink::muted, 3, content);
    m_sampleStatus->setObjectName(QStringLiteral("sampleStatus"));
    column->addWidget(m_sampleStatus);
    auto* tohoku = new QPushButton(drill_texts::kTohoku.in(language).toString(), content);
    tohoku->setObjectName(QStringLiteral("tohoku311"));
    tohoku->setIcon(
        material_icons::icon(u"replay", kBrowseIconSize, viewTheme(*this)->colors.primary));
    connect(tohoku, &QPushButton::clicked, this,
            [this] { m_scope.read(trainingProvider).startTohoku311(); });
    column->addWidget(tohoku);
    column->addWidget(new ClampedText(drill_texts::kTohokuCaption.in(language).toString(),
                                      TextRole::bodySmall, ClampedText::Ink::muted, 3, content));

    column->addWidget(sectionLabel(drill_texts::kPresets, language, content));
    auto* chips = new FlowLayout(8, 8);
    const QList<DrillPreset>& presets = m_sources.presets->list(language);
    // Each chip keeps only its index, and applyPreset looks the preset up again. That works as
    // long as the list for m_language keeps its order and length while the panel lives.
    for (int index = 0; index < presets.size(); ++index) {
        auto* chip = new QPushButton(presets[index].label, content);
        chip->setObjectName(QStringLiteral("preset%1").arg(index));
        chip->setAccessibleName(presets[index].label);
        connect(chip, &QPushButton::clicked, this, [this, index] { applyPreset(index); });
        chips->addWidget(chip);
    }
    column->addLayout(chips);

    column->addWidget(sectionLabel(drill_texts::kCustom, language, content));
    const QString placeLabel = drill_texts::kPlace.in(language).toString();
    column->addWidget(
        new ClampedText(placeLabel, TextRole::labelMedium, ClampedText::Ink::muted, 1, content));
    m_place = new QLineEdit(content);
    m_place->setObjectName(QStringLiteral("place"));
    m_place->setAccessibleName(placeLabel);
    column->addWidget(m_place);
    // Captures by reference, which is fine because the helper is called only inside this function;
    // do not store it or connect it to a signal.
    auto number = [&](const LocalizedText& label, double fallback, const QString& name,
                      const QString& initial) {
        auto* field =
            new DrillNumberField(label.in(language).toString(), fallback, language, content);
        field->setObjectName(name);
        field->setText(initial);
        return field;
    };
    m_latitude = number(drill_texts::kLatitude, kFallbackLatitude, QStringLiteral("latitude"),
                        QStringLiteral("38.30"));
    m_longitude = number(drill_texts::kLongitude, kFallbackLongitude, QStringLiteral("longitude"),
                         QStringLiteral("142.40"));
    m_magnitude = number(drill_texts::kMagnitude, kFallbackMagnitude, QStringLiteral("magnitude"),
                         QStringLiteral("7.5"));
    m_depth = number(drill_texts::kDepth, kFallbackDepthKm, QStringLiteral("depth"),
                     QStringLiteral("20"));
    // Two fields to a row, aligned at the top so that both start level even when one is taller
    // than the other.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->addWidget(m_latitude, 0, 0, Qt::AlignTop);
    grid->addWidget(m_longitude, 0, 1, Qt::AlignTop);
    grid->addWidget(m_magnitude, 1, 0, Qt::AlignTop);
    grid->addWidget(m_depth, 1, 1, Qt::AlignTop);
    column->addLayout(grid);

    m_plum = new DrillSwitchRow(drill_texts::kPlumTitle.in(language).toString(),
                                drill_texts::kPlumSubtitle.in(language).toString(), content);
    m_plum->setObjectName(QStringLiteral("plumSwitch"));
    connect(m_plum, &DrillSwitchRow::flipped, this, [this](bool on) { flipPlum(on); });
    m_repeat = new DrillSwitchRow(drill_texts::kRepeatTitle.in(language).toString(),
                                  drill_texts::kRepeatSubtitle.in(language).toString(), content);
    m_repeat->setObjectName(QStringLiteral("repeatSwitch"));
    // Repeating is stored as a number of seconds with 0 for off. showDrill reads it the same way,
    // showing the switch on for a value above 0.
    connect(m_repeat, &DrillSwitchRow::flipped, this, [this](bool on) {
        m_scope.read(trainingProvider).setLoopSeconds(on ? kRepeatSeconds : 0);
    });
    m_tsunami = new DrillSwitchRow(drill_texts::kTsunamiTitle.in(language).toString(),
                                   drill_texts::kTsunamiSubtitle.in(language).toString(), content);
    m_tsunami->setObjectName(QStringLiteral("tsunamiSwitch"));
    connect(m_tsunami, &DrillSwitchRow::flipped, this, [this](bool on) { flipTsunami(on); });
    column->addWidget(m_plum);
    column->addWidget(m_repeat);
    column->addWidget(m_tsunami);

    m_status = new DrillStatusCard(language, content);
    connect(m_status, &DrillStatusCard::endRequested, this,
            [this] { m_scope.read(trainingProvider).stop(); });
    column->addWidget(m_status);
    column->addStretch(1);
    // No sample has run yet, so this puts the library text into the label created above.
    showSampleStatus();
    return content;
}

QStringList TrainingPanel::drillRegionNames(const QList<TsunamiSegment>& segments) {
    QStringList names;
    // The count is tested before adding, so the seventh distinct name is never taken. Segments
    // named A, A, an empty name, B, C, D, E, F, G give A to F, and the loop ends on reaching G.
    for (const TsunamiSegment& segment : segments) {
        if (names.size() >= kDrillRegionCount) {
            break;
        }
        if (!segment.name.isEmpty() && !names.contains(segment.name)) {
            names.append(segment.name);
        }
    }
    return names;
}

void TrainingPanel::showDrill(const TrainingState& state) {
    m_plum->setOn(state.plum);
    m_repeat->setOn(state.loopSeconds > 0);
    m_tsunami->setOn(state.tsunamiDrill());
    m_status->showDrill(state);
    // The next report can be asked for only in a running drill that is not a scenario, while
    // lifting needs just a running drill. With active and scenarioActive both true, next is
    // disabled and lift enabled.
    m_actions->next().setEnabled(state.active && !state.scenarioActive());
    m_actions->lift().setEnabled(state.active);
}

void TrainingPanel::showSampleStatus() {
    // The label shows the last sample that ran, with its path on a second line, or the description
    // of the library until one has.
    if (m_currentSample) {
        m_sampleStatus->setText(drill_texts::kCurrentSample.toString() + m_currentSample->title +
                                u'\n' + m_currentSample->path);
    } else {
        m_sampleStatus->setText(drill_texts::kLibraryPrefix.in(m_language).toString() +
                                drill_texts::kLibraryKinds.in(m_language).toString());
    }
}

void TrainingPanel::setBusy(bool busy) {
    // The flag is set before anything else because it is also the stop signal of the spinner: the
    // timer below reads it on each tick. Disabling the button keeps a click from opening the
    // browser during a run.
    m_busy = busy;
    m_browse->setEnabled(!busy);
    const QColor ink = viewTheme(*this)->colors.primary;
    if (!busy) {
        m_browse->setIcon(material_icons::icon(u"folder_open", kBrowseIconSize, ink));
        return;
    }
    // Turns the spinner while the flag stays set; the timer goes with the first idle tick.
    auto* spinner = new QTimer(m_browse);
    // The step count is shared with the timer's lambda, since it must outlive this call and keep
    // its value between ticks.
    auto step = std::make_shared<int>(0);
    m_browse->setIcon(spinnerIcon(0, ink));
    // With m_browse as both parent of the timer and context of the connection, neither survives
    // the button. An idle tick returns before setting an icon, so it cannot overwrite the folder
    // icon that setBusy(false) has put back.
    connect(spinner, &QTimer::timeout, m_browse, [this, spinner, step, ink] {
        if (!m_busy) {
            spinner->deleteLater();
            return;
        }
        *step = (*step + 1) % 8;
        m_browse->setIcon(spinnerIcon(*step, ink));
    });
    // Eight steps of 80 ms make a full turn in 640 ms.
    spinner->start(kSpinnerStepMs);
}

void TrainingPanel::fillDefaultPlace() {
    // Only an empty field is filled, so text already there survives a language change. The
    // language is asked of the view at this moment, because m_language is set once in the
    // constructor and would still name the old one.
    if (m_place->text().isEmpty()) {
        m_place->setText(drill_texts::kDefaultPlace.in(viewLanguage(*this)).toString());
    }
}

void TrainingPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Change events can arrive while the constructor is still running, before buildColumn has
    // created the field; m_place is null until then.
    if (m_place != nullptr && mayChangeViewLanguage(*event)) {
        fillDefaultPlace();
    }
}

void TrainingPanel::startSampleLoad() {
    setBusy(false);
    const QPointer<TrainingPanel> guard(this);
    JmaXmlSampleCatalog& catalog = m_scope.read(jmaXmlSampleCatalogProvider).get();
    // The lambda captures nothing and gets the panel and the catalogue as arguments. Arguments are
    // kept in the coroutine frame, whereas captures would belong to the temporary lambda and be
    // gone once the load first suspends.
    startUnawaited(
        QStringLiteral("sample catalogue load"),
        [](QPointer<TrainingPanel> panel, JmaXmlSampleCatalog& samples) -> QCoro::Task<void> {
            std::optional<QList<JmaXmlSample>> loaded;
            try {
                loaded = co_await samples.load();
            } catch (const std::exception&) {
                // Not shown: the browse button of this panel then opens nothing.
            }
            // The panel may have been closed during the load; the QPointer is null then and the
            // result is dropped.
            if (!panel) {
                co_return;
            }
            // State and list are both set before the signal goes out, because a browseSamples
            // waiting on it resumes and reads them. A failed load leaves an empty list.
            panel->m_sampleLoad = loaded ? SampleLoad::loaded : SampleLoad::failed;
            panel->m_samples = loaded.value_or(QList<JmaXmlSample>{});
            Q_EMIT panel->samplesSettled();
        }(guard, catalog));
}

QCoro::Task<void> TrainingPanel::browseSamples() {
    const AliveGuard alive(this);
    // A click before the list has arrived waits here for the signal. Once the load has settled the
    // wait must be skipped: the signal is emitted once per load, and a later wait would not end.
    if (m_sampleLoad == SampleLoad::pending) {
        co_await qCoro(this, &TrainingPanel::samplesSettled);
        if (!alive) {
            co_return;
        }
    }
    if (m_sampleLoad != SampleLoad::loaded) {
        co_return;
    }
    const std::optional<JmaXmlSample> chosen =
        co_await JmaXmlSampleBrowser::choose(m_samples, *this);
    // The guard is tested first, as the sheet may have stayed open longer than the panel;
    // dismissing it gives no sample and ends here too.
    if (!alive || !chosen) {
        co_return;
    }
    co_await runSample(*chosen);
}

// The sample is taken by value so that the coroutine owns it across the await, whatever becomes of
// the caller's copy.
QCoro::Task<void> TrainingPanel::runSample(JmaXmlSample sample) {
    const AliveGuard alive(this);
    setBusy(true);
    // The scope and the catalogue outlive the panel; the run goes on without it.
    ProviderScope& scope = m_scope;
    JmaXmlSampleCatalog& catalog = scope.read(jmaXmlSampleCatalogProvider).get();
    const JmaXmlSampleRunResult result =
        co_await runJmaXmlSample(scope, catalog, sample, m_language);
    if (!alive) {
        co_return;
    }
    // Only a sample that ran replaces the current one, so after a failure the label keeps naming
    // the earlier sample. The message is shown in both cases.
    if (result.ran) {
        m_currentSample = sample;
        showSampleStatus();
    }
    showShortMessage(*this, result.message);
    setBusy(false);
}

void TrainingPanel::trigger() {
    TrainingNotifier& training = m_scope.read(trainingProvider);
    // The PLUM setting comes from the state and not from the switch, so a drill started here keeps
    // the mode the notifier currently holds.
    training.trigger(m_place->text().trimmed(), m_depth->value(), m_latitude->value(),
                     m_longitude->value(), m_magnitude->value(), training.state()->plum);
    if (m_onDrillStarted) {
        m_onDrillStarted();
    }
}

void TrainingPanel::applyPreset(int index) {
    const DrillPreset preset = m_sources.presets->list(m_language).at(index);
    // The preset goes through the fields, so the user sees its values and trigger reads them back
    // as shown. The number of decimals therefore also rounds what is started: a depth of 10.6 is
    // written as "11".
    m_place->setText(preset.place);
    m_latitude->setText(QString::number(preset.latitude, 'f', 2));
    m_longitude->setText(QString::number(preset.longitude, 'f', 2));
    m_magnitude->setText(QString::number(preset.magnitude, 'f', 1));
    m_depth->setText(QString::number(preset.depthKm, 'f', 0));
    trigger();
}

// Flipping either way calls trigger with the values now in the fields. The new setting is passed
// directly, because the state still holds the old one at this point.
void TrainingPanel::flipPlum(bool on) {
    m_scope.read(trainingProvider)
        .trigger(m_place->text().trimmed(), m_depth->value(), m_latitude->value(),
                 m_longitude->value(), m_magnitude->value(), on);
}

void TrainingPanel::flipTsunami(bool on) {
    TrainingNotifier& training = m_scope.read(trainingProvider);
    training.setTsunamiDrill(on, drillRegionNames(m_sources.coast->chineseSegments()));
    // The state is read again after setTsunamiDrill, which is what changes it. The test for an
    // empty list guards front(); switching off plays nothing, and of several alerts only the first
    // is sounded.
    if (on && !training.state()->tsunamiAlerts.isEmpty()) {
        playDrillSound(m_scope, training.state()->tsunamiAlerts.front());
    }
}

}  // namespace varnek
