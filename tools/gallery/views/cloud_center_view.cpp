// The account page twice: the sign-in gate's screen with its first captcha on show, and the
// ordinary page of a signed-in user in the default accent, with an update offered and the
// medals.

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include "config/device_id_service.h"
#include "endpoints/service_endpoints.h"
#include "gallery_registry.h"
#include "net/http_client.h"
#include "platform/secrets/memory_secure_store.h"
#include "services/cloud/cloud_api.h"
#include "state/clock_provider.h"
#include "state/sources/cloud_automation.h"
#include "state/sources/cloud_providers.h"
#include "ui/account/cloud_center_page.h"
#include "ui/account/sign_in/captcha_box.h"
#include "views/sample_achievements.h"

namespace varnek::gallery {
namespace {

// Five digits on a light strip, as the service draws its captchas.
QByteArray captchaPicture() {
    // Drawn in code at a fixed 150 by 54 pixels, so the sample needs no image file.
    QImage image(150, 54, QImage::Format_RGB32);
    image.fill(QColor(0xEE, 0xEE, 0xEE));
    QPainter painter(&image);
    QFont font = painter.font();
    font.setPixelSize(34);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(0x22, 0x22, 0x22));
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("24680"));
    // Painting is finished explicitly because the image is read below while the painter is still
    // in scope.
    painter.end();
    QByteArray png;
    // The buffer writes straight into png, which is declared first and so outlives it.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// A response body held in memory: the first next() gives the whole block and later calls give
// nullopt, which marks the end.
class OneBlock final : public ByteStream {
public:
    explicit OneBlock(QByteArray block) : m_block(std::move(block)) {}
    QCoro::Task<std::optional<QByteArray>> next() override {
        // The exchange is what ends the stream. Merely moving from the optional would leave it
        // engaged with an emptied array, and the next call would return a block again.
        std::optional<QByteArray> block = std::exchange(m_block, std::nullopt);
        co_return block;
    }
    // Dropping the block makes a following next() report the end at once.
    void cancel() override { m_block.reset(); }

private:
    std::optional<QByteArray> m_block;
};

// The makers' service as far as the page asks it: a captcha, and "network" for anything else.
class GalleryServiceClient final : public HttpClient {
public:
    // Answers without touching the network and without suspending on anything.
    QCoro::Task<StreamedResponse> send(PreparedRequest request, QObject*) override {
        // Only the path is compared, so host, query and method play no part. It is read before the
        // request is moved into the response below.
        const bool captcha = request.url.path() == QLatin1String("/v1/accounts/captcha");
        const nlohmann::json answer =
            captcha ? nlohmann::json{{"id", "gallery"},
                                     {"image", captchaPicture().toBase64().toStdString()},
                                     {"digits", 5}}
                    : nlohmann::json{{"error", "network"}};
        const QByteArray body = QByteArray::fromStdString(answer.dump());
        StreamedResponse response;
        // The status goes with the body: 200 for the captcha, 503 for the error answer.
        response.statusCode = captcha ? 200 : 503;
        response.headers = {{QStringLiteral("content-type"), QStringLiteral("application/json")}};
        // Taken from the serialised bytes, so the announced length matches what the body stream
        // delivers.
        response.contentLength = body.size();
        response.request = std::move(request);
        response.body = std::make_unique<OneBlock>(body);
        co_return response;
    }
    void close() override {}
};

// Owns the scope the page reads, with the policy and the profile set as the service would
// have answered them.
class CloudCenterHolder : public QWidget {
public:
    CloudCenterHolder(const GalleryContext& context, bool signedIn)
        : m_api(context.clock, QUrl(QStringLiteral("https://127.0.0.1:9")),
                std::make_unique<GalleryServiceClient>(), std::make_shared<DeviceIdService>()) {
        Clock& clock = context.clock;
        // The clock is lent, not owned: the shared_ptr aliases an empty owner and so never deletes
        // it.
        m_scope.overrideWith(clockProvider, [&clock](ProviderScope&) {
            return std::make_unique<Instance<Clock>>(
                std::shared_ptr<Clock>(std::shared_ptr<Clock>{}, &clock));
        });
        // The controller gets the temporary directory as its path, so the gallery doesn't point it
        // at a user's own data. CloudAutomation below gets the same one.
        m_scope.overrideWith(cloudProvider, [this](ProviderScope&) {
            return std::make_unique<CloudController>(m_api, m_data.path(),
                                                     ServiceEndpoints::builtIn());
        });
        // The account uses the holder's m_api, whose client is GalleryServiceClient, and a secure
        // store that lives in memory and starts out new for each holder.
        m_scope.overrideWith(cloudAccountProvider, [this, &clock](ProviderScope&) {
            return std::make_unique<CloudAccount>(m_api, clock,
                                                  std::make_shared<MemorySecureStore>());
        });
        m_scope.overrideWith(cloudAutomationProvider, [this](ProviderScope& scope) {
            return std::make_unique<CloudAutomation>(scope, m_data.path());
        });

        // Starts as checked and online for both views; only the signed-in one adds an update to
        // the policy.
        CloudState cloud{.checked = true, .online = true};
        if (signedIn) {
            cloud.policy.update = CloudUpdate{
                QStringLiteral("2.6.0"), 87,
                QUrl(QStringLiteral("https://github.com/tervalin/open-varnek2/releases/download/"
                                    "v2.6.0/varnek.zip")),
                QStringLiteral("3f1c9a0b7d2e4c6a8b1d3f5e7a9c0b2d4e6f8a1c3e5b7d9f0a2c4e6b8d1f3a5c"),
                QStringLiteral("Faster tsunami maps and a clearer warning panel.")};
            CloudProfile profile{QStringLiteral("river_watch")};
            profile.nickname = QStringLiteral("River Watch");
            profile.bio = QStringLiteral("Tide gauges and long coffee.");
            // States are set directly, with no sign-in request, and before the page is
            // constructed, so that it finds them on its first read.
            m_scope.read(cloudAccountProvider).setState(std::optional<CloudProfile>(profile));
            m_scope.read(cloudAchievementsProvider)
                .setState(CloudAchievementsState{sampleAchievements(), std::nullopt});
        }
        // Comes after the branch above so that a single call carries the update along with the
        // flags.
        m_scope.read(cloudProvider).setState(cloud);

        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        // The second argument is the inverse of signedIn: true shows the sign-in gate, false the
        // ordinary page.
        auto* page = new CloudCenterPage(m_scope, !signedIn, this);
        column->addWidget(page);
        // Only the gate has a captcha to wait for. Waiting inside the constructor means the
        // picture is already there when the factory returns the view.
        if (!signedIn) {
            waitForCaptcha(*page);
        }
    }

private:
    // The page asks for its captcha after its first frame; the gallery takes one picture.
    static void waitForCaptcha(const CloudCenterPage& page) {
        const auto* box = page.findChild<CaptchaBox*>();
        QElapsedTimer waited;
        waited.start();
        // Runs the event loop by hand in passes of up to 50 ms, because the captcha arrives
        // through events and nothing else would process them here. After ten seconds it gives up
        // without an error, and the view is painted as it then stands.
        while (!box->showsPicture() && waited.elapsed() < 10'000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
    }

    // The order matters: members are destroyed in reverse, so the scope with its providers goes
    // first, then the API they refer to, and last the directory, which QTemporaryDir removes from
    // disk.
    QTemporaryDir m_data;
    CloudApi m_api;
    ProviderScope m_scope;
};

const GalleryRegistration kSignInRegistration{
    QStringLiteral("cloud_center_sign_in"), QSize(640, 940), [](const GalleryContext& context) {
        return std::make_unique<CloudCenterHolder>(context, false);
    }};
const GalleryRegistration kAccountRegistration{
    QStringLiteral("cloud_center_account"), QSize(640, 900), [](const GalleryContext& context) {
        return std::make_unique<CloudCenterHolder>(context, true);
    }};

}  // namespace
}  // namespace varnek::gallery
