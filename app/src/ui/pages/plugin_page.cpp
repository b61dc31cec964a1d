/*
 * Shows the installed plugins and what they publish, and passes the user's changes to the runtime.
 * Buttons and tile callbacks lead to start(), which drops a request while another action runs;
 * perform() then removes the tiles, awaits the action and turns its outcome into the status line.
 * Installing, switching on and uninstalling may first wait for a dialog. Catalogue and snapshot
 * changes come back through two listeners that refresh the widgets. A coroutine can outlive the
 * page, so each holds a QPointer to it, and the actions capture the runtime instead of the page.
 */
#include "ui/pages/plugin_page.h"

#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <exception>
#include <stdexcept>

#include "async/unawaited_task.h"
#include "plugins/package/plugin_package.h"
#include "plugins/runtime/plugin_consent.h"
#include "state/clock_provider.h"
#include "state/plugin_providers.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "ui/language/view_language.h"
#include "ui/plugins/plugin_data_preview.h"
#include "ui/plugins/plugin_dialogs.h"
#include "ui/plugins/plugin_page_texts.h"
#include "ui/plugins/plugin_text.h"
#include "ui/plugins/plugin_tile.h"
#include "ui/settings/setup_wizard_parts.h"
#include "ui/text_layout/clamped_text.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/pill.h"
#include "ui/widgets/progress_ring.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

namespace texts = plugin_page_texts;

// An exception_ptr can only be read by throwing it again, so it must not be null here. Anything
// not derived from std::exception carries no text and becomes a question mark.
QString errorText(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("?");
    }
}

// The name the page gives a plugin in its texts.
QString nameOf(const PluginRuntime& runtime, const QString& id) {
    for (const InstalledPlugin& plugin : runtime.plugins()) {
        if (plugin.manifest.id == id) {
            return plugin.manifest.name;
        }
    }
    // A plugin the runtime no longer lists is named by its id, so the dialog and status texts
    // still have something to show.
    return id;
}

}  // namespace

PluginPage::PluginPage(ProviderScope& scope, std::function<void()> onBack,
                       std::function<void()> onSaveAndClose, QWidget* parent)
    : QWidget(parent),
      m_scope(scope),
      m_runtime(scope.read(pluginRuntimeProvider).get()),
      m_language(viewLanguage(parent != nullptr ? *parent : *this)) {
    setObjectName(QStringLiteral("pluginPage"));
    const ColorScheme& colors = viewTheme(parent != nullptr ? *parent : *this)->colors;

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scroll"));
    // The content follows the viewport's width, so with the horizontal bar switched off only
    // vertical scrolling is left.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    // The list ends with 76 pixels of room when there is a save bar and 12 when there is none. The
    // callback is only tested here; it is moved away further down.
    column->setContentsMargins(16, 8, 16, onSaveAndClose ? kListEndRoomOverBar : kListEndRoom);
    column->setSpacing(8);

    buildHeader(column, onBack);
    QLabel* intro = plainText(text(texts::kIntroFirst) + text(texts::kIntroSecond), 12,
                              colors.onSurfaceVariant, content);
    intro->setObjectName(QStringLiteral("intro"));
    column->addWidget(intro);
    buildActions(column);
    m_statusLine = plainText({}, 12, colors.onSurface, content);
    m_statusLine->setObjectName(QStringLiteral("status"));
    column->addWidget(m_statusLine);
    column->addWidget(pluginDivider(content));

    // The ring, the empty notice and the tiles share this place in the column. showCatalog() shows
    // the ring while an action runs, and otherwise the notice or the tiles, depending on whether
    // the catalogue is empty.
    m_progress = new ProgressRing(scope.read(clockProvider).get(), 32, 3.0, content);
    m_progress->setObjectName(QStringLiteral("busy"));
    column->addWidget(m_progress, 0, Qt::AlignHCenter);
    m_empty = new QWidget(content);
    m_empty->setObjectName(QStringLiteral("emptyState"));
    auto* emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->setContentsMargins(0, 24, 0, 24);
    auto* emptyIcon = new QLabel(m_empty);
    emptyIcon->setPixmap(material_icons::icon(u"extension_off", 48, colors.outline).pixmap(48, 48));
    emptyColumn->addWidget(emptyIcon, 0, Qt::AlignHCenter);
    QLabel* emptyTitle = plainText(text(texts::kEmpty), 15, colors.onSurface, m_empty);
    emptyTitle->setAlignment(Qt::AlignHCenter);
    emptyColumn->addWidget(emptyTitle);
    QLabel* emptyHint = plainText(text(texts::kEmptyHint), 12, colors.onSurfaceVariant, m_empty);
    emptyHint->setAlignment(Qt::AlignHCenter);
    emptyColumn->addWidget(emptyHint);
    column->addWidget(m_empty);
    // The tiles get a layout of their own, so adding and removing them never disturbs the widgets
    // above and below.
    m_tileColumn = new QVBoxLayout;
    m_tileColumn->setSpacing(8);
    column->addLayout(m_tileColumn);

    m_data = new QWidget(content);
    m_data->setObjectName(QStringLiteral("pluginData"));
    auto* dataColumn = new QVBoxLayout(m_data);
    dataColumn->setContentsMargins(0, 0, 0, 0);
    dataColumn->addWidget(pluginDivider(m_data));
    dataColumn->addWidget(
        plainText(text(texts::kDataTitle), 14, colors.onSurface, m_data, QFont::DemiBold));
    column->addWidget(m_data);
    column->addStretch(1);
    scroll->setWidget(content);
    page->addWidget(scroll, 1);
    if (onSaveAndClose) {
        addSaveBar(page, std::move(onSaveAndClose));
    }

    // This has to follow the building of the widgets, since both show functions use them without
    // null checks. The two direct calls below give the page its first content without waiting for
    // a change.
    m_scope.listen(pluginCatalogProvider, this, [this](const auto&) { showCatalog(); });
    m_scope.listen(pluginSnapshotProvider, this, [this](const auto&) { showSnapshot(); });
    showCatalog();
    showSnapshot();
    // After the first frame: the page shows at once, whatever the start costs. Neither the page
    // nor the scope's runtime may be there by then.
    QMetaObject::invokeMethod(
        &m_runtime,
        [page = QPointer<PluginPage>(this)] {
            // The runtime is the call's context object, so Qt drops the queued call if the runtime
            // goes first; this check covers a page closed in between.
            if (page) {
                page->startRuntime();
            }
        },
        Qt::QueuedConnection);
}

// The tile map holds plain pointers and frees nothing itself: tiles still shown are deleted as Qt
// children of the scrolled content.
PluginPage::~PluginPage() = default;

QString PluginPage::text(const LocalizedText& localized) const {
    return localized.in(m_language).toString();
}

void PluginPage::buildHeader(QVBoxLayout* column, const std::function<void()>& onBack) {
    // The column must already be installed on a widget, because that widget becomes the parent of
    // everything made here.
    QWidget* content = column->parentWidget();
    auto* header = new QHBoxLayout;
    auto* back = new IconButton(QStringLiteral("arrow_back"), text(texts::kBackTooltip), content);
    back->setObjectName(QStringLiteral("back"));
    // Called without a check, so unlike onSaveAndClose the back action must not be empty.
    connect(back, &QAbstractButton::clicked, this, [onBack] { onBack(); });
    header->addWidget(back);
    auto* title = new ClampedText(text(texts::kTitle), TextRole::headlineSmall,
                                  ClampedText::Ink::normal, 1, content);
    title->setObjectName(QStringLiteral("title"));
    header->addWidget(title, 1);
    m_reload = new IconButton(QStringLiteral("refresh"), text(texts::kReloadTooltip), content);
    m_reload->setObjectName(QStringLiteral("reload"));
    connect(m_reload, &QAbstractButton::clicked, this, [this] {
        // The success text is fetched at the click and carried along, so the action needs nothing
        // from the page once it is running.
        start([done = text(texts::kReloaded), &runtime = m_runtime]() -> QCoro::Task<QString> {
            co_await runtime.reload();
            co_return done;
        });
    });
    header->addWidget(m_reload);
    column->addLayout(header);
}

void PluginPage::buildActions(QVBoxLayout* column) {
    QWidget* content = column->parentWidget();
    const ColorScheme& colors = viewTheme(*content)->colors;
    auto* row = new QWidget(content);
    auto* flow = new FlowLayout(8, 8, row);
    flow->setContentsMargins(0, 0, 0, 0);
    m_install = makeWizardButton(WizardButtonKind::filled, text(texts::kInstall), row);
    m_install->setObjectName(QStringLiteral("install"));
    // Installing does not go straight to start(): the path prompt and the consent dialog come
    // first, and the page should not count as busy while they are open.
    connect(m_install, &QPushButton::clicked, this,
            [this] { startUnawaited(QStringLiteral("plugin install"), install()); });
    flow->addWidget(m_install);
    m_scan = makeWizardButton(WizardButtonKind::outlined, text(texts::kScan), row);
    m_scan->setObjectName(QStringLiteral("scan"));
    connect(m_scan, &QPushButton::clicked, this, [this] {
        start([done = text(texts::kScanned), &runtime = m_runtime]() -> QCoro::Task<QString> {
            co_await runtime.discover();
            co_return done;
        });
    });
    flow->addWidget(m_scan);
    // The chips start blank. showCatalog() fills the enabled and error counts, showSnapshot() the
    // number of items.
    m_enabledChip = new Pill({}, colors.primary, row);
    m_enabledChip->setObjectName(QStringLiteral("enabledChip"));
    flow->addWidget(m_enabledChip);
    m_errorChip = new Pill({}, colors.error, row);
    m_errorChip->setObjectName(QStringLiteral("errorChip"));
    flow->addWidget(m_errorChip);
    m_itemsChip = new Pill({}, colors.secondary, row);
    m_itemsChip->setObjectName(QStringLiteral("itemsChip"));
    flow->addWidget(m_itemsChip);
    column->addWidget(row);
}

void PluginPage::addSaveBar(QVBoxLayout* page, std::function<void()> onSaveAndClose) {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("saveBar"));
    auto* barColumn = new QVBoxLayout(bar);
    barColumn->setContentsMargins(16, 0, 16, 12);
    barColumn->addWidget(pluginDivider(bar));
    // "&" would mark a shortcut letter in a button's text.
    QPushButton* save =
        makeWizardButton(WizardButtonKind::filled,
                         text(texts::kSaveAndClose).replace(u'&', QStringLiteral("&&")), bar);
    save->setObjectName(QStringLiteral("saveAndClose"));
    save->setIcon(material_icons::icon(u"check", 18, save->palette().color(QPalette::ButtonText)));
    save->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(save, &QPushButton::clicked, this,
            [onSaveAndClose = std::move(onSaveAndClose)] { onSaveAndClose(); });
    barColumn->addWidget(save);
    // Added to the page's own layout and not to the scrolled column, so the bar stays in view
    // while the list scrolls.
    page->addWidget(bar);
}

void PluginPage::startRuntime() {
    // The runtime belongs to the scope and not to the page, so it may be running already, for
    // instance when the page is opened a second time.
    if (m_runtime.started()) {
        return;
    }
    // A failing start is the runtime's to report, not the page's.
    startUnawaited(QStringLiteral("plugin runtime start"), m_runtime.start());
}

// Besides catalogue changes, perform() calls this at both ends of an action and toggle() after a
// refusal. It therefore derives everything from the catalogue, m_busy and m_status, and can be
// called at any time after construction.
void PluginPage::showCatalog() {
    const std::shared_ptr<const PluginCatalog> catalog = m_scope.watch(pluginCatalogProvider);
    m_enabledChip->setText(text(texts::kEnabledChip).arg(catalog->enabledCount()));
    const qsizetype errors = catalog->errorCount();
    m_errorChip->setText(text(texts::kErrorChip).arg(errors));
    m_errorChip->setVisible(errors > 0);
    // There is no status before the first action or while one runs, and the line is hidden then.
    // An outcome stays until the next action starts.
    m_statusLine->setText(m_status.value_or(QString()));
    m_statusLine->setVisible(m_status.has_value());
    m_reload->setEnabled(!m_busy);
    m_install->setEnabled(!m_busy);
    m_scan->setEnabled(!m_busy);
    m_progress->setVisible(m_busy);
    // An empty catalogue is announced only when idle, so the notice never stands under the
    // progress ring during a scan or reload.
    m_empty->setVisible(!m_busy && catalog->plugins.isEmpty());
    syncTiles();
}

void PluginPage::syncTiles() {
    const std::shared_ptr<const PluginCatalog> catalog = m_scope.watch(pluginCatalogProvider);
    // While an action runs there are no tiles: each is made afresh when it ends, so edits
    // that were not saved go with any action.
    QMap<QString, PluginTile*> kept;
    if (!m_busy) {
        for (const InstalledPlugin& plugin : catalog->plugins) {
            const QString& id = plugin.manifest.id;
            // Taking the tile out of the map marks it as still wanted; an unknown id gives null
            // and gets a new tile.
            PluginTile* tile = m_tiles.take(id);
            if (tile == nullptr) {
                tile = makeTile(id);
            } else {
                tile->setRecord(plugin, catalog->stateOf(id));
            }
            // In catalogue order: taking it out and in again moves it to the end.
            m_tileColumn->removeWidget(tile);
            m_tileColumn->addWidget(tile);
            kept.insert(id, tile);
        }
    }
    // What is left in the old map has no plugin any more. With tiles a and b and a catalogue of b
    // and c, b is reused, c is made and a is deleted here. While busy the loop is skipped, so all
    // tiles go.
    qDeleteAll(m_tiles);
    m_tiles = std::move(kept);
}

// The id must be in the current catalogue, since the search result is used unchecked; syncTiles()
// takes it from that same catalogue. The new tile is not yet in the column or the map, which is
// left to the caller.
PluginTile* PluginPage::makeTile(const QString& id) {
    const std::shared_ptr<const PluginCatalog> catalog = m_scope.watch(pluginCatalogProvider);
    const auto plugin =
        std::find_if(catalog->plugins.cbegin(), catalog->plugins.cend(),
                     [&id](const InstalledPlugin& each) { return each.manifest.id == id; });
    // Capturing this reference by reference binds to the runtime object itself, so the callbacks
    // stay valid after this function returns.
    PluginRuntime& runtime = m_runtime;
    const QString name = plugin->manifest.name;
    PluginTileActions actions{
        .onToggle =
            [this, id](bool on) {
                startUnawaited(QStringLiteral("plugin switch"), toggle(id, on));
            },
        .onRefresh =
            [this, id, &runtime, done = text(texts::kRefreshed).arg(name)] {
                // The action gets its own copies of the id and text, because perform() deletes the
                // tiles, and the callbacks they hold, before the action has finished.
                start([id, &runtime, done]() -> QCoro::Task<QString> {
                    co_await runtime.refresh(id);
                    co_return done;
                });
            },
        .onSaveConfig =
            [this, id, &runtime, done = text(texts::kConfigSaved)](nlohmann::ordered_json values) {
                start([id, &runtime, done, values = std::move(values)]() -> QCoro::Task<QString> {
                    co_await runtime.setConfig(id, values);
                    co_return done;
                });
            },
        .onExport =
            [this, id, &runtime, done = text(texts::kExported)] {
                start([id, &runtime, done]() -> QCoro::Task<QString> {
                    const QString path = co_await runtime.exportPackage(id);
                    // The path is known only after the export, so the placeholder is filled here
                    // and not beforehand as in the refresh text.
                    co_return done.arg(path);
                });
            },
        .onUninstall = [this,
                        id] { startUnawaited(QStringLiteral("plugin uninstall"), uninstall(id)); },
    };
    // A nested layout reports the widget its outermost layout is installed on, so the tile becomes
    // a child of the scrolled content.
    auto* tile = new PluginTile(*plugin, catalog->stateOf(id), std::move(actions), m_language,
                                m_tileColumn->parentWidget());
    return tile;
}

void PluginPage::showSnapshot() {
    const std::shared_ptr<const PluginSnapshot> snapshot = m_scope.watch(pluginSnapshotProvider);
    m_itemsChip->setText(text(texts::kItemsChip).arg(snapshot->totalItems()));
    // The preview is rebuilt for each snapshot instead of being updated. The pointer is cleared
    // because the new snapshot may have nothing to show, and the next call deletes whatever it
    // holds.
    delete m_preview;
    m_preview = nullptr;
    const bool shown = !snapshot->cards.isEmpty() || !snapshot->metrics.isEmpty();
    m_data->setVisible(shown);
    if (shown) {
        m_preview = new PluginDataPreview(*snapshot, m_language, m_data);
        m_data->layout()->addWidget(m_preview);
    }
}

void PluginPage::start(Action action) {
    // A request made while busy is dropped, not queued. The buttons are disabled then, but a
    // toggle or uninstall that was waiting for its dialog can still arrive here.
    if (m_busy) {
        return;
    }
    startUnawaited(QStringLiteral("plugin page action"), perform(std::move(action)));
}

// The action is taken by value so that it lives in this coroutine's frame. The lambdas passed in
// are coroutines too and reach their captures through the lambda object after each wait, so a
// reference to the caller's copy would dangle.
QCoro::Task<void> PluginPage::perform(Action action) {
    const QPointer<PluginPage> alive(this);
    // A QCoro task runs at once up to its first suspension, so the flag is set before start()
    // returns and a second click finds it.
    m_busy = true;
    m_status.reset();
    showCatalog();
    std::optional<QString> outcome;
    std::exception_ptr failure;
    try {
        outcome = co_await action();
    } catch (...) {
        failure = std::current_exception();
    }
    // Closed meanwhile: the runtime finished the work, and there is no page to tell.
    if (!alive) {
        co_return;
    }
    // Without a failure the outcome is always set, so reading it is valid. An action that returns
    // an empty text, as toggle() does, is reported with the default one.
    m_status = failure              ? text(texts::kFailed) + errorText(failure)
               : outcome->isEmpty() ? text(texts::kDone)
                                    : *outcome;
    // The flag has to fall before the refresh, which otherwise would show the ring again and make
    // no tiles.
    m_busy = false;
    showCatalog();
}

QCoro::Task<void> PluginPage::install() {
    const QPointer<PluginPage> alive(this);
    const std::optional<QString> entered = co_await plugin_dialogs::askPackagePath(*this);
    // The page is checked first because m_busy is a member of it. A cancelled dialog and an empty
    // path both end here without a status.
    if (!alive || !entered || entered->isEmpty() || m_busy) {
        co_return;
    }
    const QString path = *entered;
    // The name after the last backslash, as the user typed it on Windows; a path of forward
    // slashes only is named whole.
    const QString done = text(texts::kInstalled).arg(path.section(u'\\', -1));
    if (!QFileInfo::exists(path)) {
        // The missing file is reported by an action that fails, so it reaches the status line in
        // the same form as any other error.
        start([missing = text(texts::kFileMissing)]() -> QCoro::Task<QString> {
            throw std::runtime_error(missing.toStdString());
            // Never reached, but it makes the lambda a coroutine, so the exception travels through
            // the awaited task.
            co_return QString();
        });
        co_return;
    }
    // A package that runs a program or raises alerts does so only once the user agreed. One that
    // cannot be read goes on to the runtime, whose error the status line shows.
    std::optional<PluginManifest> agreedTo;
    try {
        const PluginPackage package = co_await PluginPackage::fromFile(path);
        // The dialog needs a living page as its parent, and reading the package may have outlasted
        // it.
        if (PluginConsentData::isNeeded(package.manifest) && alive) {
            if (!co_await plugin_dialogs::askConsent(*this, package.manifest)) {
                // Declining ends the installation quietly: nothing has reached the runtime and the
                // status stays as it was.
                co_return;
            }
            agreedTo = package.manifest;
        }
    } catch (const std::exception&) {
        // Unreadable: the runtime reads it again and says why.
    }
    if (!alive) {
        co_return;
    }
    // The manifest goes along only if the user agreed to it. It is empty when no consent was
    // needed or the package could not be read.
    start([path, agreedTo, done, &runtime = m_runtime]() -> QCoro::Task<QString> {
        co_await runtime.installPackage(path, agreedTo);
        co_return done;
    });
}

QCoro::Task<void> PluginPage::toggle(QString id, bool on) {
    const QPointer<PluginPage> alive(this);
    // Only switching on can need consent; switching off goes straight to the action.
    const bool consent = on && m_runtime.needsConsent(id);
    if (consent) {
        const auto plugin =
            std::find_if(m_runtime.plugins().cbegin(), m_runtime.plugins().cend(),
                         [&id](const InstalledPlugin& each) { return each.manifest.id == id; });
        // This stays false when the plugin has vanished from the runtime's list, so that case is
        // handled like a refusal.
        bool allowed = false;
        if (plugin != m_runtime.plugins().cend()) {
            allowed = co_await plugin_dialogs::askConsent(*this, plugin->manifest);
        }
        if (!alive) {
            co_return;
        }
        if (!allowed) {
            // The switch moved under the finger: back to what the runtime holds.
            showCatalog();
            co_return;
        }
    }
    start([id, on, consent, &runtime = m_runtime]() -> QCoro::Task<QString> {
        if (consent) {
            // Consent is recorded before the plugin is switched on. If recording fails, the
            // exception ends the action and the plugin is not enabled.
            co_await runtime.grantConsent(id);
        }
        co_await runtime.setEnabled(id, on);
        co_return QString();
    });
}

QCoro::Task<void> PluginPage::uninstall(QString id) {
    const QPointer<PluginPage> alive(this);
    // The name is read while the plugin is still installed, because the success text needs it
    // after the removal.
    const QString name = nameOf(m_runtime, id);
    const bool confirmed = co_await plugin_dialogs::confirmUninstall(*this, name);
    if (!alive || !confirmed) {
        co_return;
    }
    start([id, done = text(texts::kUninstalled).arg(name),
           &runtime = m_runtime]() -> QCoro::Task<QString> {
        co_await runtime.uninstall(id);
        co_return done;
    });
}

}  // namespace varnek
