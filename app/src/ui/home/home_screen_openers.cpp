/*
 * Opens the pages that lie over the home screen and wires the callbacks of the menu and map pages
 * to them. An opener first checks the policy, and where needed a source or service, then pushes a
 * factory through pushGated(). The gate may run that factory again long after the opener has
 * returned, so factories read settings when they run and hold the stack, controller or home screen
 * through guarded pointers. Edits made in a page go to settingsProvider or the controller, and
 * listeners carry the resulting settings back to the page.
 */
#include <QPointer>

#include <coroutine>

#include "async/unawaited_task.h"
#include "map/geodata_providers.h"
#include "session/home_screen_state.h"
#include "state/clock_provider.h"
#include "state/settings_provider.h"
#include "state/sources/cloud_providers.h"
#include "ui/dmdata/dmdata_settings_page.h"
#include "ui/gate/cloud_feature_gate.h"
#include "ui/home/home_screen.h"
#include "ui/layout/desktop_pages.h"
// map_page.h's card accessors need the cards' classes.
#include "ui/cenc/cenc_intensity_page.h"
#include "ui/layout/page_stack.h"
#include "ui/local_station/local_station_map_card.h"
#include "ui/local_station/local_station_page.h"
#include "ui/map_page/map_page.h"
#include "ui/map_page/map_tools_sheet.h"
#include "ui/menu/menu_page.h"
#include "ui/notifications/notification_center_page.h"
#include "ui/pages/gated_page.h"
#include "ui/shindo/shindo_legend.h"
#include "ui/shindo/shindo_ranking.h"

namespace varnek {

namespace {

// Finds the stack now but pops it later, when the page asks to close. The guarded pointer makes
// the callback do nothing if there was no stack or it has since been destroyed.
std::function<void()> popperOf(const QWidget& view) {
    return [stack = QPointer<PageStack>(PageStack::of(&view))] {
        if (stack) {
            stack->pop();
        }
    };
}

// Resumes its coroutine once the watched page has gone (at once when it has already).
struct PageClosedAwaiter {
    QPointer<QWidget> page;

    // Also covers a push that returned null outside a page stack: the coroutine then goes on
    // without waiting.
    bool await_ready() const { return page.isNull(); }
    void await_suspend(std::coroutine_handle<> waiting) const {
        // There is no context object, so the connection lasts as long as the page. The coroutine
        // resumes inside the destroyed signal, when the page's derived parts are already gone, so
        // code after the wait must not use the page.
        QObject::connect(page.data(), &QObject::destroyed, [waiting] { waiting.resume(); });
    }
    void await_resume() const {}
};

}  // namespace

// Every page opened over the home screen sits in the gate of its feature, so a policy change
// while it is open pauses it; the page is made (again) by the gate whenever it is allowed.
QWidget* HomeScreen::pushGated(const QString& feature, const std::optional<QString>& source,
                               std::function<std::unique_ptr<QWidget>()> page) {
    return pushGatedPage(*this, m_scope, feature, source, std::move(page));
}

// This check keeps a paused feature from opening at all; the gate around the pushed page handles a
// policy that changes afterwards.
void HomeScreen::openNotificationCenter() {
    if (!m_scope.watch(cloudProvider)->policy.allows(QStringLiteral("notifications"))) {
        return;
    }
    pushGated(QStringLiteral("notifications"), std::nullopt,
              [&scope = m_scope, close = popperOf(*this)] {
                  return std::make_unique<NotificationCenterPage>(scope, close);
              });
}

void HomeScreen::openDmdataPage() {
    const CloudPolicy policy = m_scope.watch(cloudProvider)->policy;
    // Both are required: an allowed feature without its source opens nothing.
    if (!policy.allows(QStringLiteral("dmdata")) || !policy.source(QStringLiteral("dmdata"))) {
        return;
    }
    pushGated(
        QStringLiteral("dmdata"), QStringLiteral("dmdata"),
        [&scope = m_scope, state = QPointer<HomeScreenState>(m_state), close = popperOf(*this)] {
            auto page = std::make_unique<DmdataSettingsPage>(
                dmdataPageServices(scope), *scope.watch(settingsProvider),
                [&scope](const Settings& next) {
                    scope.read(settingsProvider).update([&next](const Settings&) { return next; });
                },
                close,
                [state, close] {
                    // Saved settings are applied before the page closes, and skipped if the
                    // controller has gone. The page closes either way.
                    if (state) {
                        state->applySavedSettings();
                    }
                    close();
                });
            // The page's own edits travel this way as well: its change callback writes
            // settingsProvider, and this listener hands the result to setSettings().
            scope.listen(settingsProvider, page.get(),
                         [shown = page.get()](const std::shared_ptr<const Settings>& next) {
                             shown->setSettings(*next);
                         });
            return page;
        });
}

QCoro::Task<void> HomeScreen::openLocalStationPage() {
    const CloudPolicy policy = m_scope.watch(cloudProvider)->policy;
    const QString feature = QStringLiteral("localStation");
    if (!policy.allows(feature) || !HomeScreenState::stations(policy, feature)) {
        co_return;
    }
    QWidget* page = pushGated(
        feature, feature,
        [&scope = m_scope, state = QPointer<HomeScreenState>(m_state),
         &server = m_state->localStations(), &clock = m_scope.read(clockProvider).get(),
         close = popperOf(*this)] {
            // Built inside the factory, so a page that the gate makes again starts with the
            // current setting and not the one from the first opening.
            const LocalStationSwitch serverSwitch{
                .enabled = scope.watch(settingsProvider)->localStationEnabled,
                .setEnabled =
                    [state](bool enabled) {
                        if (state) {
                            state->setLocalStationEnabled(enabled);
                        }
                    },
            };
            auto page = std::make_unique<LocalStationPage>(server, clock, serverSwitch, close);
            scope.listen(settingsProvider, page.get(),
                         [shown = page.get()](const std::shared_ptr<const Settings>& next) {
                             shown->setServerEnabled(next->localStationEnabled);
                         });
            return page;
        });
    // Named, not a temporary of the co_await: GCC 12 destroys such a temporary twice, and a
    // QPointer released twice frees its tracking block under the live page.
    PageClosedAwaiter closed{page};
    // Either the page or this home screen may be gone on resumption, so nothing after this point
    // may use them.
    co_await closed;
}

void HomeScreen::openCencIntensityPage() {
    const CloudPolicy policy = m_scope.watch(cloudProvider)->policy;
    // Feature and source have different names here, cencIntensity and cencList, and the push below
    // must use the same pair.
    if (!policy.allows(QStringLiteral("cencIntensity")) ||
        !policy.source(QStringLiteral("cencList"))) {
        return;
    }
    pushGated(QStringLiteral("cencIntensity"), QStringLiteral("cencList"),
              [&scope = m_scope] { return std::make_unique<CencIntensityPage>(scope); });
}

void HomeScreen::openMomentTensorPage() {
    // The inputs are only tested here and then dropped; the factory asks for them again when it
    // builds the page.
    if (!m_scope.watch(cloudProvider)->policy.allows(QStringLiteral("momentTensor")) ||
        !momentTensorInputs()) {
        return;
    }
    pushGated(
        QStringLiteral("momentTensor"), std::nullopt,
        [home = QPointer<HomeScreen>(this), close = popperOf(*this)]() -> std::unique_ptr<QWidget> {
            // Asked on each run, because the home screen or its service may have gone since the
            // push.
            const std::optional<MomentTensorViewInputs> inputs =
                home ? home->momentTensorInputs() : std::nullopt;
            if (!inputs) {
                // The home screen has gone; the page has nothing left to show.
                return std::make_unique<QWidget>();
            }
            return std::make_unique<MomentTensorPage>(*inputs, close);
        });
}

std::optional<MomentTensorViewInputs> HomeScreen::momentTensorInputs() {
    MomentTensorService* service = m_state->momentTensors();
    // The inputs refer to the service directly, so a missing one must be caught before they are
    // built.
    if (service == nullptr) {
        return std::nullopt;
    }
    return MomentTensorViewInputs{*service, m_scope.read(epicenterRegionsProvider).get(),
                                  m_scope.read(clockProvider).get()};
}

void HomeScreen::showMapTools() {
    // The qualified name is needed: inside this method a plain showMapTools would find the member
    // and not the free function.
    varnek::showMapTools(m_scope, *m_state, window());
}

MenuActions HomeScreen::menuActions() {
    // Makes one callback per page. The inner lambda copies page, as the parameter is gone when the
    // menu calls it. Going through selectPanel() means the policy is checked at the click, not
    // when the menu is built.
    const auto select = [this](int page) { return [this, page] { selectPanel(page); }; };
    return {
        .settings = select(desktop_pages::kSettings),
        .notifications = select(desktop_pages::kNotifications),
        .liveVideo = select(desktop_pages::kLiveVideo),
        .momentTensor = [this] { openMomentTensorPage(); },
        .mapInfo = [this] { showMapTools(); },
        .cencIntensity = [this] { openCencIntensityPage(); },
        .localStations =
            [this] { startUnawaited(QStringLiteral("LAN station page"), openLocalStationPage()); },
        .dmdata = [this] { openDmdataPage(); },
        .back = select(desktop_pages::kMap),
        .drillStarted = select(desktop_pages::kMap),
    };
}

// The map page takes a plain callback that cannot await, so the task is handed to
// startUnawaited().
QWidget* HomeScreen::makeMapPage(QWidget* parent) {
    return new MapPage(
        m_scope, *m_state,
        [this] { startUnawaited(QStringLiteral("LAN station page"), openLocalStationPage()); },
        parent);
}

}  // namespace varnek
