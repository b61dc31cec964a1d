#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "config/settings.h"
#include "config/settings_service.h"
#include "services/cloud/cloud_policy.h"
#include "state/source_status_provider.h"
#include "texts/localized_text.h"
#include "ui/settings/sections/settings_page_builder.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace varnek {

class AudioService;
class ObsRecorder;
class ProviderScope;
class SettingsEntryRow;
class SourceStatusPage;
class TtsService;
class WizardField;

struct SettingsPanelActions {
    std::function<void(const Settings&)> change;  // every edit, at once; writes nothing
    std::function<void()> close;                  // hides the panel; writes and undoes nothing
    // Writes the current settings, re-applies them and hides the panel once written; answers
    // why nothing was written.
    std::function<QCoro::Task<SettingsService::SaveFailure>()> save;
    std::function<void()> pickLocation;  // empty: the button is disabled
    std::function<void()> startWizard;   // empty: no wizard entry
};

// What the policy lets the panel offer; each is null while paused.
struct SettingsPanelServices {
    AudioService* audio = nullptr;
    TtsService* tts = nullptr;
    ObsRecorder* obs = nullptr;
};

// The one screen on which the user changes the running program's settings. Every control hands
// a copy of the settings the panel was last given, with its own field replaced, to the change
// action; the file is written only by Save & Close and the sub-pages' close actions, through
// the save action. When that write fails the panel stays, says why above the button, and a
// new press tries again.
//
// Besides its main page it shows the plugin, source-status and DMDATA pages in its own frame,
// each while its flag is set and the policy allows it; a flag whose gate closes stays set, so
// the page comes back when the gate opens again. Not embedded, it places itself kWidth wide
// along the right edge of its parent, or over all of it in a compact window; embedded, it
// fills what its parent gives it and, in a compact window, folds its sections into groups.
class SettingsPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 360;

    enum class Page { main, plugins, sourceStatus, dmdata };

    SettingsPanel(ProviderScope& scope, Settings settings, CloudPolicy policy,
                  SourceStatusList rows, SettingsPanelServices services, bool embedded,
                  SettingsPanelActions actions, QWidget* parent = nullptr);
    ~SettingsPanel() override;

    // Newer inputs while the panel is open. New settings change the controls in place; a new
    // policy or new services lay the panel out again, keeping its flags.
    void setSettings(const Settings& settings);
    void setRows(const SourceStatusList& rows);
    void setPolicy(const CloudPolicy& policy, SettingsPanelServices services);

    const Settings& settings() const { return m_settings; }
    Page shownPage() const { return m_shownPage; }
    // The main page folds its sections into groups (embedded in a compact window).
    bool grouped() const;
    // The save failure shown above the button; empty while there is none.
    QString saveError() const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Page chosenPage() const;
    bool compact() const;
    void rebuild();
    QWidget* mainPage();
    QWidget* pageHeader(QWidget* parent, bool grouped);
    QWidget* subPage(Page page);
    void fold(QVBoxLayout* list, QWidget* parent, bool grouped,
              std::vector<SettingsPageBuilder::Item> items);
    void followField(WizardField* field, QString Settings::*key);
    void refreshCoordinateNotes();
    void placeInParent();
    void orderTabs();
    void openAbout();
    void openAccount();
    void openTerms();
    void leaveSubPages(bool keepPlugins);
    QCoro::Task<void> saveAndClose();
    void showSaveError();

    ProviderScope& m_scope;
    Settings m_settings;
    CloudPolicy m_policy;
    SourceStatusList m_rows;
    SettingsPanelServices m_services;
    bool m_embedded;
    SettingsPanelActions m_actions;

    bool m_showSourceStatus = false;
    bool m_showPlugins = false;
    bool m_showDmdata = false;
    // Kept across rebuilds: what is typed and the caret stay.
    WizardField* m_name;
    WizardField* m_lat;
    WizardField* m_lon;
    QHash<QString, bool> m_groupExpanded;  // by group key
    std::optional<QString> m_saveFailure;
    bool m_saving = false;

    // What the shown page was built for.
    Page m_shownPage = Page::main;
    bool m_builtCompact = false;
    TextLanguage m_builtLanguage = TextLanguage::zh;
    std::vector<std::function<void(const Settings&)>> m_followers;
    QVBoxLayout* m_column;
    QWidget* m_page = nullptr;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_saveErrorLabel = nullptr;
    QPointer<SettingsEntryRow> m_statusEntry;
    QPointer<SourceStatusPage> m_statusPage;
};

}  // namespace varnek
