/*
 * Leads the user through a series of settings steps, drawn one at a time in a frame of header,
 * scrolled page and footer. Choices gather in m_draft while m_input keeps the settings as they
 * were handed in, and nothing leaves the wizard's settings until finish or skip calls m_onFinish.
 * A changed draft or step ends in redraw, which makes the header, page and footer anew and moves
 * the three text fields and the map box over, since their contents must survive. Typing writes to
 * the draft without a redraw.
 */
#include "ui/settings/setup_wizard.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>

#include "map/layers/cities/city_catalog_provider.h"
#include "map/layers/cities/city_layers.h"
#include "reactive/provider_scope.h"
#include "services/tts/tts_service.h"
#include "texts/wizard_strings.h"
#include "theme/app_breakpoints.h"
#include "theme/app_theme.h"
#include "ui/settings/setup_wizard_location.h"
#include "ui/settings/setup_wizard_parts.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

// The copy into m_input must be taken before settings is moved into m_draft, so the two members
// have to stay declared in that order. The fields read m_input for the same reason: the parameter
// is empty-handed by then.
SetupWizard::SetupWizard(ProviderScope& scope, Settings settings,
                         std::function<void(const Settings&)> onFinish, TtsService& tts,
                         QWidget* parent)
    : QWidget(parent),
      m_scope(scope),
      m_input(settings),
      m_draft(std::move(settings)),
      m_onFinish(std::move(onFinish)),
      m_tts(tts),
      m_frame(new QWidget(this)),
      m_frameColumn(new QVBoxLayout(m_frame)),
      m_scroll(new QScrollArea(m_frame)),
      m_name(new WizardField(QStringLiteral("localName"), m_input.localName, this)),
      m_lat(new WizardField(QStringLiteral("localLat"), m_input.localLat, this)),
      m_lon(new WizardField(QStringLiteral("localLon"), m_input.localLon, this)),
      m_mapBox(new WizardMapBox(
          scope, [this](LatLng point) { pick(point); }, this)) {
    setObjectName(QStringLiteral("setupWizard"));
    // A pick right after the wizard opens finds the catalogue already loading.
    scope.read(cityCatalogProvider);

    m_frameColumn->setContentsMargins(0, 0, 0, 0);
    m_frameColumn->setSpacing(0);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_header = new QWidget(m_frame);
    m_footer = new QWidget(m_frame);
    m_frameColumn->addWidget(m_header);
    m_frameColumn->addSpacing(18);
    m_frameColumn->addWidget(m_scroll, 1);
    m_frameColumn->addSpacing(12);
    m_frameColumn->addWidget(m_footer);

    const auto typed = [this](WizardField* field, QString Settings::*key) {
        // Typing stores the whole text at once; the page is not redrawn for it.
        connect(field->edit(), &QLineEdit::textEdited, this,
                [this, key](const QString& text) { m_draft.*key = text; });
    };
    typed(m_name, &Settings::localName);
    typed(m_lat, &Settings::localLat);
    typed(m_lon, &Settings::localLon);
    for (WizardField* coordinate : {m_lat, m_lon}) {
        connect(coordinate->edit(), &QLineEdit::textChanged, this,
                &SetupWizard::refreshCoordinateNotes);
    }
    m_mapBox->setFixedHeight(WizardMapBox::heightFor(height()));
    redraw();
}

SetupWizard::~SetupWizard() = default;

// Follows the draft, so a language chosen in the wizard shows from the next redraw on, before
// anything is finished.
const WizardStrings& SetupWizard::strings() const {
    return WizardStrings::forLanguage(m_draft.appLanguage);
}

bool SetupWizard::compact() const {
    return AppBreakpoints::isCompact(*this);
}

// Replaces the whole draft, so a caller starts from a copy of m_draft, as pick does; otherwise
// text typed since would be lost.
void SetupWizard::updateDraft(Settings next) {
    m_draft = std::move(next);
    redraw();
}

void SetupWizard::goToStep(int step) {
    // Going below the first step stays at 0, and going past the end stays at kLastStep.
    m_step = std::clamp(step, 0, kLastStep);
    redraw();
    // After the redraw, because announceStep speaks for the step label that redraw has just made.
    announceStep();
}

void SetupWizard::pick(LatLng point) {
    std::optional<CityEntry> city;
    // While the catalogue has no value yet, city stays empty: the coordinates are taken, and the
    // name keeps what the draft holds.
    if (const auto& catalogue = m_scope.watch(cityCatalogProvider)->value) {
        city = city_layers::nearestCity(*catalogue, point);
    }
    Settings next = m_draft;
    // Four decimals with a point in every locale: 35.68123 becomes "35.6812".
    next.localLat = QString::number(point.latitude, 'f', 4);
    next.localLon = QString::number(point.longitude, 'f', 4);
    if (city.has_value()) {
        next.localName = city->name;
    }
    // setText does not emit textEdited, so the draft is not written from here; updateDraft stores
    // all three values at once. The coordinate notes do follow, through textChanged.
    m_name->edit()->setText(next.localName);
    m_lat->edit()->setText(next.localLat);
    m_lon->edit()->setText(next.localLon);
    updateDraft(std::move(next));
}

// Starts from the service's own settings and replaces the language and voice with the draft's.
// Speech is switched on for the sample whatever the draft says, and the draft itself is left
// alone.
void SetupWizard::testVoice() {
    TtsSettings speech = m_tts.settings();
    speech.enabled = true;
    speech.language = tts_language::fromCode(m_draft.ttsLanguage);
    speech.voiceName = m_draft.ttsVoice;
    m_tts.setSettings(std::move(speech));
    m_tts.speak(strings().voiceTestSentence.toString(), /*urgent=*/true);
}

void SetupWizard::finish() {
    Settings done = m_draft;
    done.setupDone = true;
    if (m_onFinish) {
        m_onFinish(done);
    }
}

// Built from m_input, so whatever was picked or typed in the meantime is dropped; only setupDone
// differs from what the wizard was given.
void SetupWizard::skip() {
    Settings kept = m_input;
    kept.setupDone = true;
    if (m_onFinish) {
        m_onFinish(kept);
    }
}

// Takes the kept widgets out, swaps the header, page and footer, then restores focus and
// scrolling. The order matters: tab order, focus and frame placement need the new footer buttons
// and the new page in place.
void SetupWizard::redraw() {
    const QPointer<QWidget> focused = isAncestorOf(focusWidget()) ? focusWidget() : nullptr;
    const QString focusedName = focused != nullptr ? focused->objectName() : QString();
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // Compared before m_drawnStep is updated. The scroll position is carried over only within a
    // step; a new step starts at the top.
    const bool sameStep = m_drawnStep == m_step;
    m_drawnStep = m_step;
    m_drawnCompact = compact();

    // The kept pieces leave the old page before it goes.
    for (QWidget* kept : {static_cast<QWidget*>(m_name), static_cast<QWidget*>(m_lat),
                          static_cast<QWidget*>(m_lon), static_cast<QWidget*>(m_mapBox)}) {
        // Left inside the old page, they would be deleted together with it.
        kept->hide();
        kept->setParent(this);
    }
    // Gone later: the control whose signal led here is still running.
    const auto retire = [](QWidget* old) {
        if (old != nullptr) {
            old->hide();
            old->setParent(nullptr);
            old->deleteLater();
        }
    };
    // takeWidget passes the page to the caller. Without it, setWidget below would delete the old
    // page at once, along with the control whose signal is being handled. On the first draw there
    // is no page, and retire accepts null.
    retire(m_scroll->takeWidget());

    auto* header = new WizardHeader(strings(), m_step, m_frame);
    // The returned layout item belongs to the caller and is freed here; the old header itself is
    // retired on the next line.
    delete m_frameColumn->replaceWidget(m_header, header);
    retire(std::exchange(m_header, header));
    header->show();
    m_stepLabel = header->stepLabel();

    QWidget* page = nullptr;
    switch (m_step) {
        case 0:
            page = locationPage();
            break;
        case 1:
            page = voicePage();
            break;
        case 2:
            page = soundPage();
            break;
        default:
            page = sourcesPage();
            break;
    }
    m_scroll->setWidget(page);
    // Must follow setWidget, which turns the background filling on.
    page->setAutoFillBackground(false);
    // A widget given to a scroll area that is already visible is not shown by itself.
    page->show();

    QWidget* bottom = footer();
    delete m_frameColumn->replaceWidget(m_footer, bottom);
    retire(std::exchange(m_footer, bottom));
    bottom->show();
    setAccessibleName(strings().title.toString());
    setAccessibleDescription(m_stepLabel->text());
    orderTabs();
    placeFrame();

    QWidget* refocus = nullptr;
    if (focused != nullptr && isAncestorOf(focused) && focused->isVisibleTo(this)) {
        refocus = focused;
    } else if (!focusedName.isEmpty()) {
        // The retired widgets have left the tree, so this finds new ones only. Next usually finds
        // the new Next; on reaching the last step the button is called "finish", nothing is found,
        // and the focus goes to m_primary.
        refocus = findChild<QWidget*>(focusedName);
    }
    // Focus is moved only if it was in the wizard before, so a redraw does not take it from
    // elsewhere.
    if (focused != nullptr || hasFocus()) {
        (refocus != nullptr ? refocus : static_cast<QWidget*>(m_primary))
            ->setFocus(Qt::OtherFocusReason);
    }
    if (sameStep && scrolled > 0) {
        // Waits for the new page's layout, as the scroll bar has no matching range before that.
        QTimer::singleShot(0, this,
                           [this, scrolled] { m_scroll->verticalScrollBar()->setValue(scrolled); });
    }
}

QWidget* SetupWizard::footer() {
    const WizardStrings& text = strings();
    auto* bar = new QWidget(m_frame);
    bar->setObjectName(QStringLiteral("wizardFooter"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_skip = makeWizardButton(WizardButtonKind::text, text.skip.toString(), bar);
    m_skip->setObjectName(QStringLiteral("skip"));
    connect(m_skip, &QPushButton::clicked, this, &SetupWizard::skip);
    row->addWidget(m_skip);
    row->addStretch(1);
    // The previous Back button is about to be retired, so the pointer may not keep it; orderTabs
    // reads null as "no Back on this step".
    m_back = nullptr;
    if (m_step > 0) {
        m_back = makeWizardButton(WizardButtonKind::outlined, text.back.toString(), bar);
        m_back->setObjectName(QStringLiteral("back"));
        connect(m_back, &QPushButton::clicked, this, [this] { goToStep(m_step - 1); });
        row->addWidget(m_back);
        row->addSpacing(8);
    }
    const bool last = m_step == kLastStep;
    m_primary = makeWizardButton(WizardButtonKind::filled,
                                 (last ? text.finish : text.next).toString(), bar);
    m_primary->setObjectName(last ? QStringLiteral("finish") : QStringLiteral("next"));
    if (last) {
        connect(m_primary, &QPushButton::clicked, this, &SetupWizard::finish);
    } else {
        connect(m_primary, &QPushButton::clicked, this, [this] { goToStep(m_step + 1); });
    }
    row->addWidget(m_primary);
    return bar;
}

void SetupWizard::refreshCoordinateNotes() {
    const TextLanguage language = textLanguageOf(m_draft.appLanguage);
    // Reads the fields, so typed and picked coordinates are judged alike, in the draft's language.
    m_lat->setNote(wizard_location::coordinateNote(m_lat->edit()->text(),
                                                   wizard_location::Axis::latitude, language));
    m_lon->setNote(wizard_location::coordinateNote(m_lon->edit()->text(),
                                                   wizard_location::Axis::longitude, language));
}

// The page's controls in the order they were built, then Skip, Back and the primary button.
void SetupWizard::orderTabs() {
    QList<QWidget*> chain;
    for (QWidget* child : m_scroll->widget()->findChildren<QWidget*>()) {
        // A drop-down's list is a window of its own and no stop of the page.
        if ((child->focusPolicy() & Qt::TabFocus) != 0 && child->focusProxy() == nullptr &&
            child->window() == window()) {
            chain.append(child);
        }
    }
    chain.append(m_skip);
    if (m_back != nullptr) {
        chain.append(m_back);
    }
    chain.append(m_primary);
    for (qsizetype index = 1; index < chain.size(); ++index) {
        QWidget::setTabOrder(chain[index - 1], chain[index]);
    }
}

// Tells assistive tools that the step has changed: the wizard's description, which redraw has set
// to the step text, and the name of the new label. Called from goToStep alone, so a redraw within
// a step is not announced.
void SetupWizard::announceStep() {
    QAccessibleEvent event(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
    QAccessibleEvent named(m_stepLabel, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
}

void SetupWizard::placeFrame() {
    const bool narrow = compact();
    const int side = narrow ? 16 : 28;
    const int top = narrow ? 12 : 20;
    const int bottom = 16;
    // For a compact wizard 400 wide, 400 - 2 * 16 leaves 368, centred at x = 16 unless
    // kMaxContentWidth is smaller. A wizard 20 wide would give -12, which the maximum below turns
    // into 0.
    const int width = std::min(kMaxContentWidth, this->width() - 2 * side);
    m_frame->setGeometry((this->width() - width) / 2, top, std::max(width, 0),
                         std::max(height() - top - bottom, 0));
    m_mapBox->setFixedHeight(WizardMapBox::heightFor(window()->height()));
}

void SetupWizard::keyPressEvent(QKeyEvent* event) {
    // An open drop-down takes Enter itself; everywhere else Enter goes on.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // footer points m_primary at Next or, on the last step, at Finish, so Enter does what that
        // button does.
        m_primary->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SetupWizard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), viewTheme(*this)->colors.surface);
}

void SetupWizard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // redraw ends with its own placeFrame, so the frame is placed in either branch; the costly
    // path is taken only when the compactness flips.
    if (compact() != m_drawnCompact) {
        redraw();
    } else {
        placeFrame();
    }
}

}  // namespace varnek
