/*
 * Shows the running version and, when the policy offers a higher build, that update with its
 * summary, download row and checksum. The constructor builds all rows once and leaves the status
 * text empty; updateView then fills, shows or hides them from a CloudState. The update kept in
 * m_update links the two, because a later click on the download row reads its address from there.
 */
#include "ui/account/cloud_update_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "async/unawaited_task.h"
#include "config/app_version.h"
#include "state/sources/cloud_providers.h"
#include "theme/material_icons.h"
#include "ui/account/account_action_runner.h"
#include "ui/account/account_item.h"
#include "ui/account/cloud_center_texts.h"
#include "ui/gate/open_cloud_download.h"
#include "ui/language/view_language.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace texts = cloud_center_texts;

// The initializers run in the order the members are declared, and text() reads m_language, so
// m_language must stay declared before m_check. The language is read once, so the card keeps the
// one it was built with.
CloudUpdateCard::CloudUpdateCard(ProviderScope& scope, AccountActionRunner& runner, QWidget* parent)
    : AccountCard(parent),
      m_runner(runner),
      m_language(viewLanguage(parent != nullptr ? *parent : *this)),
      m_subtitle(new QLabel(this)),
      m_check(new IconButton(QStringLiteral("refresh"), text(texts::kCheckForUpdates), this)),
      m_summary(new QLabel(this)),
      m_sha256(new QLabel(this)) {
    setObjectName(QStringLiteral("updateCard"));
    const auto theme = viewTheme(parent != nullptr ? *parent : *this);
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    auto* icon = new QLabel(this);
    icon->setPixmap(
        material_icons::icon(QStringLiteral("system_update"), 24, theme->colors.onSurfaceVariant)
            .pixmap(24, 24));
    row->addWidget(icon);
    auto* names = new QVBoxLayout;
    auto* title = new QLabel(text(texts::kCurrentVersion) + AppVersion::label(), this);
    title->setObjectName(QStringLiteral("currentVersion"));
    names->addWidget(title);
    m_subtitle->setObjectName(QStringLiteral("updateStatus"));
    m_subtitle->setWordWrap(true);
    setTextInk(m_subtitle, theme->colors.onSurfaceVariant);
    names->addWidget(m_subtitle);
    row->addLayout(names, 1);
    m_check->setObjectName(QStringLiteral("checkForUpdates"));
    // The click handler keeps a reference to the scope, so the scope must outlive this card. The
    // refresh is handed to the runner as a callable, not started here.
    connect(m_check, &IconButton::clicked, this, [this, &scope] {
        m_runner.run([&scope] { return scope.read(cloudProvider).refresh(); });
    });
    row->addWidget(m_check);
    column()->addLayout(row);

    m_summary->setObjectName(QStringLiteral("updateSummary"));
    m_summary->setWordWrap(true);
    column()->addWidget(m_summary);
    m_download = new AccountItem(QStringLiteral("download"), text(texts::kOpenDownload), {}, this);
    m_download->setObjectName(QStringLiteral("openDownload"));
    connect(m_download, &AccountItem::clicked, this, [this] {
        // The row is hidden while there is no update, but the optional is still tested before its
        // address is read.
        if (m_update) {
            startUnawaited(QStringLiteral("open download"), openCloudDownload(this, m_update->url));
        }
    });
    column()->addWidget(m_download);
    m_sha256->setObjectName(QStringLiteral("updateSha256"));
    m_sha256->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_sha256->setFont(theme->text[TextRole::bodySmall].font);
    m_sha256->setWordWrap(true);
    column()->addWidget(m_sha256);
}

QString CloudUpdateCard::text(const LocalizedText& localized) const {
    return localized.in(m_language).toString();
}

// Only build numbers are compared, not version texts. If this build were 120, an offer of 121
// would be returned, while 120, 119 or a policy without an update gives nullopt.
std::optional<CloudUpdate> CloudUpdateCard::offeredUpdate(const CloudPolicy& policy) {
    if (policy.update && policy.update->build > AppVersion::kBuildNumber) {
        return policy.update;
    }
    return std::nullopt;
}

void CloudUpdateCard::updateView(const CloudState& cloud) {
    // Set first, since the texts and visibilities below and the download click all read it.
    m_update = offeredUpdate(cloud.policy);
    if (m_update) {
        // Version "1.4.0" with build 52 ends the line as "1.4.0+52".
        m_subtitle->setText(text(texts::kUpdateAvailable) + m_update->version + u'+' +
                            QString::number(m_update->build));
    } else {
        // The online flag matters only without an update; a known update is still shown while
        // offline.
        m_subtitle->setText(text(cloud.online ? texts::kNoUpdate : texts::kUnreachable));
    }
    // The busy state is sampled here, so the button follows the runner only when updateView is
    // called again.
    m_check->setEnabled(!m_runner.busy());
    m_summary->setText(m_update ? m_update->summary : QString());
    // An update may come without a summary; the empty label is then hidden so that it takes no
    // room in the column.
    m_summary->setVisible(m_update && !m_update->summary.isEmpty());
    m_download->setVisible(m_update.has_value());
    m_sha256->setText(m_update ? QStringLiteral("SHA-256  ") + m_update->sha256 : QString());
    m_sha256->setVisible(m_update.has_value());
}

}  // namespace varnek
