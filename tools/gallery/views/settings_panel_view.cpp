// The settings panel over a window just wide enough not to be compact, with default settings,
// an OBS recorder and a speech service with two installed voices, as tall as its whole main
// page so that every section shows.

#include <QCoreApplication>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSize>

#include <memory>

#include "clock/clock.h"
#include "gallery_registry.h"
#include "l10n/app_locale.h"
#include "l10n/app_localizations_delegate.h"
#include "platform/secrets/memory_secure_store.h"
#include "reactive/provider_scope.h"
#include "services/obs/obs_recorder.h"
#include "setup_wizard_host.h"
#include "state/clock_provider.h"
#include "state/cloud_api_provider.h"
#include "state/sources/cloud_providers.h"
#include "theme/app_breakpoints.h"
#include "theme/app_theme.h"
#include "ui/settings/settings_panel.h"
#include "ui/widgets/view_theme.h"

namespace varnek::gallery {
namespace {

class SettingsPanelHost final : public QWidget {
public:
    static constexpr int kWidth = int(AppBreakpoints::kCompactBelow);
    // The gallery lays the view out in one pass, where wrapped lines may take a little more.
    static constexpr int kSlack = 40;

    explicit SettingsPanelHost(const GalleryContext& context)
        : m_recorder(context.clock),
          m_tts(context.clock, [] { return std::make_unique<TwoSampleVoices>(); }) {
        Clock& clock = context.clock;
        m_tts.init();
        spinUntil([this] { return !m_tts.voices().isEmpty(); });
        m_scope.overrideWith(clockProvider, [&clock](ProviderScope&) {
            return std::make_unique<Instance<Clock>>(
                std::shared_ptr<Clock>(std::shared_ptr<Clock>{}, &clock));
        });
        m_scope.overrideWith(cloudAccountProvider, [&clock](ProviderScope& scope) {
            return std::make_unique<CloudAccount>(scope.read(cloudApiProvider), clock,
                                                  std::make_shared<MemorySecureStore>());
        });
        // Measured once in a tall window of its own, so that every row has its real size.
        {
            QWidget probe;
            probe.setAttribute(Qt::WA_DontShowOnScreen);
            provideAppLocalizations(probe, appLocaleFromSetting(context.languageCode));
            provideAppTheme(probe, context.theme);
            probe.resize(kWidth, 4000);
            const SettingsPanel* measured = makePanel(context, probe);
            probe.show();
            QCoreApplication::processEvents();
            m_height = fullHeight(*measured);
            // Wrapped lines may still need a little more than their layouts promise.
            probe.resize(kWidth, m_height);
            QCoreApplication::processEvents();
            m_height +=
                measured->findChild<QScrollArea*>()->verticalScrollBar()->maximum() + kSlack;
        }
        m_panel = makePanel(context, *this);
        // The image is the whole page: a scroll bar would only hide its right edge.
        m_panel->findChild<QScrollArea*>()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }

    ~SettingsPanelHost() override {
        delete m_panel;
        m_tts.dispose();
    }

    QSize sizeHint() const override { return {kWidth, m_height}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), viewTheme(*this)->pageBackground);
    }

private:
    SettingsPanel* makePanel(const GalleryContext& context, QWidget& parent) {
        Settings settings;
        settings.appLanguage = context.languageCode;
        SettingsPanelActions actions{
            .change = {},
            .close = {},
            .save = {},
            .pickLocation = [] {},
            .startWizard = [] {},
        };
        return new SettingsPanel(m_scope, settings, {}, {}, {.tts = &m_tts, .obs = &m_recorder},
                                 /*embedded=*/false, std::move(actions), &parent);
    }

    // The header, the whole scrolled list at the panel's width and the footer.
    static int fullHeight(const SettingsPanel& panel) {
        QWidget* list = panel.findChild<QScrollArea*>()->widget();
        const int width = panel.width();
        const int listHeight =
            list->hasHeightForWidth() ? list->heightForWidth(width) : list->sizeHint().height();
        return panel.findChild<QWidget*>(QStringLiteral("panelHeader"))->sizeHint().height() +
               listHeight +
               panel.findChild<QWidget*>(QStringLiteral("panelFooter"))->sizeHint().height();
    }

    ProviderScope m_scope;
    ObsRecorder m_recorder;
    TtsService m_tts;
    SettingsPanel* m_panel = nullptr;
    int m_height = 800;
};

const GalleryRegistration kSettingsPanel{
    QStringLiteral("settings_panel"), QSize(SettingsPanelHost::kWidth, 0),
    [](const GalleryContext& context) { return std::make_unique<SettingsPanelHost>(context); }};

}  // namespace
}  // namespace varnek::gallery
