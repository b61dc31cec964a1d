// The menu page with everything allowed (a signed-in profile with a nickname) and with
// everything the policy can pause disallowed.

#include <QSize>
#include <QVBoxLayout>

#include "clock/clock.h"
#include "gallery_registry.h"
#include "platform/secrets/memory_secure_store.h"
#include "state/clock_provider.h"
#include "state/cloud_api_provider.h"
#include "state/sources/cloud_providers.h"
#include "ui/menu/menu_page.h"

namespace varnek::gallery {
namespace {

// The menu with the scope it reads, which lives as long as the menu and goes after it.
class MenuWithScope : public QWidget {
public:
    // The order matters: the overrides go in before the first read, then the policy and the
    // profile are set, and the menu is built last so that it starts from the finished state.
    MenuWithScope(Clock& clock, const CloudPolicy& policy, bool signedIn) {
        m_scope.overrideWith(clockProvider, [&clock](ProviderScope&) {
            // The pointer owns nothing, so the clock stays with the gallery when the scope goes.
            return std::make_unique<Instance<Clock>>(
                std::shared_ptr<Clock>(std::shared_ptr<Clock>{}, &clock));
        });
        // An account whose secrets are held in memory only, so a gallery run does not touch the
        // system's store.
        m_scope.overrideWith(cloudAccountProvider, [&clock](ProviderScope& scope) {
            return std::make_unique<CloudAccount>(scope.read(cloudApiProvider), clock,
                                                  std::make_shared<MemorySecureStore>());
        });
        m_scope.read(cloudProvider).setState(CloudState{policy, true, true, false});
        // Without this the account keeps the state it was constructed with.
        if (signedIn) {
            CloudProfile profile{QStringLiteral("hikari")};
            profile.nickname = QStringLiteral("Hikari");
            profile.accent = QStringLiteral("#f472b6");
            m_scope.read(cloudAccountProvider).setState(std::optional(profile));
        }
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new MenuPage(m_scope, MenuActions{}, true, this));
    }

    // Members are destroyed before the QWidget base deletes its children, so the menu would
    // outlive the scope it refers to. Deleting the children here turns that round. Only direct
    // children are taken, since each deletes its own descendants and a deeper search would leave
    // dangling pointers in the list.
    ~MenuWithScope() override {
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            delete child;
        }
    }

private:
    ProviderScope m_scope;
};

// The list is kept by hand: a feature whose key is not in it stays allowed in the disallowed
// picture.
CloudPolicy everythingPaused() {
    CloudPolicy policy;
    for (const char* feature : {"notifications", "map", "sourceStatus", "plugins", "dmdata",
                                "training", "cencIntensity", "jmaIntensity", "shakeMap", "typhoon",
                                "localStation", "stations", "live", "momentTensor", "account"}) {
        policy.disabledFeatures.insert(QString::fromLatin1(feature));
    }
    return policy;
}

const GalleryRegistration kAllowed{
    QStringLiteral("menu_allowed"), QSize(560, 900), [](const GalleryContext& context) {
        return std::make_unique<MenuWithScope>(context.clock, CloudPolicy{}, true);
    }};

// Signed out as well, so no profile is set in this picture.
const GalleryRegistration kDisallowed{
    QStringLiteral("menu_disallowed"), QSize(560, 420), [](const GalleryContext& context) {
        return std::make_unique<MenuWithScope>(context.clock, everythingPaused(), false);
    }};

}  // namespace
}  // namespace varnek::gallery
