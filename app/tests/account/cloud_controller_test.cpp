#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include "account_harness.h"
#include "endpoints/service_endpoints.h"
#include "services/account/cloud_controller.h"
#include "support/eventually.h"
#include "support/servers/local_http_server.h"
#include "support/servers/tls_identity.h"

namespace varnek::testing {
namespace {

class CloudControllerTest : public StandinTest {
protected:
    // Controllers of one test share the data folder, so a second one reads what the first has
    // written.
    std::unique_ptr<CloudController> makeController(CloudApi& api) {
        return std::make_unique<CloudController>(api, data.path(), ServiceEndpoints::builtIn());
    }
    QString path(const char* name) const { return data.filePath(QString::fromLatin1(name)); }
    // A file that cannot be opened reads as empty; exists tells a missing file from an empty one.
    QByteArray contentOf(const char* name) const {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void writeFile(const char* name, const QByteArray& content) {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    bool exists(const char* name) const { return QFileInfo::exists(path(name)); }
    static nlohmann::json reportedDevices() { return standin().state().at("reportedDevices"); }
    // Waits for the first-launch report that a good answer starts on the side.
    void waitForReports(size_t count) {
        // Waits for at least this many, so it cannot show that no further report follows.
        EXPECT_TRUE(testing::eventually([&] { return reportedDevices().size() >= count; }));
    }
};

TEST_F(CloudControllerTest, AGoodAnswerIsPublishedCachedAndReadBackAtTheNextStart) {
    nlohmann::json config = defaultClientConfig();
    config["announcement"] = "今晚维护";
    config["disabledFeatures"] = {"typhoon"};
    writeClientConfig(config);
    const auto api = makeApi();
    const auto controller = makeController(*api);
    settle(controller->initialize());

    const CloudState& live = *controller->state();
    EXPECT_TRUE(live.checked);
    EXPECT_TRUE(live.online);
    EXPECT_FALSE(live.restricted);
    EXPECT_EQ(live.policy.announcement, QStringLiteral("今晚维护"));
    EXPECT_FALSE(live.policy.allows(QStringLiteral("typhoon")));
    // Compared as parsed JSON, so the layout and the order of members in the file do not matter.
    EXPECT_EQ(nlohmann::json::parse(contentOf(CloudController::kPolicyFile).toStdString()), config);
    EXPECT_FALSE(exists("cloud-policy.json.tmp"));

    // The next start cannot reach the service: the cached policy stays in force.
    const auto offline = makeUnreachableApi();
    const auto restarted = makeController(*offline);
    QList<CloudState> published;
    // Connected before initialize, since the first state is published from the cache before the
    // service has answered.
    QObject::connect(restarted.get(), &NotifierBase::changed,
                     [&] { published << *restarted->state(); });
    settle(restarted->initialize());
    // One state comes from the files, with checked still false, and one follows the failed
    // request, checked but not online. Both carry the cached policy.
    ASSERT_EQ(published.size(), 2);
    EXPECT_FALSE(published[0].checked);
    EXPECT_EQ(published[0].policy, live.policy);
    EXPECT_TRUE(published[1].checked);
    EXPECT_FALSE(published[1].online);
    EXPECT_EQ(published[1].policy, live.policy);

    settle(restarted->initialize());
    EXPECT_EQ(published.size(), 2) << "a second initialize does nothing";
    waitForReports(1);
}

TEST_F(CloudControllerTest, AnInvalidAnswerLeavesThePolicyOfflineAndWritesNothing) {
    const auto api = makeApi();
    const auto controller = makeController(*api);
    nlohmann::json invalid = defaultClientConfig();
    // One wrong element beside a good one: the answer is refused as a whole, so "audio" does not
    // get paused either.
    invalid["disabledFeatures"] = {"audio", 7};
    writeClientConfig(invalid);
    settle(controller->initialize());

    const CloudState& state = *controller->state();
    EXPECT_TRUE(state.checked);
    EXPECT_FALSE(state.online);
    EXPECT_EQ(state.policy, CloudPolicy{});
    EXPECT_FALSE(exists(CloudController::kPolicyFile));
    EXPECT_TRUE(reportedDevices().empty()) << "only a good answer reports the device";
}

TEST_F(CloudControllerTest, ARefusedDeviceStaysRestrictedUntilAGoodAnswer) {
    const auto api = makeApi();
    const auto controller = makeController(*api);
    settle(controller->initialize());
    const CloudPolicy before = controller->state()->policy;

    // A refusal sets the restriction and writes the marker, but leaves the policy as the last good
    // answer set it.
    standin().arm({{"on", "api"},
                   {"path", "/v1/client-config"},
                   {"status", 403},
                   {"code", "device_blocked"}});
    settle(controller->refresh());
    EXPECT_TRUE(controller->state()->restricted);
    EXPECT_FALSE(controller->state()->online);
    EXPECT_EQ(controller->state()->policy, before);
    EXPECT_EQ(contentOf(CloudController::kRestrictionFile), QByteArray("restricted"));

    standin().arm(
        {{"on", "api"}, {"path", "/v1/client-config"}, {"status", 503}, {"code", "server_busy"}});
    settle(controller->refresh());
    EXPECT_TRUE(controller->state()->restricted) << "a failure that is no refusal keeps it";
    EXPECT_TRUE(exists(CloudController::kRestrictionFile));

    // No fault is armed any more, so this is a good answer; it lifts the restriction and removes
    // the marker.
    settle(controller->refresh());
    EXPECT_FALSE(controller->state()->restricted);
    EXPECT_TRUE(controller->state()->online);
    EXPECT_FALSE(exists(CloudController::kRestrictionFile));
    waitForReports(1);
}

TEST_F(CloudControllerTest, TheMarkerAtStartRestrictsWhileTheServiceIsDown) {
    // The text is arbitrary on purpose: the presence of the marker restricts, not what it says.
    writeFile(CloudController::kRestrictionFile, "anything");
    writeFile(CloudController::kPolicyFile, "{not json");
    const auto offline = makeUnreachableApi();
    const auto controller = makeController(*offline);
    auto initializing = controller->initialize();
    // Checked before the task is settled: the files must already count while the request is still
    // under way, so that a restricted device is not free for that time.
    EXPECT_TRUE(controller->state()->restricted);
    EXPECT_FALSE(controller->state()->checked);
    EXPECT_EQ(controller->state()->policy, CloudPolicy{})
        << "an unreadable cache gives the default";
    settle(std::move(initializing));
    EXPECT_TRUE(controller->state()->restricted);
    EXPECT_TRUE(controller->state()->checked);
    EXPECT_FALSE(controller->state()->online);
}

TEST_F(CloudControllerTest, RefreshesThatOverlapShareOneRequest) {
    const auto api = makeApi();
    const auto controller = makeController(*api);
    // The delay keeps the first request open long enough for the second refresh to join it.
    standin().arm({{"on", "api"}, {"path", "/v1/client-config"}, {"delayMs", 300}});
    auto first = controller->refresh();
    auto second = controller->refresh();
    // Only the second call is awaited. That the first is ready as well shows that both hung on the
    // same request.
    settle(std::move(second));
    EXPECT_TRUE(first.isReady());
    EXPECT_EQ(requests().count(QStringLiteral("GET /v1/client-config")), 1);

    settle(controller->refresh());
    EXPECT_EQ(requests().count(QStringLiteral("GET /v1/client-config")), 2)
        << "a finished request is not shared with later callers";
    waitForReports(1);
}

TEST_F(CloudControllerTest, APolicyRequestEndsWithItsController) {
    const TlsIdentity tls = TlsIdentity::throwaway();
    LocalHttpServer server(tls);
    // An empty optional is no answer: the server holds the request open, so the call cannot end
    // from that side.
    server.setHandler([](const HttpRequest&) { return std::optional<HttpResponse>(); });
    const auto api = makeApi(server.baseUrl(), tls.clientTrust());
    auto controller = makeController(*api);
    auto refreshing = controller->refresh();
    // The request has to be at the server before the controller goes, or there would be no reply
    // to abort.
    ASSERT_TRUE(server.waitForRequests(1));

    controller.reset();
    // Nothing else ends the call here: the virtual clock never reaches its time limit.
    EXPECT_TRUE(testing::eventually([&] { return server.heldRequests() == 0; }))
        << "the reply is aborted";
    // The client outlives the controller, so its count of calls shows whether the abandoned one
    // was really finished.
    EXPECT_TRUE(testing::eventually([&] { return api->callsUnderWay() == 0; }))
        << "the call has ended";
    EXPECT_TRUE(waitUntilReady(refreshing)) << "whoever waited for it is let go";
}

TEST_F(CloudControllerTest, TheDeviceIsReportedOnceUnlessTheFileHoldsExactlyItsIdentifier) {
    // The recorded identifier is compared byte for byte: a trailing line feed is enough to make it
    // a different one, and the device is reported again.
    const struct {
        const char* what;
        std::optional<QByteArray> recorded;
        bool reported;
    } cases[] = {
        {"nothing recorded", std::nullopt, true},
        {"the identifier and a line feed", QByteArray(kDeviceId) + '\n', true},
        {"another device", QByteArrayLiteral("VK-0000-0000-0000"), true},
        {"exactly the identifier", QByteArray(kDeviceId), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        standin().reset();
        // All cases use the same data folder, so the file of the case before has to go first.
        QFile::remove(path(CloudController::kDeviceReportedFile));
        if (c.recorded) {
            writeFile(CloudController::kDeviceReportedFile, *c.recorded);
        }
        const auto api = makeApi();
        const auto controller = makeController(*api);
        settle(controller->refresh());
        // A second good answer in the same run must not start a second report.
        settle(controller->refresh());
        if (c.reported) {
            // Recorded once the report went through; no second one starts after that.
            EXPECT_TRUE(testing::eventually(
                [&] { return contentOf(CloudController::kDeviceReportedFile) == kDeviceId; }));
            const nlohmann::json reports = reportedDevices();
            ASSERT_EQ(reports.size(), 1u) << "reported once per run";
            EXPECT_EQ(reports[0].at("id"), kDeviceId);
            EXPECT_EQ(reports[0].at("platform"), "windows");
            EXPECT_EQ(reports[0].at("architecture"),
                      CloudController::architectureText().toStdString());
            EXPECT_EQ(reports[0].at("appVersion"), "2.5.47");
            EXPECT_EQ(reports[0].at("build"), 86);
            // The text arrives as UTF-8 and size() counts bytes, so 240 characters are allowed up
            // to 4 bytes each, 960 in all.
            EXPECT_LE(reports[0].at("osVersion").get<std::string>().size(), 240u * 4);
        } else {
            // An empty list proves nothing while the controller may still be at work, so the test
            // first waits until it has finished with the report.
            ASSERT_TRUE(testing::eventually([&] { return !controller->reportingDevice(); }));
            EXPECT_TRUE(reportedDevices().empty());
        }
    }
}

// Needs no fixture: both texts come from static functions, without a service or a controller.
TEST(CloudControllerNames, TheArchitectureIsNamedAsTheServiceKnowsIt) {
    const QString architecture = CloudController::architectureText();
    EXPECT_TRUE(architecture == QLatin1String("x64") || architecture == QLatin1String("arm64"))
        << architecture.toStdString();
    EXPECT_LE(CloudController::osVersionText().size(), CloudController::kMaxOsVersionLength);
}

}  // namespace
}  // namespace varnek::testing
