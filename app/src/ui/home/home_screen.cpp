/*
 * Keeps the signed-in window in step with its providers. The constructor builds the rail, main
 * area and sidebar, subscribes to the inputs and then lays out for the first time. After that,
 * provider changes, the controller's layout signal, resizes and language events run relayout(),
 * which reads the current values and brings the page, sidebar, top bar, overlays and tab order in
 * line with them. User actions mostly write to a provider or to m_state and leave the widgets to
 * that pass. The top bar is replaced only when its key differs, and the overlays come and go with
 * the flags in m_state.
 */
#include "ui/home/home_screen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "async/unawaited_task.h"
#include "config/settings.h"
#include "map/map_view.h"
#include "monitoring/startup_frame_mark.h"
#include "session/home_screen_state.h"
#include "state/clock_provider.h"
#include "state/notification_feed_provider.h"
#include "state/settings_provider.h"
#include "state/source_status_provider.h"
#include "state/sources/cloud_providers.h"
#include "state/sources/earthquake_provider.h"
#include "state/sources/tsunami_alerts_provider.h"
#include "state/training_provider.h"
#include "state/view_providers.h"
#include "ui/language/language_events.h"
#include "ui/language/view_language.h"
#include "ui/layout/alert_chip.h"
#include "ui/layout/desktop_main_area.h"
#include "ui/layout/desktop_pages.h"
#include "ui/layout/desktop_sidebar.h"
#include "ui/layout/nav_rail.h"
#include "ui/menu/menu_page.h"
#include "ui/settings/save_failure_notice.h"
#include "ui/settings/settings_panel.h"
#include "ui/settings/setup_wizard.h"
#include "ui/top_bar/desktop_top_bar.h"

namespace varnek {

// The rail, main area and sidebar must exist before the closing relayout(), which uses them
// without null checks. The top bar is the exception: that first pass creates it.
HomeScreen::HomeScreen(ProviderScope& scope, HomeServices services, QWidget* parent)
    : QWidget(parent),
      m_scope(scope),
      m_state(new HomeScreenState(scope, std::move(services), this)),
      m_rail(new NavRail(scope, this)),
      m_column(new QVBoxLayout) {
    // A file that cannot be written must not pass for done: the notice offers Retry; after
    // Continue the settings hold for this run (the wizard comes back at the next start).
    m_state->setSettingsSave([this](SettingsService store, Settings settings) {
        // Copied out first because settings is moved in the same call and the order in which
        // arguments are evaluated is not fixed, so the field could already be emptied.
        const QString language = settings.appLanguage;
        return saveOrNotify(*this, std::move(store), std::move(settings), language);
    });
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_rail);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    row->addLayout(m_column, 1);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    m_main = new DesktopMainArea(
        scope,
        {.map = [this](QWidget* host) { return makeMapPage(host); },
         .menu =
             [this](QWidget* host) {
                 return new MenuPage(m_scope, menuActions(),
                                     /*localStations=*/true, host);
             },
         .pickEvent =
             [this](const EarthquakeEvent& event) {
                 // Centres before switching, so the viewport is already set when the map page is
                 // shown.
                 centreOn(event);
                 selectPanel(desktop_pages::kMap);
             },
         .tsunamiRows =
             [this] { return *m_scope.watch(tsunamiAlertsProvider) + m_state->noaaPanelAlerts(); }},
        this);
    body->addWidget(m_main, 1);
    // A pick here only centres the map and switches no page, unlike pickEvent of the main area,
    // because the sidebar is shown beside the map.
    m_sidebar =
        new DesktopSidebar(scope.read(clockProvider).get(),
                           {.collapse = [this] { m_state->setSidebarHidden(true); },
                            .pick = [this](const EarthquakeEvent& event) { centreOn(event); },
                            .momentTensors = [this] { return momentTensorInputs(); }},
                           this);
    body->addWidget(m_sidebar);
    m_column->addLayout(body, 1);

    connect(m_rail, &NavRail::destinationChosen, this, [this](int destination) {
        selectPanel(desktop_pages::pageOfDestination(destination));
    });
    listenToInputs();
    relayout();
}

HomeScreen::HomeScreen(ProviderScope& scope, QWidget* parent)
    : HomeScreen(scope, HomeServices::production(), parent) {}

// The controller stops its services before the views that show them go.
HomeScreen::~HomeScreen() {
    // Runs before the QWidget destructor deletes the children, of which m_state itself is one.
    m_state->dispose();
}

void HomeScreen::listenToInputs() {
    m_scope.listen(panelProvider, this, [this](const auto&) { relayout(); });
    // syncSettingsOverlay() leaves an open panel as it is, so a new policy has to be handed to the
    // panel here.
    m_scope.listen(cloudProvider, this, [this](const auto&) {
        m_state->refreshTts();
        if (m_settingsPanel != nullptr) {
            // The panel offers the sound, speech and OBS controls the policy allows.
            m_settingsPanel->setPolicy(m_scope.watch(cloudProvider)->policy, settingsServices());
        }
        relayout();
    });
    // The station commit replaces the snapshot every second; only the event lists and the
    // loaded flag concern the layout.
    m_scope.listenSelect(
        earthquakeProvider, this,
        [](const EarthquakeSnapshot& snapshot) {
            // Compares buffer addresses, not contents. Qt lists share their data when copied, so a
            // new snapshot that carries over the same lists yields the same pointers and no
            // relayout, while a rebuilt list yields a new pointer even if its events are equal.
            return std::tuple(static_cast<const void*>(snapshot.events.constData()),
                              static_cast<const void*>(snapshot.activeEews.constData()),
                              snapshot.loaded);
        },
        [this](const auto&) { relayout(); });
    // An edit made in the settings panel comes back through here too, since the panel's change
    // action writes to settingsProvider.
    m_scope.listen(settingsProvider, this, [this](const std::shared_ptr<const Settings>& next) {
        m_state->refreshTts();
        if (m_settingsPanel != nullptr) {
            m_settingsPanel->setSettings(*next);
        }
    });
    m_scope.listen(notificationFeedProvider, this, [this](const auto&) { relayout(); });
    m_scope.listen(sourceStatusProvider, this,
                   [this](const std::shared_ptr<const SourceStatusList>& rows) {
                       if (m_settingsPanel != nullptr) {
                           m_settingsPanel->setRows(*rows);
                       }
                   });
    // A drill's bulletin is spoken when its list is set, not on every change of the drill.
    m_drillAlerts = m_scope.watch(trainingProvider)->tsunamiAlerts.constData();
    m_scope.listen(trainingProvider, this,
                   [this](const std::shared_ptr<const TrainingState>& next) {
                       const void* alerts = next->tsunamiAlerts.constData();
                       // Stores the new address and tests the old one in one step. A state that
                       // still shares the list at address A stays silent; one with a list at
                       // address B speaks once. Seeding m_drillAlerts above keeps a list that
                       // already exists at construction from counting as new.
                       if (std::exchange(m_drillAlerts, alerts) != alerts) {
                           m_state->speakTsunamiDrill();
                       }
                   });
    connect(m_state, &HomeScreenState::layoutChanged, this, &HomeScreen::relayout);
}

// Takes its values afresh from the providers and m_state, so callers pass nothing, and a run
// without changes keeps the present top bar and overlays. Order matters: the page and the top bar
// must be in place before the overlays are raised over them and before orderTabs() collects their
// children.
void HomeScreen::relayout() {
    const CloudPolicy policy = m_scope.watch(cloudProvider)->policy;
    // The page shown can differ from the stored panel while the policy pauses that panel. The
    // rail, main area, sidebar and top bar follow the page shown, and the stored choice is left
    // untouched.
    const int page = desktop_pages::shownPage(*m_scope.watch(panelProvider), policy);
    const std::shared_ptr<const EarthquakeSnapshot> snapshot = m_scope.watch(earthquakeProvider);
    m_shownPage = page;
    m_rail->setSelected(desktop_pages::destinationOf(page));
    m_main->showPage(page, snapshot->events);

    const bool sidebarShown = desktop_pages::sidebarShown(page, m_state->sidebarHidden());
    // A hidden sidebar is not fed. It gets the current lists in the same pass that shows it again,
    // before it becomes visible.
    if (sidebarShown) {
        m_sidebar->showFor(page, snapshot->activeEews, snapshot->events,
                           desktop_pages::sidebarWidth(window()->width()));
    }
    m_sidebar->setVisible(sidebarShown);

    // Holds what the top bar displays, so that equal keys mean the present bar can stay. A count
    // going from 2 to 3 replaces the bar; another pass with 3 keeps it. A new input of the bar
    // that can change needs a field here, or the bar goes stale.
    TopBarKey key{
        .page = page,
        .language = QString::number(int(viewLanguage(*this))),
        .connected = snapshot->loaded,
        .chip = {},
        .notifications = m_scope.watch(notificationFeedProvider)->size(),
        .notificationsAllowed = policy.allows(QStringLiteral("notifications")),
        .sidebarShown = sidebarShown,
    };
    // The map page gets no chip. The string serves only to compare: the chip's text followed by a
    // colour name such as "#ff0000", so a change of colour alone also replaces the bar.
    if (!snapshot->activeEews.isEmpty() && page != desktop_pages::kMap) {
        const EarthquakeEvent& first = snapshot->activeEews.first();
        key.chip =
            alert_chip::textOf(first, viewLanguage(*this)) + alert_chip::colorOf(first).name();
    }
    if (m_topBar == nullptr || key != m_topBarKey) {
        rebuildTopBar(key, snapshot->activeEews);
    }
    syncSettingsOverlay();
    syncWizard();
    orderTabs();
}

void HomeScreen::rebuildTopBar(const TopBarKey& key, const QList<EarthquakeEvent>& active) {
    m_topBarKey = key;
    const TextLanguage language = viewLanguage(*this);
    DesktopTopBarInputs inputs;
    inputs.title = desktop_pages::title(key.page, language);
    inputs.subtitle = desktop_pages::subtitle(language);
    inputs.connected = key.connected;
    if (!key.chip.isEmpty()) {
        // A non-empty chip key means that relayout() found an active event, so first() has one to
        // return.
        auto chip = std::make_unique<AlertChip>(active.first(), this);
        connect(chip.get(), &QAbstractButton::clicked, this,
                [this] { selectPanel(desktop_pages::kMap); });
        inputs.alertChip = std::move(chip);
    }
    inputs.notificationCount = int(key.notifications);
    if (key.notificationsAllowed) {
        inputs.onNotifications = [this] { openNotificationCenter(); };
    }
    inputs.onMapTools = [this] { showMapTools(); };
    inputs.onSettings = [this] { m_state->setSettingsOpen(true); };
    if (key.page == desktop_pages::kMap) {
        // Reads the flag at the moment of the click instead of capturing its value, so each click
        // flips the current state.
        inputs.onToggleSidebar = [this] { m_state->setSidebarHidden(!m_state->sidebarHidden()); };
    }
    inputs.sidebarHidden = !key.sidebarShown;
    auto* bar = new DesktopTopBar(std::move(inputs), this);
    if (m_topBar == nullptr) {
        m_column->insertWidget(0, bar);
    } else {
        // The old bar may be the sender of the click that led here.
        delete m_column->replaceWidget(m_topBar, bar);
        // The delete above frees only the layout item that replaceWidget() hands back. The old bar
        // is still a child of this window, so it is hidden at once and destroyed later from the
        // event loop.
        m_topBar->hide();
        m_topBar->deleteLater();
    }
    m_topBar = bar;
    bar->show();
}

void HomeScreen::syncSettingsOverlay() {
    if (!m_state->settingsOpen()) {
        if (m_settingsPanel != nullptr) {
            // The close request may come from the panel itself, so it is hidden now and destroyed
            // later. Clearing the pointer in the same step lets the next opening build a new
            // panel.
            m_settingsPanel->hide();
            std::exchange(m_settingsPanel, nullptr)->deleteLater();
        }
        return;
    }
    // An open panel is kept, because relayout() runs often and a rebuild would take away focus and
    // unfinished input. Its settings, policy and source rows reach it through the listeners.
    if (m_settingsPanel != nullptr) {
        return;
    }
    SettingsPanelActions actions{
        .change =
            [this](const Settings& next) {
                m_scope.read(settingsProvider).update([&next](const Settings&) { return next; });
            },
        .close = [this] { m_state->setSettingsOpen(false); },
        .save = [this] { return m_state->saveSettings(); },
        .pickLocation = [this] { m_state->startPicking(); },
        .startWizard = [this] { m_state->startWizard(); },
    };
    m_settingsPanel = new SettingsPanel(m_scope, *m_scope.watch(settingsProvider),
                                        m_scope.watch(cloudProvider)->policy,
                                        *m_scope.watch(sourceStatusProvider), settingsServices(),
                                        /*embedded=*/false, std::move(actions), this);
    m_settingsPanel->show();
    m_settingsPanel->raise();
    m_settingsPanel->setFocus(Qt::OtherFocusReason);
}

// A null pointer marks a feature the policy does not allow: with speech paused, only tts is null.
// The objects stay with m_state. Called when the panel is made and again on each cloudProvider
// change.
SettingsPanelServices HomeScreen::settingsServices() {
    const CloudPolicy policy = m_scope.watch(cloudProvider)->policy;
    const auto allows = [&policy](const char* feature) {
        return policy.allows(QString::fromLatin1(feature));
    };
    return {
        .audio = allows("audio") ? &m_state->soundPlayer() : nullptr,
        .tts = allows("speech") ? &m_state->tts() : nullptr,
        .obs = allows("obs") ? &m_state->obs() : nullptr,
    };
}

void HomeScreen::syncWizard() {
    // The wizard covers the whole window: the pages under it, the map above all, are hidden
    // so that they paint nothing and build no layers for nobody to see.
    m_main->setVisible(!m_state->showWizard());
    if (!m_state->showWizard()) {
        if (m_wizard != nullptr) {
            m_wizard->hide();
            std::exchange(m_wizard, nullptr)->deleteLater();
        }
        return;
    }
    if (m_wizard == nullptr) {
        // Finishing only starts the controller's task. The wizard is removed by a later pass that
        // finds showWizard() false.
        m_wizard = new SetupWizard(
            m_scope, *m_scope.watch(settingsProvider),
            [this](const Settings& finished) {
                startUnawaited(QStringLiteral("setup wizard"), m_state->finishWizard(finished));
            },
            m_state->tts(), this);
        // No layout manages the wizard, so it is sized by hand here and again in resizeEvent().
        m_wizard->setGeometry(rect());
        m_wizard->show();
        m_wizard->setFocus(Qt::OtherFocusReason);
    }
    m_wizard->setInput(*m_scope.watch(settingsProvider));
    // Raised on every pass, because syncSettingsOverlay() runs just before and may have put a new
    // panel on top.
    m_wizard->raise();
}

// Qt puts newly created widgets at the end of the focus chain, so a replaced top bar would be
// reached last. Each pass therefore links the regions again in the order rail, top bar, main area,
// sidebar.
void HomeScreen::orderTabs() {
    QList<QWidget*> chain;
    for (QWidget* region : {static_cast<QWidget*>(m_rail), static_cast<QWidget*>(m_topBar),
                            static_cast<QWidget*>(m_main), static_cast<QWidget*>(m_sidebar)}) {
        for (QWidget* child : region->findChildren<QWidget*>()) {
            // Tests the tab bit, which strong focus includes and click focus alone does not.
            if ((child->focusPolicy() & Qt::TabFocus) != 0) {
                chain.append(child);
            }
        }
    }
    // Links neighbours from front to back: a, b, c become a-b, then b-c. Starting at 1 means an
    // empty chain or a single widget sets nothing.
    for (qsizetype index = 1; index < chain.size(); ++index) {
        QWidget::setTabOrder(chain[index - 1], chain[index]);
    }
}

void HomeScreen::centreOn(const EarthquakeEvent& event) {
    m_scope.read(viewportProvider).setCenter(event.longitude, event.latitude);
}

void HomeScreen::selectPanel(int page) {
    const CloudPolicy policy = m_scope.watch(cloudProvider)->policy;
    if (!desktop_pages::allowed(page, policy)) {
        return;
    }
    // Settings and notifications open over the current page and return before panelProvider is
    // written, so closing them leaves the user on the same page.
    if (page == desktop_pages::kSettings) {
        m_state->setSettingsOpen(true);
        return;
    }
    if (page == desktop_pages::kNotifications) {
        openNotificationCenter();
        return;
    }
    // Only the stored panel changes here; the panelProvider listener does the layout.
    m_scope.read(panelProvider).setState(page);
    const QList<EarthquakeEvent>& active = m_scope.watch(earthquakeProvider)->activeEews;
    if (page == desktop_pages::kEarthquakes && !active.isEmpty()) {
        centreOn(active.first());
    }
}

bool HomeScreen::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Show) {
        markAfterNextFrame(*this, StartupMark::homeReady);
    }
    // A null top bar means the first layout has not got that far, and relayout() could then meet a
    // main area or sidebar that does not exist yet.
    if (mayChangeViewLanguage(*event) && m_topBar != nullptr) {
        relayout();
    }
    return handled;
}

void HomeScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_wizard != nullptr) {
        m_wizard->setGeometry(rect());
    }
    // The sidebar's width is derived from the window's width, so a resize needs a new pass.
    relayout();
}

void HomeScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Picking has its own Esc on the map page; pushed pages and the map info sheet theirs.
    if (m_state->settingsOpen()) {
        m_state->setSettingsOpen(false);
    } else {
        // With no settings open, the base class leaves Esc unaccepted, so it goes on to the parent
        // widget.
        QWidget::keyPressEvent(event);
    }
}
}  // namespace varnek
