#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

#include <qcoro/qcorotask.h>

#include "services/account/cloud_profile.h"
#include "texts/localized_text.h"
#include "ui/account/account_security_flows.h"

class QVBoxLayout;

namespace varnek {

class AccountActionRunner;
class AccountItem;
class ProviderScope;
class SwitchRow;

// The account page's card while somebody is signed in: the profile with its edit button, the
// activity medals while the policy allows them, two-step verification, the devices, the settings
// synchronisation and cloud backups with their two switches, sign-out and deletion. Every row
// runs through the page's runner and is disabled while an action runs; the switches call the
// automation directly. parent is the page: the rows' dialogs open over it, and a flow ends
// with it, not with this panel, which a new profile replaces.
class CloudAccountPanel : public QWidget {
    Q_OBJECT
public:
    CloudAccountPanel(ProviderScope& scope, AccountActionRunner& runner, CloudProfile profile,
                      QWidget* parent = nullptr);

    const CloudProfile& profile() const { return m_profile; }
    // Enables the controls while nothing runs.
    void updateView();

private:
    AccountItem* addItem(const QString& icon, const LocalizedText& title,
                         std::function<QCoro::Task<void>()> action, const QString& subtitle = {});
    void showMedals(bool allowed);
    void showAutomation();
    QCoro::Task<void> sync();
    QString text(const LocalizedText& localized) const;
    account_flows::FlowContext flowContext();

    ProviderScope& m_scope;
    AccountActionRunner& m_runner;
    QPointer<QWidget> m_page;
    CloudProfile m_profile;
    TextLanguage m_language;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_medals = nullptr;
    SwitchRow* m_syncSwitch = nullptr;
    SwitchRow* m_backupSwitch = nullptr;
    QList<QWidget*> m_actions;
};

}  // namespace varnek
