#pragma once

#include <optional>

#include "services/cloud/cloud_policy.h"
#include "texts/localized_text.h"
#include "ui/account/account_card.h"

class QLabel;

namespace varnek {

class AccountActionRunner;
class AccountItem;
class IconButton;
class ProviderScope;

// The account page's card of the installed version and the update the service offers: the
// check runs through the page's runner, while the download row and the checksum stay usable.
class CloudUpdateCard : public AccountCard {
    Q_OBJECT
public:
    CloudUpdateCard(ProviderScope& scope, AccountActionRunner& runner, QWidget* parent = nullptr);

    // The policy's update when it is newer than this build; an older or equal one counts as none.
    static std::optional<CloudUpdate> offeredUpdate(const CloudPolicy& policy);

    void updateView(const CloudState& cloud);

private:
    QString text(const LocalizedText& localized) const;

    AccountActionRunner& m_runner;
    TextLanguage m_language;
    QLabel* m_subtitle;
    IconButton* m_check;
    QLabel* m_summary;
    AccountItem* m_download = nullptr;
    QLabel* m_sha256;
    std::optional<CloudUpdate> m_update;
};

}  // namespace varnek
