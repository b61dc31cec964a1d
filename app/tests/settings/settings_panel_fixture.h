/*
 * Gives the settings tests a real SettingsPanel in a shown window, with the home screen's part
 * played by the fixture. An edit in the panel runs the change action, which records the copy,
 * makes it the published one and hands it back to the panel; a save writes the published copy to a
 * settings file in a temporary folder. Tests call open first, since the lookups go through the
 * panel it creates, and then read the recorded changes, the counters or the file.
 */
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "config/settings.h"
#include "config/settings_json.h"
#include "config/settings_service.h"
#include "l10n/app_locale.h"
#include "l10n/app_localizations_delegate.h"
#include "reactive/provider_scope.h"
#include "state/sources/cloud_providers.h"
#include "support/fakes/fake_cloud_account.h"
#include "support/fakes/fake_secure_store.h"
#include "support/fakes/no_dmdata.h"
#include "support/interface_language.h"
#include "support/qt_printers.h"
#include "support/scope_clock.h"
#include "support/virtual_clock.h"
#include "ui/layout/page_stack.h"
#include "ui/settings/sections/settings_entry_row.h"
#include "ui/settings/settings_panel.h"

namespace varnek::testing {

// A settings panel in a window of its own, over a page stack, a virtual clock and a temporary
// data folder with the in-memory secure store. The change action plays the home screen: it
// records the copy, publishes it back to the panel and lets the window's language follow
// appLanguage. The save action writes the published settings with the real settings file and
// closes the panel once written.
struct PanelOptions {
    Settings settings = {};
    CloudPolicy policy = {};
    SourceStatusList rows = {};
    SettingsPanelServices services = {};
    // An embedded panel is laid out to fill its parent; otherwise the panel places itself over the
    // host.
    bool embedded = false;
    QSize window = QSize(1100, 800);
    // When false, this action is left empty, as is the one for picking below, which lets tests see
    // how the panel looks without it.
    bool wizard = true;
    bool picking = true;
};

class SettingsPanelFixture : public ::testing::Test {
protected:
    // The overrides have to be in the scope before open builds a panel, because the panel reads
    // its providers from there.
    SettingsPanelFixture() {
        useClock(scope, clock);
        scope.overrideWith(cloudAccountProvider,
                           [](ProviderScope&) { return std::make_unique<FakeAccount>(); });
        useNoDmdata(scope);
    }
    // The widgets go first, while published, changes and the counters still exist. By member order
    // alone those would be destroyed before the stack, yet the panel's actions write to them.
    ~SettingsPanelFixture() override { stack.reset(); }

    // May be called repeatedly within a test: each call replaces the window and the panel, so
    // widget pointers from before are no longer valid. The recorded changes and the counters run
    // on across calls.
    SettingsPanel& open(PanelOptions options = {}) {
        published = options.settings;
        auto host = std::make_unique<QWidget>();
        host->setObjectName(QStringLiteral("host"));
        QWidget* hostView = host.get();
        stack = std::make_unique<PageStack>(std::move(host));
        // Needs both published and the stack, and comes before the panel is built so that its
        // first texts are already in the right language.
        followLanguage();
        SettingsPanelActions actions{
            .change = [this](const Settings& next) { publish(next); },
            .close = [this] { ++closes; },
            .save = [this] { return save(); },
            .pickLocation = {},
            .startWizard = {},
        };
        if (options.picking) {
            actions.pickLocation = [this] { ++picks; };
        }
        if (options.wizard) {
            actions.startWizard = [this] { ++wizards; };
        }
        panel = new SettingsPanel(scope, options.settings, options.policy, options.rows,
                                  options.services, options.embedded, std::move(actions), hostView);
        if (options.embedded) {
            auto* column = new QVBoxLayout(hostView);
            column->setContentsMargins(0, 0, 0, 0);
            column->addWidget(panel);
        }
        stack->resize(options.window);
        stack->show();
        QApplication::setActiveWindow(stack.get());
        // Focus and key events only work as they do for a user once the window is active.
        EXPECT_TRUE(QTest::qWaitForWindowActive(stack.get()));
        return *panel;
    }

    // What the home screen does with a change: publish it and follow its language.
    void publish(const Settings& next) {
        // The language follows before the panel gets the new settings, so whatever it redraws for
        // them uses the new texts.
        changes.push_back(next);
        published = next;
        followLanguage();
        if (panel != nullptr) {
            panel->setSettings(next);
        }
    }
    void followLanguage() {
        provideAppLocalizations(*stack, appLocaleFromSetting(published.appLanguage));
    }

    // A failure value that tests false means the file was written. Only then does hidden go up, so
    // saves counts attempts and hidden counts successes.
    QCoro::Task<SettingsService::SaveFailure> save() {
        ++saves;
        const SettingsService::SaveFailure failure = co_await service.save(published);
        if (!failure) {
            ++hidden;
        }
        co_return failure;
    }

    // Gives null both when no widget has the name and when the one that has it is of another type.
    // Tests use this to show that a row is left out.
    template <class W = QWidget>
    W* child(const QString& name) const {
        return panel->findChild<W*>(name);
    }
    template <class W = QWidget>
    W* child(const char* name) const {
        return child<W>(QString::fromLatin1(name));
    }
    void press(const char* name) {
        auto* button = child<QAbstractButton>(name);
        // A failed assertion leaves only this helper, not the test that called it.
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }
    SettingsEntryRow* entry(const char* name) const { return child<SettingsEntryRow>(name); }
    QString labelText(const char* name) const {
        auto* label = child<QLabel>(name);
        // The placeholder turns a missing label into a readable mismatch instead of a crash.
        return label != nullptr ? label->text()
                                : QStringLiteral("<no %1>").arg(QLatin1String(name));
    }

    QString settingsPath() const {
        return QDir(dir.path()).filePath(QStringLiteral("settings.json"));
    }
    // Null means that the file could not be opened, which is how tests see that nothing has been
    // saved.
    std::optional<QJsonObject> file() const {
        QFile stored(settingsPath());
        if (!stored.open(QIODevice::ReadOnly)) {
            return std::nullopt;
        }
        return QJsonDocument::fromJson(stored.readAll()).object();
    }
    // The keys whose values differ between two records.
    static QStringList differingKeys(const Settings& a, const Settings& b) {
        // Compares the serialized form, so fields need no listing here. Only the keys of the first
        // record are walked, and they come sorted by name.
        const QJsonObject left = QJsonDocument::fromJson(settings_json::serialize(a)).object();
        const QJsonObject right = QJsonDocument::fromJson(settings_json::serialize(b)).object();
        QStringList keys;
        for (auto it = left.begin(); it != left.end(); ++it) {
            if (right.value(it.key()) != it.value()) {
                keys.append(it.key());
            }
        }
        return keys;
    }

    InterfaceLanguage chinese{QStringLiteral("zh")};
    QTemporaryDir dir;
    std::shared_ptr<FakeSecureStore> store = std::make_shared<FakeSecureStore>();
    SettingsService service{dir.path(), store};
    // Declared before the scope that uses it, and therefore destroyed after it.
    VirtualClock clock;
    ProviderScope scope;
    std::unique_ptr<PageStack> stack;
    SettingsPanel* panel = nullptr;
    Settings published;
    std::vector<Settings> changes;
    int closes = 0;
    int saves = 0;
    int hidden = 0;
    int picks = 0;
    int wizards = 0;
};

}  // namespace varnek::testing
