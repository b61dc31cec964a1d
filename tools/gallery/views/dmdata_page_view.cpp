// The DMDATA page with an account bound by API key and connected, two valid contracts, a
// telegram count and the message of a contract check.

#include <QAbstractButton>
#include <QSize>
#include <QVBoxLayout>

#include "gallery_registry.h"
#include "services/dmdata/dmdata_arbiter.h"
#include "state/sources/dmdata_controller.h"
#include "support/fakes/scripted_dmdata_gateway.h"
#include "ui/dmdata/dmdata_settings_page.h"

namespace varnek::gallery {
namespace {

// Owns the client the page shows, so both go together.
class DmdataPageHolder : public QWidget {
public:
    explicit DmdataPageHolder(const GalleryContext& context)
        : m_controller([&](DmdataGateway::FeedCallback, DmdataGateway::StatusCallback onStatus) {
              auto gateway = std::make_unique<testing::ScriptedDmdataGateway>(std::move(onStatus),
                                                                              context.clock);
              m_gateway = gateway.get();
              return gateway;
          }) {
        m_gateway->message = QStringLiteral("已连接（1042）");
        m_gateway->contracts = {
            {QStringLiteral("eew.forecast"), QStringLiteral("緊急地震速報（予報）"), true},
            {QStringLiteral("telegram.earthquake"), QStringLiteral("地震・津波関連"), true}};
        m_gateway->lastTelegramAt = QDateTime::fromMSecsSinceEpoch(kGalleryInstantMs - 95'250);
        m_gateway->telegramCount = 128;
        DmdataArbiter& arbiter = m_gateway->arbiter();
        arbiter.enabled = true;
        arbiter.bound = true;
        arbiter.connected = true;
        arbiter.contracted = {.eew = true, .earthquake = true, .tsunami = true};
        // The key is bound the way the page binds it; the memory store answers at once.
        m_controller.bindApiKey(QStringLiteral("dm-gallery-key-5e2b"));

        Settings settings;
        settings.dmdataEnabled = true;
        settings.dmdataTakeoverTsunami = false;
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        m_page = new DmdataSettingsPage(
            {.controller = m_controller, .clock = context.clock, .openUrl = {}}, settings, {}, {},
            {}, this);
        column->addWidget(m_page);
        m_gateway->contracts.append(
            {QStringLiteral("telegram.volcano"), QStringLiteral("火山関連"), false});
        // A contract check, as the user's press would run it, leaves its message.
        m_page->findChild<QAbstractButton*>(QStringLiteral("verify"))->click();
    }

private:
    testing::ScriptedDmdataGateway* m_gateway = nullptr;
    DmdataController m_controller;
    DmdataSettingsPage* m_page = nullptr;
};

const GalleryRegistration kDmdataPage{
    QStringLiteral("dmdata_page"), QSize(520, 1500),
    [](const GalleryContext& context) { return std::make_unique<DmdataPageHolder>(context); }};

}  // namespace
}  // namespace varnek::gallery
