#pragma once

// The setup wizard at one step, as a first run in the gallery's language shows it: a home
// point already typed, and a speech service with two installed voices.

#include <QAbstractButton>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <memory>

#include "clock/clock.h"
#include "gallery_registry.h"
#include "map/map_view.h"
#include "map/static_layers.h"
#include "platform/audio/speech_engine.h"
#include "platform/secrets/memory_secure_store.h"
#include "services/tts/tts_service.h"
#include "state/clock_provider.h"
#include "state/cloud_api_provider.h"
#include "state/sources/cloud_providers.h"
#include "ui/settings/setup_wizard.h"

namespace varnek::gallery {

// Two installed voices that speak nothing: the gallery only shows them in the list.
class TwoSampleVoices final : public SpeechEngine {
public:
    bool available() const override { return true; }
    QString failure() const override { return {}; }
    QList<SpeechVoice> voices() const override {
        return {{QStringLiteral("Microsoft Huihui Desktop"), QStringLiteral("zh-CN")},
                {QStringLiteral("Microsoft Zira Desktop"), QStringLiteral("en-US")}};
    }
    void speak(const SpeechRequest&, bool) override { Q_EMIT finished(); }
    void purge() override {}
};

// Runs the event loop until ready() or five seconds have passed.
inline void spinUntil(const std::function<bool()>& ready) {
    const QDeadlineTimer deadline(5'000);
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (ready() || deadline.hasExpired()) {
            loop.quit();
        }
    });
    poll.start(20);
    if (!ready()) {
        loop.exec();
    }
}

class SetupWizardHost : public QWidget {
public:
    SetupWizardHost(const GalleryContext& context, int step) {
        Clock& clock = context.clock;
        m_scope.overrideWith(clockProvider, [&clock](ProviderScope&) {
            return std::make_unique<Instance<Clock>>(
                std::shared_ptr<Clock>(std::shared_ptr<Clock>{}, &clock));
        });
        m_scope.overrideWith(cloudAccountProvider, [&clock](ProviderScope& scope) {
            return std::make_unique<CloudAccount>(scope.read(cloudApiProvider), clock,
                                                  std::make_shared<MemorySecureStore>());
        });
        m_tts =
            std::make_unique<TtsService>(clock, [] { return std::make_unique<TwoSampleVoices>(); });
        m_tts->init();
        spinUntil([this] { return !m_tts->voices().isEmpty(); });

        Settings settings;
        settings.appLanguage = context.languageCode;
        settings.ttsLanguage = context.languageCode;
        settings.localName = QStringLiteral("千代田区");
        settings.localLat = QStringLiteral("35.6812");
        settings.localLon = QStringLiteral("139.7671");
        settings.soundShindo1 = 4.75;
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        m_wizard = new SetupWizard(
            m_scope, settings, [](const Settings&) {}, *m_tts, this);
        column->addWidget(m_wizard);
        for (int pressed = 0; pressed < step; ++pressed) {
            m_wizard->findChild<QAbstractButton*>(QStringLiteral("next"))->click();
        }
        // The home screen has the land and coasts loaded by the time the wizard shows.
        StaticLayers::instance().ensureLoaded();
        spinUntil([] { return StaticLayers::instance().loaded(); });
        if (auto* map = m_wizard->findChild<MapView*>()) {
            spinUntil([map] { return map->isSettled(); });
        }
    }

    ~SetupWizardHost() override {
        delete m_wizard;
        m_tts->dispose();
    }

private:
    ProviderScope m_scope;
    std::unique_ptr<TtsService> m_tts;
    SetupWizard* m_wizard = nullptr;
};

}  // namespace varnek::gallery
