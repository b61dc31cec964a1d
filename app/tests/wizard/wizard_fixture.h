/*
 * Puts a real setup wizard on screen and gives a test short ways to find its widgets, press its
 * buttons and read back the resulting settings. The constructor makes the provider scope; open()
 * then overrides the city catalogue in it, starts speech if the test has not, and builds and shows
 * the wizard. A test that needs particular voices therefore calls startSpeech() before open(). The
 * scope and the speech service run on one shared virtual clock.
 */
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "config/settings.h"
#include "config/settings_json.h"
#include "map/layers/cities/city_catalog_provider.h"
#include "reactive/provider_scope.h"
#include "services/tts/tts_service.h"
#include "state/sources/cloud_providers.h"
#include "support/eventually.h"
#include "support/fakes/fake_cloud_account.h"
#include "support/fakes/scripted_speech_engine.h"
#include "support/qt_printers.h"
#include "support/scope_clock.h"
#include "support/virtual_clock.h"
#include "texts/wizard_strings.h"
#include "ui/settings/setup_wizard.h"

namespace varnek::testing {

// A setup wizard over a scope with a small city catalogue and a speech service whose engine
// the test scripts. Whatever the wizard hands over lands in `handedOver`.
class WizardFixture : public ::testing::Test {
protected:
    enum class Catalogue { small, loading };

    WizardFixture() { freshScope(); }
    // The wizard was built on the speech service, so it goes before the service is disposed. A
    // test that never started speech has no service to dispose.
    ~WizardFixture() override {
        wizard.reset();
        if (tts) {
            tts->dispose();
        }
    }

    // The speech service with these installed voices, once its worker has answered.
    void startSpeech(QList<SpeechVoice> voices) {
        script.voices = std::move(voices);
        tts = std::make_unique<TtsService>(clock, script.factory());
        tts->init();
        // A reported status also ends the wait, so an engine that yields no voices can still get
        // past here.
        ASSERT_TRUE(testing::eventually(
            [this] { return !tts->voices().isEmpty() || tts->status().has_value(); }));
    }

    // A new scope, so a new catalogue can be put in; any wizard goes first.
    void freshScope() {
        // The wizard was given a reference to the old scope, so it must be gone before that scope
        // is replaced.
        wizard.reset();
        scopeHolder = std::make_unique<ProviderScope>();
        useClock(scope(), clock);
        scope().overrideWith(cloudAccountProvider,
                             [](ProviderScope&) { return std::make_unique<FakeAccount>(); });
    }
    ProviderScope& scope() { return *scopeHolder; }

    SetupWizard& open(const Settings& settings = Settings{}, Catalogue catalogue = Catalogue::small,
                      QSize size = QSize(1000, 760)) {
        scope().overrideWith(cityCatalogProvider, [catalogue](ProviderScope&) {
            AsyncValue<CityCatalog> value;
            // For `loading` the value stays unset, so the wizard starts without a catalogue.
            if (catalogue == Catalogue::small) {
                value.value = CityCatalog::parse(
                    R"({"cities": [["東京", 35.6895, 139.6917, 0, 13960000],
                                   ["大阪", 34.6937, 135.5023, 0, 2700000],
                                   ["札幌", 43.0618, 141.3545, 1, 1970000]]})");
            }
            return std::make_unique<CityCatalogNotifier>(
                std::make_shared<const AsyncValue<CityCatalog>>(std::move(value)));
        });
        if (!tts) {
            startSpeech({{QStringLiteral("Huihui"), QStringLiteral("zh-CN")}});
        }
        wizard = std::make_unique<SetupWizard>(
            scope(), settings, [this](const Settings& done) { handedOver = done; }, *tts);
        wizard->resize(size);
        wizard->show();
        QApplication::setActiveWindow(wizard.get());
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this method
        // returns a reference.
        EXPECT_TRUE(QTest::qWaitForWindowActive(wizard.get()));
        return *wizard;
    }

    template <class W = QWidget>
    W* child(const char* name) const {
        return wizard->findChild<W*>(QString::fromLatin1(name));
    }
    QString labelText(const char* name) const {
        auto* label = child<QLabel>(name);
        // A missing label yields text such as "<no title>", so a failed comparison names the
        // widget instead of dereferencing null.
        return label != nullptr ? label->text()
                                : QStringLiteral("<no %1>").arg(QLatin1String(name));
    }
    void press(const char* name) {
        auto* button = child<QAbstractButton>(name);
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }
    // Moves forward only: from step 1, goToStep(3) presses "next" twice and goToStep(0) does
    // nothing.
    void goToStep(int step) {
        while (wizard->step() < step) {
            press("next");
        }
    }
    static QByteArray asJson(const Settings& settings) {
        return settings_json::serialize(settings);
    }

    // Declared first, so it is destroyed last, after the scope and speech service that use it.
    VirtualClock clock;
    std::unique_ptr<ProviderScope> scopeHolder;
    EngineScript script;
    std::unique_ptr<TtsService> tts;
    std::unique_ptr<SetupWizard> wizard;
    // Empty until the wizard's callback runs; a later call overwrites the earlier settings, and
    // freshScope() does not clear it.
    std::optional<Settings> handedOver;
};

}  // namespace varnek::testing
