/*
 * Builds the settings panel out of one page widget at a time and replaces that page when the
 * chosen page, the policy, the compactness or the language changes. Edits travel in a circle: a
 * control hands a changed copy of the settings to the change action, and m_settings itself moves
 * on only when setSettings is called, which then runs the followers the current page has
 * registered. The three text fields belong to the panel and are lent to the main page, so typed
 * text outlives a rebuild. Saving is a coroutine whose failure is stored in the panel and shown by
 * whichever main page is up.
 */
#include "ui/settings/settings_panel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "async/alive_guard.h"
#include "async/unawaited_task.h"
#include "reactive/provider_scope.h"
#include "state/clock_provider.h"
#include "texts/view_language_code.h"
#include "theme/app_breakpoints.h"
#include "theme/app_font.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "ui/about/about_page.h"
#include "ui/account/cloud_center_page.h"
#include "ui/dmdata/dmdata_settings_page.h"
#include "ui/language/language_events.h"
#include "ui/language/view_language.h"
#include "ui/layout/page_stack.h"
#include "ui/legal/terms_document_dialog.h"
#include "ui/pages/plugin_page.h"
#include "ui/pages/pushed_page.h"
#include "ui/settings/save_failure_notice.h"
#include "ui/settings/sections/settings_entries.h"
#include "ui/settings/sections/settings_entry_row.h"
#include "ui/settings/sections/settings_group.h"
#include "ui/settings/sections/settings_sections.h"
#include "ui/settings/sections/version_banner.h"
#include "ui/settings/setup_wizard_location.h"
#include "ui/settings/setup_wizard_parts.h"
#include "ui/source_status/source_status_page.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/view_theme.h"

namespace varnek {
namespace {

constexpr LocalizedText kPanelTitle{u"设置", u"Settings", u"設定", u"설정"};
constexpr LocalizedText kPanelClose{u"关闭", u"Close", u"閉じる", u"닫기"};
constexpr LocalizedText kSaveAndClose{u"保存并关闭", u"Save & Close", u"保存して閉じる",
                                      u"저장하고 닫기"};

// A hairline between the entries and the sections.
class PanelDivider final : public QWidget {
public:
    // The height of 9 leaves 4 pixels above and 4 below the one-pixel line painted at y = 4.
    explicit PanelDivider(QWidget* parent) : QWidget(parent) { setFixedHeight(9); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(QRect(0, 4, width(), 1), viewTheme(*this)->divider.color);
    }
};

// Takes a widget out of the tree now and deletes it from the event loop. Once it has no parent,
// findChild and isAncestorOf on the panel no longer reach it, which the focus search in rebuild
// relies on. The null it returns lets the caller clear its own pointer in the same statement; a
// null argument is allowed.
QWidget* retiredLater(QWidget* old) {
    if (old != nullptr) {
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    return nullptr;
}

}  // namespace

// The fields read m_settings, not the parameter, which has been moved from by then. This holds
// because m_settings is declared ahead of the fields and members are initialised in the order of
// their declaration.
SettingsPanel::SettingsPanel(ProviderScope& scope, Settings settings, CloudPolicy policy,
                             SourceStatusList rows, SettingsPanelServices services, bool embedded,
                             SettingsPanelActions actions, QWidget* parent)
    : QWidget(parent),
      m_scope(scope),
      m_settings(std::move(settings)),
      m_policy(std::move(policy)),
      m_rows(std::move(rows)),
      m_services(services),
      m_embedded(embedded),
      m_actions(std::move(actions)),
      m_name(new WizardField(QStringLiteral("localName"), m_settings.localName, this)),
      m_lat(new WizardField(QStringLiteral("localLat"), m_settings.localLat, this)),
      m_lon(new WizardField(QStringLiteral("localLon"), m_settings.localLon, this)),
      m_column(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("settingsPanel"));
    // The panel takes focus itself so that Escape reaches keyPressEvent even when no control on
    // the page has the focus; rebuild falls back on this.
    setFocusPolicy(Qt::StrongFocus);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    followField(m_name, &Settings::localName);
    followField(m_lat, &Settings::localLat);
    followField(m_lon, &Settings::localLon);
    for (WizardField* coordinate : {m_lat, m_lon}) {
        // textChanged also fires for setText, so the notes follow values set by setSettings as
        // well as typed ones.
        connect(coordinate->edit(), &QLineEdit::textChanged, this,
                &SettingsPanel::refreshCoordinateNotes);
    }
    // Two sizes matter: the parent's for the placement and the window's for the compactness. When
    // the parent is the window itself, one filter covers both.
    if (parent != nullptr) {
        parent->installEventFilter(this);
        if (parent->window() != parent) {
            parent->window()->installEventFilter(this);
        }
    }
    // Placed before the first rebuild, so the page is laid out in a panel that already has its
    // geometry.
    if (!m_embedded && parent != nullptr) {
        placeInParent();
    }
    rebuild();
}

SettingsPanel::~SettingsPanel() = default;

// Typing writes the whole text at once; the field is not set back from the settings then,
// because they hold what it shows.
void SettingsPanel::followField(WizardField* field, QString Settings::*key) {
    // textEdited fires for the user's typing and not for setText. With textChanged, a value that
    // setSettings writes into the field would be sent out again as a new edit.
    connect(field->edit(), &QLineEdit::textEdited, this, [this, key](const QString& text) {
        Settings next = m_settings;
        next.*key = text;
        if (m_actions.change) {
            m_actions.change(next);
        }
    });
}

bool SettingsPanel::compact() const {
    return AppBreakpoints::isCompact(*this);
}

// A panel that is not embedded never folds: in a compact window it covers its parent but keeps the
// flat list.
bool SettingsPanel::grouped() const {
    return m_embedded && compact();
}

// The label exists on the main page alone, so this is empty on a sub-page even while m_saveFailure
// holds a reason.
QString SettingsPanel::saveError() const {
    return m_saveErrorLabel != nullptr && m_saveFailure ? m_saveErrorLabel->text() : QString();
}

// The order of the tests is a priority. If the DMDATA flag is set and the plugin flag is set too,
// the plugin page shows; its back action clears just its own flag, and the next rebuild then
// arrives at DMDATA. DMDATA needs two consents from the policy, the feature and the source.
SettingsPanel::Page SettingsPanel::chosenPage() const {
    if (m_showPlugins && m_policy.allows(QStringLiteral("plugins"))) {
        return Page::plugins;
    }
    if (m_showSourceStatus && m_policy.allows(QStringLiteral("sourceStatus"))) {
        return Page::sourceStatus;
    }
    if (m_showDmdata && m_policy.allows(QStringLiteral("dmdata")) &&
        m_policy.source(QStringLiteral("dmdata"))) {
        return Page::dmdata;
    }
    return Page::main;
}

void SettingsPanel::setSettings(const Settings& settings) {
    m_settings = settings;
    // The loop walks m_followers itself, so a follower must not cause a rebuild, which clears that
    // vector.
    for (const auto& follower : m_followers) {
        follower(m_settings);
    }
    // A text changed elsewhere replaces the field's, with the caret at its end; while the
    // user types, the settings already hold the field's text and nothing moves.
    const auto keepInStep = [](WizardField* field, const QString& text) {
        QLineEdit* edit = field->edit();
        if (edit->text() != text) {
            // setText emits textChanged but not textEdited: the coordinate notes are refreshed,
            // and no change action is called.
            edit->setText(text);
            edit->setCursorPosition(int(text.size()));
        }
    };
    keepInStep(m_name, m_settings.localName);
    keepInStep(m_lat, m_settings.localLat);
    keepInStep(m_lon, m_settings.localLon);
}

// New rows are shown in place, without a rebuild, so scrolling and focus stay as they are. Both
// pointers are cleared by rebuild and set again only by the page that has such a widget. The form
// passed here has to match the one mainPage built the entry with.
void SettingsPanel::setRows(const SourceStatusList& rows) {
    m_rows = rows;
    if (m_statusEntry != nullptr) {
        settings_entries::showRows(
            *m_statusEntry, m_rows, viewLanguage(*this),
            grouped() ? settings_entries::Form::quick : settings_entries::Form::entries);
    }
    if (m_statusPage != nullptr) {
        m_statusPage->setRows(m_rows);
    }
}

void SettingsPanel::setPolicy(const CloudPolicy& policy, SettingsPanelServices services) {
    m_policy = policy;
    m_services = services;
    // The new policy may open or close the gate of a flagged page, so chosenPage has to be asked
    // again; the main page also reads the policy and the services only while it is being built.
    rebuild();
}

void SettingsPanel::rebuild() {
    // Focus is remembered twice because the two kinds of control come back differently: a kept
    // text field is the same object afterwards, while other controls are made anew and can be
    // found just by object name. If the panel itself has the focus, this is null and the focus is
    // left alone.
    const QPointer<QWidget> focused = isAncestorOf(focusWidget()) ? focusWidget() : nullptr;
    const QString focusedName = focused != nullptr ? focused->objectName() : QString();
    const Page page = chosenPage();
    // m_shownPage still names the old page here. A main page scrolled to 300 and rebuilt for a new
    // language returns to 300; going from main to plugins, or back, starts at 0.
    const int scrolled =
        page == m_shownPage && m_scroll != nullptr ? m_scroll->verticalScrollBar()->value() : 0;
    // The kept fields leave the old page before it goes.
    for (WizardField* field : {m_name, m_lat, m_lon}) {
        // As children of the old page they would be deleted with it and leave m_name, m_lat and
        // m_lon dangling. While a sub-page shows, they wait here as hidden children of the panel.
        field->hide();
        field->setParent(this);
    }
    // Followers and page pointers refer to widgets of the old page, so they go before the new one
    // is built. The order matters: building fills them again, and clearing afterwards would cut
    // the new controls off from setSettings.
    m_followers.clear();
    m_statusEntry = nullptr;
    m_statusPage = nullptr;
    m_scroll = nullptr;
    m_saveErrorLabel = nullptr;
    m_shownPage = page;
    // Recorded before the page is built, so that a language event arriving during the build
    // compares equal in event() and does not start a second rebuild.
    m_builtCompact = compact();
    m_builtLanguage = viewLanguage(*this);

    QWidget* built = page == Page::main ? mainPage() : subPage(page);
    if (m_page != nullptr) {
        // replaceWidget hands back the layout item of the old widget, which the caller owns. The
        // delete frees that item, not the widget.
        delete m_column->replaceWidget(m_page, built);
        // Gone later: the control whose signal led here may still be running.
        m_page = retiredLater(m_page);
    } else {
        m_column->addWidget(built);
    }
    m_page = built;
    // This comes before the focus search, because isVisibleTo is false for everything on a page
    // that has not been shown yet.
    m_page->show();
    orderTabs();

    // Three outcomes. A kept field that is on the new page gets the focus back by pointer.
    // Otherwise a control with the same object name takes it, such as a switch after a change of
    // language. If neither is found, for example after a click on an entry that opened a sub-page
    // without a control of that name, the panel takes the focus so Escape still works.
    QWidget* refocus = nullptr;
    if (focused != nullptr && isAncestorOf(focused) && focused->isVisibleTo(this)) {
        refocus = focused;
    } else if (!focusedName.isEmpty()) {
        refocus = m_page->findChild<QWidget*>(focusedName);
    }
    if (refocus != nullptr) {
        refocus->setFocus(Qt::OtherFocusReason);
    } else if (focused != nullptr) {
        setFocus(Qt::OtherFocusReason);
    }
    if (scrolled > 0 && m_scroll != nullptr) {
        // The scroll bar gets its range when the new page has been laid out; set now, the value
        // would be cut down to the old range. With m_scroll as context, the call is dropped if the
        // scroll area is deleted first.
        QTimer::singleShot(0, m_scroll, [scroll = m_scroll, scrolled] {
            scroll->verticalScrollBar()->setValue(scrolled);
        });
    }
}

QWidget* SettingsPanel::pageHeader(QWidget* parent, bool grouped) {
    const TextLanguage language = viewLanguage(*this);
    auto* bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("panelHeader"));
    auto* row = new QHBoxLayout(bar);
    // The grouped header sits inside the scrolled list, whose body already has side margins of 16,
    // so it adds none of its own. The other header stands above the scroll area and brings its
    // own.
    row->setContentsMargins(grouped ? 0 : 16, grouped ? 4 : 12, grouped ? 0 : 8, 4);
    auto* title = new QLabel(kPanelTitle.in(language).toString(), bar);
    title->setObjectName(QStringLiteral("panelTitle"));
    const TextStyle& style =
        viewTheme(*this)->text[grouped ? TextRole::titleLarge : TextRole::headlineSmall];
    title->setFont(withAppFont(style.font));
    row->addWidget(title, 1);
    auto* close = new IconButton(QStringLiteral("close"), kPanelClose.in(language).toString(), bar);
    close->setObjectName(QStringLiteral("close"));
    connect(close, &QAbstractButton::clicked, this, [this] {
        if (m_actions.close) {
            m_actions.close();
        }
    });
    row->addWidget(close);
    return bar;
}

// Builds the header, the scrolled list and the footer, and on the way sets m_scroll, m_statusEntry
// and m_saveErrorLabel, which rebuild has cleared. The footer is outside the scroll area, so the
// save button and its error stay in sight.
QWidget* SettingsPanel::mainPage() {
    const TextLanguage language = viewLanguage(*this);
    const bool folded = grouped();
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("mainPage"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!folded) {
        column->addWidget(pageHeader(page, false));
    }
    m_scroll = new QScrollArea(page);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget(m_scroll);
    body->setAutoFillBackground(false);
    auto* list = new QVBoxLayout(body);
    list->setContentsMargins(16, 4, 16, 16);
    list->setSpacing(4);

    // The editor fetches m_settings when it needs it instead of keeping a copy from build time, so
    // an edit starts from the newest settings the panel was given. Followers registered through
    // the last argument live until the next rebuild.
    SettingsPageBuilder builder(*body, language,
                                SettingsEditor([this]() -> const Settings& { return m_settings; },
                                               [this](const Settings& next) {
                                                   if (m_actions.change) {
                                                       m_actions.change(next);
                                                   }
                                               }),
                                [this](std::function<void(const Settings&)> follower) {
                                    m_followers.push_back(std::move(follower));
                                });
    if (folded) {
        builder.add(pageHeader(body, true));
    }
    builder.add(new VersionBanner(
        language, folded ? VersionBanner::Form::small : VersionBanner::Form::full, body));
    // An entry for a sub-page raises its flag and rebuilds; whether the page shows is decided by
    // chosenPage. The rebuild retires the very entry whose click is being handled, which is why
    // old pages are deleted later.
    settings_entries::Actions entryActions{
        .about = [this] { openAbout(); },
        .account = [this] { openAccount(); },
        .sourceStatus =
            [this] {
                m_showSourceStatus = true;
                rebuild();
            },
        .plugins =
            [this] {
                m_showPlugins = true;
                rebuild();
            },
        .dmdata =
            [this] {
                m_showDmdata = true;
                rebuild();
            },
        .wizard = {},
    };
    if (m_actions.startWizard) {
        entryActions.wizard = [this] { m_actions.startWizard(); };
    }
    m_statusEntry =
        settings_entries::add(
            builder, folded ? settings_entries::Form::quick : settings_entries::Form::entries,
            m_policy, m_rows, entryActions)
            .sourceStatus;
    if (!folded) {
        builder.add(new PanelDivider(body));
    }

    settings_sections::addLanguage(builder);
    settings_sections::addAppearance(builder);
    if (!compact()) {
        settings_sections::addWindow(builder);
    }
    // Without a recorder the whole section is left out. Sound and voice differ: that section is
    // added either way and is handed null for a paused service.
    if (m_services.obs != nullptr) {
        settings_sections::addObs(builder, *m_services.obs);
    }
    // A lambda around an empty action would itself not be empty, and the section could no longer
    // tell that there is nothing to pick with. So pick is filled only when the action exists.
    std::function<void()> pick;
    if (m_actions.pickLocation) {
        pick = [this] { m_actions.pickLocation(); };
    }
    settings_sections::addLocation(builder, {.name = m_name, .lat = m_lat, .lon = m_lon},
                                   std::move(pick));
    // The fields keep their text through a rebuild, so no textChanged comes to refresh the notes,
    // although the language may be another one now.
    refreshCoordinateNotes();
    settings_sections::addMapLayers(builder);
    settings_sections::addHypocentre(builder);
    settings_sections::addTsunami(builder);
    settings_sections::addPerformance(builder);
    settings_sections::addSoundAndVoice(builder, m_services.audio, m_services.tts);
    settings_sections::addRefresh(builder);
    settings_sections::addLegal(builder, [this] { openTerms(); });
    settings_sections::addDiagnostics(builder);

    // This takes the items out of the builder, so sections have to be added above this line.
    fold(list, body, folded, builder.takeItems());
    // The body is stretched to the height of the scroll area; the stretch takes up the spare room
    // so that the rows stay together at the top.
    list->addStretch(1);
    m_scroll->setWidget(body);
    column->addWidget(m_scroll, 1);

    auto* footer = new QWidget(page);
    footer->setObjectName(QStringLiteral("panelFooter"));
    auto* bottom = new QVBoxLayout(footer);
    bottom->setContentsMargins(16, 8, 16, 12);
    bottom->setSpacing(6);
    m_saveErrorLabel = new QLabel(footer);
    m_saveErrorLabel->setObjectName(QStringLiteral("saveError"));
    m_saveErrorLabel->setWordWrap(true);
    QFont small = withAppFont(m_saveErrorLabel->font());
    small.setPixelSize(13);
    m_saveErrorLabel->setFont(small);
    QPalette error = m_saveErrorLabel->palette();
    error.setColor(QPalette::WindowText, viewTheme(*this)->colors.error);
    m_saveErrorLabel->setPalette(error);
    bottom->addWidget(m_saveErrorLabel);
    // "&" would mark a shortcut letter in a button's text.
    QPushButton* save = makeWizardButton(
        WizardButtonKind::filled,
        kSaveAndClose.in(language).toString().replace(u'&', QStringLiteral("&&")), footer);
    save->setObjectName(QStringLiteral("save"));
    save->setIcon(material_icons::icon(u"check", 18, viewTheme(*this)->colors.onPrimary));
    save->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(save, &QPushButton::clicked, this,
            [this] { startUnawaited(QStringLiteral("settings save"), saveAndClose()); });
    bottom->addWidget(save);
    column->addWidget(footer);
    // m_saveFailure outlives rebuilds, so a new label has to be filled from it. Without a failure
    // this hides the label, and it takes no space in the footer.
    showSaveError();
    return page;
}

// Folding walks the items in order: those before the first section header stay as they are;
// every header opens a group titled with it, expanded at first only for the first group.
void SettingsPanel::fold(QVBoxLayout* list, QWidget* parent, bool grouped,
                         std::vector<SettingsPageBuilder::Item> items) {
    SettingsGroup* group = nullptr;
    for (const SettingsPageBuilder::Item& item : items) {
        // For example, the items banner, header A, row a, header B, row b become banner, group A
        // with a, group B with b when folded. Unfolded, no group is ever made and the five widgets
        // go into the list as they are.
        if (!grouped || item.sectionTitle.isEmpty()) {
            if (group != nullptr) {
                group->addRow(item.widget);
            } else {
                list->addWidget(item.widget);
            }
            continue;
        }
        const QString key = SettingsGroup::keyOf(item.sectionTitle);
        // group still holds the previous group while the arguments are evaluated, so the default
        // is true for the first header only. A state the user has toggled is found under its key
        // and wins over the default, also after a rebuild.
        group = new SettingsGroup(item.sectionTitle, m_groupExpanded.value(key, group == nullptr),
                                  parent);
        connect(group, &SettingsGroup::toggled, this,
                [this, key](bool expanded) { m_groupExpanded.insert(key, expanded); });
        list->addWidget(group);
        // The group's title bar takes the header's place.
        delete item.widget;
    }
}

QWidget* SettingsPanel::subPage(Page page) {
    switch (page) {
        case Page::plugins:
            return new PluginPage(
                m_scope,
                [this] {
                    m_showPlugins = false;
                    rebuild();
                },
                [this] {
                    // The main page has to be back before the save starts, because its label is
                    // where a failure is shown. The coroutine belongs to the panel, so it does not
                    // depend on the page that is being retired.
                    leaveSubPages(/*keepPlugins=*/false);
                    startUnawaited(QStringLiteral("settings save"), saveAndClose());
                },
                this);
        case Page::sourceStatus: {
            auto* status = new SourceStatusPage(
                m_rows,
                [this] {
                    m_showSourceStatus = false;
                    rebuild();
                },
                m_scope.read(clockProvider).get(), this);
            // Kept so that setRows can pass new rows to the open page.
            m_statusPage = status;
            return status;
        }
        case Page::dmdata: {
            auto* dmdata = new DmdataSettingsPage(
                dmdataPageServices(m_scope), m_settings, m_actions.change,
                [this] {
                    m_showDmdata = false;
                    rebuild();
                },
                [this] {
                    // The plugin page comes first in chosenPage, so while this page shows, a
                    // plugin flag that is set means its gate is closed. Keeping the flag lets that
                    // page return when the gate opens.
                    leaveSubPages(/*keepPlugins=*/true);
                    startUnawaited(QStringLiteral("settings save"), saveAndClose());
                },
                this);
            // The page shows the settings as the panel is handed them back.
            m_followers.push_back(
                [dmdata](const Settings& settings) { dmdata->setSettings(settings); });
            return dmdata;
        }
        case Page::main:
            break;
    }
    // Reached for Page::main.
    return mainPage();
}

// The plugin page's close clears every flag, the DMDATA page's all but the plugin flag.
void SettingsPanel::leaveSubPages(bool keepPlugins) {
    m_showSourceStatus = false;
    m_showDmdata = false;
    if (!keepPlugins) {
        m_showPlugins = false;
    }
    rebuild();
}

QCoro::Task<void> SettingsPanel::saveAndClose() {
    // A second press while a write is running does nothing, and so does a press when there is no
    // save action.
    if (m_saving || !m_actions.save) {
        co_return;
    }
    m_saving = true;
    // The panel may be destroyed while the save is awaited. After the await no member may be
    // touched until the guard has been asked, not even m_saving.
    const AliveGuard alive(this);
    const SettingsService::SaveFailure failure = co_await m_actions.save();
    if (!alive) {
        co_return;
    }
    m_saving = false;
    // An empty answer also replaces an earlier failure, so a successful retry takes the old
    // message away.
    m_saveFailure = failure;
    showSaveError();
}

// The first sentence of the save-failure notice, in the error colour above the button.
void SettingsPanel::showSaveError() {
    // On a sub-page there is no label; the failure stays in m_saveFailure until mainPage calls
    // this again.
    if (m_saveErrorLabel == nullptr) {
        return;
    }
    m_saveErrorLabel->setText(
        m_saveFailure ? saveFailureSentence(viewLanguageCode(this), *m_saveFailure) : QString());
    m_saveErrorLabel->setVisible(m_saveFailure.has_value());
}

void SettingsPanel::refreshCoordinateNotes() {
    const TextLanguage language = viewLanguage(*this);
    // The notes judge the text in the fields rather than m_settings, so they are right even before
    // an edit has come back through setSettings.
    m_lat->setNote(wizard_location::coordinateNote(m_lat->edit()->text(),
                                                   wizard_location::Axis::latitude, language));
    m_lon->setNote(wizard_location::coordinateNote(m_lon->edit()->text(),
                                                   wizard_location::Axis::longitude, language));
}

void SettingsPanel::openAbout() {
    PageStack* stack = PageStack::of(this);
    if (stack == nullptr) {
        return;
    }
    // The page's back action may run after the stack is gone, so it holds a guarded pointer
    // instead of the stack itself.
    const QPointer<PageStack> guard(stack);
    auto about = std::make_unique<AboutPage>(m_scope.read(clockProvider).get(), [guard] {
        if (guard) {
            guard->pop();
        }
    });
    about->setObjectName(QStringLiteral("aboutRoute"));
    pushClosableOnEscape(*stack, std::move(about));
}

void SettingsPanel::openAccount() {
    cloud_center_page::openCloudCenter(*this, m_scope);
}

// In the language the settings hold at the tap, chosen in the panel and saved or not.
void SettingsPanel::openTerms() {
    terms_gate::showTermsDocumentDialog(*this, m_settings.appLanguage);
}

// The page's controls in the order they are shown, so Tab follows what the eye reads.
void SettingsPanel::orderTabs() {
    QList<QWidget*> chain;
    for (QWidget* child : m_page->findChildren<QWidget*>()) {
        // A drop-down's list is a window of its own and no stop of the page.
        if ((child->focusPolicy() & Qt::TabFocus) != 0 && child->focusProxy() == nullptr &&
            child->window() == window()) {
            chain.append(child);
        }
    }
    // Links neighbours pairwise: a, b, c gives a to b, then b to c. The window test above matters
    // here too, as Qt can only order widgets of the same window. With fewer than two controls
    // nothing is linked.
    for (qsizetype index = 1; index < chain.size(); ++index) {
        QWidget::setTabOrder(chain[index - 1], chain[index]);
    }
}

bool SettingsPanel::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // Asked after the base class has handled the event. m_page is null until the first rebuild is
    // through, and comparing with m_builtLanguage keeps events that leave the language as it was
    // from costing a rebuild.
    if (mayChangeViewLanguage(*event) && m_page != nullptr &&
        viewLanguage(*this) != m_builtLanguage) {
        rebuild();
    }
    return handled;
}

bool SettingsPanel::eventFilter(QObject* watched, QEvent* event) {
    // A widget already has its new geometry when its resize event is delivered, so the sizes read
    // from here on are current. The event is passed on, not consumed.
    if (event->type() == QEvent::Resize && m_page != nullptr &&
        (watched == parentWidget() || watched == window())) {
        if (!m_embedded && watched == parentWidget()) {
            placeInParent();
        }
        // Ordinary resizes are left to the layouts; a rebuild is needed only when the compactness
        // flips.
        if (compact() != m_builtCompact) {
            rebuild();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SettingsPanel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        if (m_actions.close) {
            m_actions.close();
        }
        // Accepted even without a close action, so Escape does not travel on to the parent.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// In a host 1000 wide that is not compact, the panel is 360 wide at x = 640. If the host is only
// 300 wide, the minimum gives 300 at x = 0, so the panel never sticks out on the left.
void SettingsPanel::placeInParent() {
    const QWidget* host = parentWidget();
    const int width = compact() ? host->width() : std::min(kWidth, host->width());
    setGeometry(host->width() - width, 0, width, host->height());
}

void SettingsPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const AppTheme& theme = *viewTheme(*this);
    painter.fillRect(rect(), theme.colors.surfaceContainer);
    // The line marks the left edge against the content the panel lies over; an embedded panel has
    // no such edge.
    if (!m_embedded) {
        painter.setPen(theme.colors.outlineVariant);
        painter.drawLine(0, 0, 0, height());
    }
}

}  // namespace varnek
