// The medals panel opened: three streak medals of eleven earned (best streak 9, current 5) and
// one administrator award given.

#include <QSize>
#include <QSslConfiguration>
#include <QUrl>
#include <QVBoxLayout>

#include "config/device_id_service.h"
#include "gallery_registry.h"
#include "net/network_http_client.h"
#include "platform/secrets/memory_secure_store.h"
#include "services/cloud/cloud_api.h"
#include "state/clock_provider.h"
#include "state/sources/cloud_providers.h"
#include "ui/account/cloud_medals_panel.h"
#include "views/sample_achievements.h"

namespace varnek::gallery {
namespace {

// Owns the scope the panel reads: nobody is signed in and the account's client reaches
// nothing, so the panel's own refresh leaves the sample as it is.
class MedalsPanelHolder : public QWidget {
public:
    explicit MedalsPanelHolder(const GalleryContext& context)
        : m_api(context.clock, QUrl(QStringLiteral("https://127.0.0.1:9")),
                std::make_unique<NetworkHttpClient>(QSslConfiguration::defaultConfiguration()),
                std::make_shared<DeviceIdService>()) {
        Clock& clock = context.clock;
        m_scope.overrideWith(clockProvider, [&clock](ProviderScope&) {
            return std::make_unique<Instance<Clock>>(
                std::shared_ptr<Clock>(std::shared_ptr<Clock>{}, &clock));
        });
        m_scope.overrideWith(cloudAccountProvider, [this, &clock](ProviderScope&) {
            return std::make_unique<CloudAccount>(m_api, clock,
                                                  std::make_shared<MemorySecureStore>());
        });
        m_scope.read(cloudAchievementsProvider)
            .setState(CloudAchievementsState{sampleAchievements(), std::nullopt});
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        auto* panel = new CloudMedalsPanel(m_scope, this);
        panel->setExpanded(true);
        column->addWidget(panel);
        column->addStretch(1);
    }

private:
    CloudApi m_api;
    ProviderScope m_scope;
};

const GalleryRegistration kCloudMedalsPanel{
    QStringLiteral("cloud_medals_panel"), QSize(480, 0),
    [](const GalleryContext& context) { return std::make_unique<MedalsPanelHolder>(context); }};

}  // namespace
}  // namespace varnek::gallery
