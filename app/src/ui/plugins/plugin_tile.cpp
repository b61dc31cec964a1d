/*
 * Shows one installed plugin as a tile with a fixed header and a body that folds away. The
 * constructor builds the widgets once, and showState then fills in what changes with the plugin's
 * state: health colour, subtitle, switch, refresh button and log lines. A later record enters
 * through setRecord, which updates the settings form, if there is one, and calls showState again.
 * The switch and the action buttons call the functions in m_actions, while the expand button is
 * handled by the tile itself.
 */
#include "ui/plugins/plugin_tile.h"

#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "plugins/manifest/plugin_capability.h"
#include "plugins/manifest/plugin_transport.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "ui/plugins/plugin_config_form.h"
#include "ui/plugins/plugin_page_texts.h"
#include "ui/plugins/plugin_text.h"
#include "ui/settings/controls/switch_row.h"
#include "ui/settings/setup_wizard_parts.h"
#include "ui/text_layout/clamped_text.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/pill.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

namespace texts = plugin_page_texts;

constexpr int kHealthIconSize = 24;
constexpr QRgb kStartingColor = 0xFFFF9800;
constexpr QRgb kOkColor = 0xFF4CAF50;
constexpr QRgb kIdleColor = 0xFF607D8B;

QColor healthColor(PluginHealth health, const ColorScheme& colors) {
    switch (health) {
        case PluginHealth::disabled:
            return colors.outline;
        case PluginHealth::starting:
            return QColor::fromRgba(kStartingColor);
        case PluginHealth::ok:
            return QColor::fromRgba(kOkColor);
        case PluginHealth::error:
            return colors.error;
        case PluginHealth::idle:
            return QColor::fromRgba(kIdleColor);
    }
    // Reached just for a value outside the enumerators. With no default case above, a compiler can
    // warn when a new enumerator is not handled.
    return colors.outline;
}

QString levelName(PluginLogLevel level) {
    switch (level) {
        case PluginLogLevel::debug:
            return QStringLiteral("debug");
        case PluginLogLevel::info:
            return QStringLiteral("info");
        case PluginLogLevel::warning:
            return QStringLiteral("warning");
        case PluginLogLevel::error:
            return QStringLiteral("error");
    }
    return QStringLiteral("info");
}

QPushButton* actionButton(const QString& name, const QString& text, const QString& icon,
                          const QColor& ink, QWidget* parent) {
    QPushButton* button = makeWizardButton(WizardButtonKind::text, text, parent);
    button->setObjectName(name);
    // The icon is drawn in the given ink here and does not follow the button's palette, so a
    // caller that wants coloured text as well has to set that itself.
    button->setIcon(material_icons::icon(icon, 18, ink));
    return button;
}

}  // namespace

namespace plugin_tile {

QString subtitleOf(const InstalledPlugin& plugin, const PluginState& state) {
    const PluginManifest& manifest = plugin.manifest;
    QString subtitle = manifest.id + QStringLiteral(" · v") + manifest.version +
                       QStringLiteral(" · ") + id(manifest.transport.type).toString() +
                       QStringLiteral(" · ") + state.message;
    // The error is added after the message, not instead of it, and is left out entirely when the
    // state holds none.
    if (state.lastError) {
        subtitle += u'\n' + *state.lastError;
    }
    return subtitle;
}

QString permissionsLine(const PluginPermissions& permissions, TextLanguage language) {
    const auto text = [language](const LocalizedText& localized) {
        return localized.in(language).toString();
    };
    // The three yes-or-no permissions share one word for a refusal but not for a grant: alerts
    // read as requested, process and overlay as allowed.
    const auto granted = [&](bool on, const LocalizedText& yes) {
        return on ? text(yes) : text(texts::kDenied);
    };
    // The pieces are joined with nothing between them, so the localized labels have to bring their
    // own spaces and separators. An empty host list gets a text of its own, since the join would
    // leave a gap there.
    return text(texts::kPermissionsNetwork) +
           (permissions.hosts.isEmpty() ? text(texts::kNoHosts)
                                        : permissions.hosts.join(QStringLiteral(", "))) +
           text(texts::kPermissionsProcess) + granted(permissions.process, texts::kAllowed) +
           text(texts::kPermissionsAlerts) + granted(permissions.alerts, texts::kRequested) +
           text(texts::kPermissionsOverlay) + granted(permissions.overlay, texts::kAllowed);
}

QStringList shownLogLines(const QList<PluginLogData>& logs) {
    QStringList lines;
    // The newest entry is at the end of the list, so the walk runs backwards: of 10 entries it
    // takes indexes 9 down to 2. The index must be signed, because it starts at -1 for an empty
    // list.
    for (qsizetype i = logs.size() - 1; i >= 0 && lines.size() < kShownLogLines; --i) {
        lines.append(levelName(logs.at(i).level) + QStringLiteral(" · ") + logs.at(i).message);
    }
    return lines;
}

}  // namespace plugin_tile

PluginTile::PluginTile(const InstalledPlugin& plugin, const PluginState& state,
                       PluginTileActions actions, TextLanguage language, QWidget* parent)
    : QWidget(parent), m_actions(std::move(actions)), m_language(language) {
    setObjectName(QStringLiteral("pluginTile_") + plugin.manifest.id);
    // A plain child widget does not paint its background by default; without this the Window
    // colour set below would not show.
    setAutoFillBackground(true);
    const ColorScheme& colors = viewTheme(*this)->colors;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colors.surfaceContainerLow);
    setPalette(palette);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 8, 8);
    column->setSpacing(4);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("health"));
    m_icon->setFixedSize(kHealthIconSize, kHealthIconSize);
    header->addWidget(m_icon, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* title = new ClampedText(plugin.manifest.name, TextRole::titleSmall,
                                  ClampedText::Ink::normal, 1, this);
    title->setObjectName(QStringLiteral("name"));
    titles->addWidget(title);
    m_subtitle = new ClampedText({}, TextRole::bodySmall, ClampedText::Ink::muted, 2, this);
    m_subtitle->setObjectName(QStringLiteral("subtitle"));
    titles->addWidget(m_subtitle);
    header->addLayout(titles, 1);
    m_switch = new SwitchRow({}, this);
    m_switch->setObjectName(QStringLiteral("enabled"));
    m_switch->setAccessibleName(plugin.manifest.name);
    // Listens to clicked and not toggled: setChecked in showState emits no clicked, so showing a
    // new state never calls onToggle back. The action must be set, as calling an empty
    // std::function throws.
    connect(m_switch, &QAbstractButton::clicked, this, [this](bool on) { m_actions.onToggle(on); });
    header->addWidget(m_switch, 0, Qt::AlignVCenter);
    m_expand = new IconButton(QStringLiteral("expand_more"), plugin.manifest.name, this);
    m_expand->setObjectName(QStringLiteral("expand"));
    // The new state is worked out from the body's visibility at the time of the click, so there is
    // no separate flag to keep in step.
    connect(m_expand, &QAbstractButton::clicked, this, [this] { setExpanded(!isExpanded()); });
    header->addWidget(m_expand, 0, Qt::AlignVCenter);
    column->addLayout(header);

    // Has to come before setExpanded and showState, which use m_body, m_refresh and m_logs without
    // a null check.
    buildBody(plugin);
    column->addWidget(m_body);
    setExpanded(false);
    showState(plugin, state);
}

// Runs once, from the constructor. What it shows of the manifest is read here and not refreshed by
// showState.
void PluginTile::buildBody(const InstalledPlugin& plugin) {
    const ColorScheme& colors = viewTheme(*this)->colors;
    const PluginManifest& manifest = plugin.manifest;
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("details"));
    auto* column = new QVBoxLayout(m_body);
    // Indents the body by 24 + 12 = 36, the icon's width plus the header's spacing, so that its
    // content starts level with the name above.
    column->setContentsMargins(kHealthIconSize + 12, 0, 0, 0);
    column->setSpacing(6);
    if (!manifest.description.isEmpty()) {
        QLabel* description = plainText(manifest.description, 12, colors.onSurface, m_body);
        description->setObjectName(QStringLiteral("description"));
        column->addWidget(description);
    }
    auto* chips = new QWidget(m_body);
    chips->setObjectName(QStringLiteral("capabilities"));
    auto* flow = new FlowLayout(6, 6, chips);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const PluginCapability capability : manifest.capabilities) {
        flow->addWidget(new Pill(label(capability), colors.secondary, chips));
    }
    column->addWidget(chips);
    QLabel* permissions = plainText(plugin_tile::permissionsLine(manifest.permissions, m_language),
                                    11, colors.onSurfaceVariant, m_body);
    permissions->setObjectName(QStringLiteral("permissions"));
    column->addWidget(permissions);
    // Without settings m_form stays null, which setRecord checks for.
    if (!manifest.settings.isEmpty()) {
        column->addWidget(pluginDivider(m_body));
        m_form = new PluginConfigForm(plugin, m_actions.onSaveConfig, true, m_language, m_body);
        column->addWidget(m_form);
    }
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    // Kept in a member, unlike the other two buttons, because showState enables it only while the
    // plugin is enabled.
    m_refresh = actionButton(QStringLiteral("refresh"), texts::kRefresh.in(m_language).toString(),
                             QStringLiteral("sync"), colors.primary, m_body);
    connect(m_refresh, &QPushButton::clicked, this, [this] { m_actions.onRefresh(); });
    buttons->addWidget(m_refresh);
    QPushButton* exportButton =
        actionButton(QStringLiteral("export"), texts::kExport.in(m_language).toString(),
                     QStringLiteral("share"), colors.primary, m_body);
    connect(exportButton, &QPushButton::clicked, this, [this] { m_actions.onExport(); });
    buttons->addWidget(exportButton);
    QPushButton* uninstall =
        actionButton(QStringLiteral("uninstall"), texts::kUninstall.in(m_language).toString(),
                     QStringLiteral("delete"), colors.error, m_body);
    // The colour given to actionButton reaches just the icon; the palette carries the same colour
    // to the text.
    QPalette danger = uninstall->palette();
    danger.setColor(QPalette::ButtonText, colors.error);
    uninstall->setPalette(danger);
    connect(uninstall, &QPushButton::clicked, this, [this] { m_actions.onUninstall(); });
    buttons->addWidget(uninstall);
    buttons->addStretch(1);
    column->addLayout(buttons);
    // Left empty here: showState fills it and hides it while there are no log entries.
    m_logs = new QWidget(m_body);
    m_logs->setObjectName(QStringLiteral("logs"));
    column->addWidget(m_logs);
}

// Can be called any number of times: each widget is set from the given state, and nothing is
// carried over from the last call.
void PluginTile::showState(const InstalledPlugin& plugin, const PluginState& state) {
    const ColorScheme& colors = viewTheme(*this)->colors;
    m_icon->setPixmap(
        material_icons::icon(u"extension", kHealthIconSize, healthColor(state.health, colors))
            .pixmap(kHealthIconSize, kHealthIconSize));
    m_icon->setToolTip(QString());
    m_subtitle->setText(plugin_tile::subtitleOf(plugin, state));
    m_switch->setChecked(state.enabled);
    m_refresh->setEnabled(state.enabled);

    // The log lines are few: built anew each time.
    delete m_logs->layout();
    // Deleting a layout leaves its widgets alive, so they are removed here, or old lines would
    // remain beside the new ones. The layout had to go as well, since a widget that has one does
    // not accept another. Taking direct children only avoids a double delete, because each child
    // deletes its own children.
    qDeleteAll(m_logs->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    m_logs->setVisible(!state.logs.isEmpty());
    if (state.logs.isEmpty()) {
        return;
    }
    auto* column = new QVBoxLayout(m_logs);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(pluginDivider(m_logs));
    column->addWidget(plainText(texts::kLogsTitle.in(m_language).toString(), 12, colors.onSurface,
                                m_logs, QFont::DemiBold));
    for (const QString& line : plugin_tile::shownLogLines(state.logs)) {
        QLabel* label = plainText(line, 10, colors.onSurface, m_logs);
        QFont mono = label->font();
        mono.setFamily(QStringLiteral("monospace"));
        // Lets the font matcher fall back to another fixed-width font where no family has the name
        // above.
        mono.setStyleHint(QFont::Monospace);
        mono.setPointSize(10);
        label->setFont(mono);
        label->setObjectName(QStringLiteral("logLine"));
        column->addWidget(label);
    }
    // The text receives the total and not the number left out: with 12 entries, 8 lines are listed
    // and 12 is passed. With exactly 8 there is no such line.
    if (state.logs.size() > plugin_tile::kShownLogLines) {
        QLabel* more = plainText(texts::kMoreLogs.in(m_language).toString().arg(state.logs.size()),
                                 10, colors.onSurfaceVariant, m_logs);
        more->setObjectName(QStringLiteral("moreLogs"));
        column->addWidget(more);
    }
}

// The form is updated in place instead of being rebuilt. The name, description, capabilities and
// permissions keep what the constructor gave them, so the record must belong to the same plugin.
void PluginTile::setRecord(const InstalledPlugin& plugin, const PluginState& state) {
    if (m_form != nullptr) {
        m_form->setPlugin(plugin);
    }
    showState(plugin, state);
}

// Hides the body without destroying it, so the form and its contents outlast a collapse, and
// showState can go on updating the hidden widgets.
void PluginTile::setExpanded(bool expanded) {
    m_body->setVisible(expanded);
    m_expand->setIcon(expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"));
}

bool PluginTile::isExpanded() const {
    // Asks for isHidden because isVisible is also false while a parent is not shown: an expanded
    // tile on a hidden page would then count as collapsed.
    return !m_body->isHidden();
}

}  // namespace varnek
