/*
 * Builds the signed-in account card: the profile row, an optional medals panel, action rows and
 * the two automation switches. Rows and the edit button start coroutines through the shared
 * runner, whereas the switches start their tasks directly. Widgets that must be disabled while the
 * runner is busy are collected in m_actions, which updateView walks. Medals and switches follow
 * provider state through listeners, while the profile and the language are taken once, at
 * construction.
 */
#include "ui/account/cloud_account_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "async/alive_guard.h"
#include "async/unawaited_task.h"
#include "state/sources/cloud_automation.h"
#include "state/sources/cloud_providers.h"
#include "theme/material_icons.h"
#include "ui/account/account_action_runner.h"
#include "ui/account/account_card.h"
#include "ui/account/account_item.h"
#include "ui/account/cloud_avatar.h"
#include "ui/account/cloud_center_texts.h"
#include "ui/account/cloud_medals_panel.h"
#include "ui/account/profile_edit_flow.h"
#include "ui/language/view_language.h"
#include "ui/settings/controls/switch_row.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace texts = cloud_center_texts;

namespace {

constexpr double kPanelAvatarRadius = 23;

}  // namespace

// The parent, when there is one, serves as the page over which the flows open their dialogs, and
// it also supplies the theme and the language. Without a parent the panel stands in for all three.
CloudAccountPanel::CloudAccountPanel(ProviderScope& scope, AccountActionRunner& runner,
                                     CloudProfile profile, QWidget* parent)
    : QWidget(parent),
      m_scope(scope),
      m_runner(runner),
      m_page(parent != nullptr ? parent : this),
      m_profile(std::move(profile)),
      m_language(viewLanguage(parent != nullptr ? *parent : *this)) {
    setObjectName(QStringLiteral("accountPanel"));
    const auto theme = viewTheme(parent != nullptr ? *parent : *this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new AccountCard(this);
    outer->addWidget(card);
    m_column = card->column();

    auto* profileRow = new QHBoxLayout;
    profileRow->setSpacing(16);
    auto* avatar = new CloudAvatar(m_profile, kPanelAvatarRadius, card);
    avatar->setObjectName(QStringLiteral("avatar"));
    profileRow->addWidget(avatar, 0, Qt::AlignTop);
    auto* names = new QVBoxLayout;
    // The nickname is optional, so the username takes its place when it is empty.
    auto* title =
        new QLabel(m_profile.nickname.isEmpty() ? m_profile.username : m_profile.nickname, card);
    title->setObjectName(QStringLiteral("profileTitle"));
    title->setFont(theme->text[TextRole::titleMedium].font);
    names->addWidget(title);
    // A user "sam" with the bio "Hi" gives "@sam" and "Hi" on two lines; without a bio the line
    // break is left out too.
    QString subtitle = QStringLiteral("@") + m_profile.username;
    if (!m_profile.bio.isEmpty()) {
        subtitle += u'\n' + m_profile.bio;
    }
    auto* subtitleLabel = new QLabel(subtitle, card);
    subtitleLabel->setObjectName(QStringLiteral("profileSubtitle"));
    subtitleLabel->setWordWrap(true);
    setTextInk(subtitleLabel, theme->colors.onSurfaceVariant);
    names->addWidget(subtitleLabel);
    profileRow->addLayout(names, 1);
    auto* edit = new QToolButton(card);
    edit->setObjectName(QStringLiteral("editProfile"));
    edit->setIcon(material_icons::icon(QStringLiteral("edit"), 24, theme->colors.onSurfaceVariant));
    edit->setToolTip(text(texts::kEditProfile));
    edit->setAutoRaise(true);
    connect(edit, &QToolButton::clicked, this, [this] {
        m_runner.run([this] { return profile_edit::editProfile(flowContext(), m_profile); });
    });
    profileRow->addWidget(edit, 0, Qt::AlignTop);
    m_actions.append(edit);
    m_column->addLayout(profileRow);

    const auto achievementsAllowed = [](const CloudState& cloud) {
        return cloud.policy.allows(QStringLiteral("achievements"));
    };
    // The first state is applied by hand and the listener covers later changes. This has to come
    // after the profile row is in the column, because the medals are inserted at index 1.
    showMedals(achievementsAllowed(*m_scope.watch(cloudProvider)));
    m_scope.listenSelect(cloudProvider, this, achievementsAllowed,
                         [this](bool allowed) { showMedals(allowed); });

    addItem(
        QStringLiteral("shield"), texts::kTwoStep,
        [this] { return account_flows::configureMfa(flowContext(), m_profile.twoStep); },
        text(m_profile.twoStep ? texts::kEnabled : texts::kDisabled))
        ->setObjectName(QStringLiteral("twoStep"));
    addItem(QStringLiteral("devices"), texts::kDevices, [this] {
        return account_flows::devices(flowContext());
    })->setObjectName(QStringLiteral("devices"));
    addItem(QStringLiteral("sync"), texts::kSyncSettings, [this] {
        return sync();
    })->setObjectName(QStringLiteral("syncSettings"));
    m_syncSwitch = new SwitchRow(text(texts::kAutomaticSync), card);
    m_syncSwitch->setObjectName(QStringLiteral("automaticSync"));
    // clicked is emitted for user action only, not by setChecked. That keeps showAutomation, which
    // sets the switch from the state, from starting another setSync.
    connect(m_syncSwitch, &QCheckBox::clicked, this, [this](bool on) {
        startUnawaited(QStringLiteral("settings sync switch"),
                       m_scope.read(cloudAutomationProvider).setSync(on));
    });
    m_column->addWidget(m_syncSwitch);
    m_actions.append(m_syncSwitch);
    addItem(QStringLiteral("backup"), texts::kCloudBackups, [this] {
        return account_flows::backups(flowContext());
    })->setObjectName(QStringLiteral("cloudBackups"));
    m_backupSwitch = new SwitchRow(text(texts::kAutomaticBackups), card);
    m_backupSwitch->setObjectName(QStringLiteral("automaticBackups"));
    connect(m_backupSwitch, &QCheckBox::clicked, this, [this](bool on) {
        startUnawaited(QStringLiteral("settings backup switch"),
                       m_scope.read(cloudAutomationProvider).setBackup(on));
    });
    m_column->addWidget(m_backupSwitch);
    m_actions.append(m_backupSwitch);
    addItem(QStringLiteral("logout"), texts::kSignOut, [this] {
        return m_scope.read(cloudAccountProvider).logout();
    })->setObjectName(QStringLiteral("signOut"));
    addItem(QStringLiteral("delete"), texts::kDeleteAccount, [this] {
        return account_flows::deleteAccount(flowContext(), m_profile.twoStep);
    })->setObjectName(QStringLiteral("deleteAccount"));

    // Both switches must exist before this call, as it writes to them without a test. The listener
    // then repeats it on later changes.
    showAutomation();
    m_scope.listen(cloudAutomationProvider, this, [this](const auto&) { showAutomation(); });
    // Runs last, so that every widget added to m_actions above gets its initial enabled state.
    updateView();
}

QString CloudAccountPanel::text(const LocalizedText& localized) const {
    return localized.in(m_language).toString();
}

// Built afresh for each flow. The scope and the runner go in as plain pointers, which is why the
// flows check the page before using them.
account_flows::FlowContext CloudAccountPanel::flowContext() {
    return {m_page, &m_scope, &m_runner, m_language};
}

// Makes a row, wires it to the runner and registers it in m_actions, so it is disabled along with
// the others. The action is kept inside the connection and can run again on each click. The
// connection has the panel as its context and ends with it, which keeps the captured this valid.
// The item is returned so the caller can name it.
AccountItem* CloudAccountPanel::addItem(const QString& icon, const LocalizedText& title,
                                        std::function<QCoro::Task<void>()> action,
                                        const QString& subtitle) {
    auto* item = new AccountItem(icon, text(title), subtitle, this);
    connect(item, &AccountItem::clicked, this,
            [this, action = std::move(action)] { m_runner.run(action); });
    m_column->addWidget(item);
    m_actions.append(item);
    return item;
}

void CloudAccountPanel::showMedals(bool allowed) {
    // Nothing to do when the panel's presence already matches, so repeated calls neither add a
    // second panel nor delete a missing one.
    if (allowed == (m_medals != nullptr)) {
        return;
    }
    if (!allowed) {
        // Deleting the widget also takes it out of the layout. The pointer is cleared because its
        // being null is what records that no medals are shown.
        delete m_medals;
        m_medals = nullptr;
        return;
    }
    m_medals = new CloudMedalsPanel(m_scope, this);
    // Right under the profile row.
    m_column->insertWidget(1, m_medals);
}

void CloudAccountPanel::showAutomation() {
    const CloudAutomationState& state = *m_scope.watch(cloudAutomationProvider);
    m_syncSwitch->setChecked(state.sync);
    // An empty subtitle clears the earlier hint once the conflict is over.
    m_syncSwitch->setSubtitle(state.conflict() ? text(texts::kSettingsDiffer) : QString());
    m_backupSwitch->setChecked(state.backup);
}

void CloudAccountPanel::updateView() {
    for (QWidget* action : m_actions) {
        action->setEnabled(!m_runner.busy());
    }
}

QCoro::Task<void> CloudAccountPanel::sync() {
    // The panel may be destroyed while the request is pending, so the guard is tested before any
    // member is used again.
    const AliveGuard alive(this);
    const bool pending = co_await m_scope.read(cloudAutomationProvider).requestSync();
    // A pending difference is the sign-in gate's to offer, in its own prompt.
    if (alive && !pending) {
        m_runner.setMessage(text(texts::kSettingsMatch));
    }
}

}  // namespace varnek
