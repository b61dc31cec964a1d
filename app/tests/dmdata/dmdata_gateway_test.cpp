#include <QSignalSpy>

#include "dmdata_fixture.h"
#include "services/dmdata/dmdata_live_gateway.h"
#include "services/dmdata/telegrams/dmdata_document_store.h"
#include "support/eventually.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"
#include "support/samples/jma_xml_samples.h"

namespace varnek::testing {
namespace {

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

nlohmann::json contract(const char* classification, bool valid = true) {
    return {{"id", 1},
            {"planId", 1},
            {"planName", "plan"},
            {"classification", classification},
            {"price", {{"day", 0}, {"month", 0}}},
            {"start", "2024-01-01T00:00:00+09:00"},
            {"isValid", valid},
            {"connectionCounts", 1}};
}

// The sample's telegram as DMDATA sends it, under its own id.
nlohmann::json sampleMessage(const QString& id, const QString& prefix, bool test = false) {
    // The type is the part after the last underscore: 77_01_02_240613_VXSE45 gives VXSE45. Sample
    // names must therefore end in their telegram type.
    const QString type = prefix.section(u'_', -1);
    return DmdataEnvelope::data(id, type, jmaXmlSample(prefix), DmdataEnvelope::Packing::Base64Gzip,
                                test);
}

class DmdataGatewayTest : public DmdataFixture {
protected:
    DmdataGatewayTest() {
        standin.addApiKey(QStringLiteral("key-1"));
        standin.contracts = {contract("eew.forecast"), contract("telegram.earthquake")};
    }

    void bind() { await(gateway.bindApiKey(QStringLiteral("key-1"))); }
    void switchOn() { await(gateway.configure(true, true, true, true)); }
    bool connected() {
        return QTest::qWaitFor([&] { return gateway.arbiter().connected; }, testing::kEventuallyMs);
    }
    // Sends a message and waits until the gateway has counted it.
    void deliver(const nlohmann::json& message) {
        // The count is read before sending, so a telegram counted quickly cannot be missed.
        const qint64 before = gateway.status().telegramCount;
        standin.sendToAll(message);
        // The count alone is not enough, as a parse may still be running; checks that no feed came
        // would then pass too early.
        EXPECT_TRUE(testing::eventually(
            [&] { return gateway.status().telegramCount > before && gateway.parsesIdle(); }));
    }
    // The check-th contract check has failed and its retry waits.
    bool retryingAfter(qsizetype check) {
        return QTest::qWaitFor(
            [&] {
                // Both conditions are needed: the request is listed before its answer has been
                // handled, and the status text may still be that of the check before.
                return contractChecks() == check &&
                       statuses.last() == text(DmdataLiveGateway::kRetrying);
            },
            testing::kEventuallyMs);
    }
    qsizetype contractChecks() const {
        qsizetype checks = 0;
        // Socket starts are in the same list of requests, so the checks are picked out by their
        // path.
        for (const HttpRequest& request : standin.apiRequests()) {
            checks += request.target.startsWith("/v2/contract") ? 1 : 0;
        }
        return checks;
    }
    bool noSocketOpen() {
        return QTest::qWaitFor(
            [&] { return standin.openSockets.empty() && standin.channels().isEmpty(); },
            testing::kEventuallyMs);
    }

    // Both lists are declared before the gateway, whose callbacks append to them, so they are
    // built before it and destroyed after it.
    QList<DmdataFeed> feeds;
    QStringList statuses;
    DmdataLiveGateway gateway{
        clock, DmdataHosts{standin.authBase(), standin.apiBase(), standin.clientTrust()},
        DmdataCredentialStore(secrets, dataDir.filePath(QStringLiteral("gateway.json"))),
        [this](const DmdataFeed& feed) { feeds.append(feed); },
        [this](const DmdataStatus& status) { statuses.append(status.message); }};
};

TEST_F(DmdataGatewayTest, SwitchingOnWithoutCredentialsAsksNothingAndOffWhileBoundIsDisabled) {
    await(gateway.initialize());
    EXPECT_EQ(statuses, QStringList{text(DmdataLiveGateway::kOff)});
    switchOn();
    EXPECT_EQ(statuses.last(), text(DmdataLiveGateway::kUnbound));
    EXPECT_TRUE(standin.apiRequests().empty());

    // Switched off again before binding, so the binding is stored without a contract check. The
    // status then reads disabled and not off, the text used while nothing was bound.
    await(gateway.configure(false, true, true, true));
    bind();
    EXPECT_EQ(contractChecks(), 0) << "binding while off connects nothing";
    EXPECT_EQ(statuses.last(), text(DmdataLiveGateway::kDisabled));
    await(gateway.configure(false, true, true, true));
    EXPECT_EQ(statuses.last(), text(DmdataLiveGateway::kDisabled));
    EXPECT_TRUE(gateway.arbiter().bound);
    EXPECT_FALSE(gateway.arbiter().disableFreeEew());
}

TEST_F(DmdataGatewayTest, OnlyTheContractedKindIsSubscribedAndRouted) {
    // The second contract is no longer valid: it is still listed in the status, hence 2 contracts,
    // but does not count as a contracted kind.
    standin.contracts = {contract("eew.forecast"), contract("telegram.earthquake", false)};
    switchOn();
    bind();
    // Switching on came first and could only report the missing binding, so the check starts with
    // the bind. The slice holds the first checking status and the one right after it.
    EXPECT_EQ(
        statuses.mid(statuses.indexOf(text(DmdataLiveGateway::kChecking)), 2),
        (QStringList{text(DmdataLiveGateway::kChecking), text(DmdataLiveGateway::kConnecting)}));
    ASSERT_TRUE(connected());
    EXPECT_EQ(gateway.status().contracts.size(), 2);
    EXPECT_EQ(gateway.arbiter().contracted, (DmdataCapabilities{.eew = true}));
    // The last request is the socket start, sent after the contract check. Its body must ask for
    // nothing beyond the one contracted kind.
    const HttpRequest& start = standin.apiRequests().back();
    ASSERT_TRUE(start.target.startsWith("/v2/socket"));
    const nlohmann::json body = nlohmann::json::parse(start.body.toStdString());
    EXPECT_EQ(body["classifications"], nlohmann::json({"eew.forecast"}));
    EXPECT_EQ(body["types"], nlohmann::json({"VXSE45"}));

    deliver(sampleMessage(QStringLiteral("q1"), QStringLiteral("32-35_06_01_240613_VXSE52")));
    deliver(sampleMessage(QStringLiteral("s1"), QStringLiteral("32-39_11_02_250206_VTSE41")));
    EXPECT_TRUE(feeds.isEmpty()) << "earthquake and tsunami telegrams are not routed";

    // Serial 2 arrives before serial 1, then again under the same id, and last comes serial 3
    // marked as a test. Only the first may reach the feed, so a single feed with report number 2
    // remains.
    deliver(sampleMessage(QStringLiteral("e1"), QStringLiteral("77_01_02_240613_VXSE45")));
    deliver(sampleMessage(QStringLiteral("e0"), QStringLiteral("77_01_01_240613_VXSE45")));
    deliver(sampleMessage(QStringLiteral("e1"), QStringLiteral("77_01_02_240613_VXSE45")));
    deliver(sampleMessage(QStringLiteral("t"), QStringLiteral("77_01_03_240613_VXSE45"), true));
    ASSERT_EQ(feeds.size(), 1) << "a lower or repeated serial and a test telegram give nothing";
    ASSERT_TRUE(feeds.first().eew);
    EXPECT_EQ(feeds.first().eew->reportNum, 2);
    EXPECT_FALSE(feeds.first().event);
    // All six deliveries count: q1, s1, e1, e0, the repeated e1 and t. Counting comes before any
    // filtering, which deliver relies on to see that a telegram has arrived.
    EXPECT_EQ(gateway.status().telegramCount, 6) << "the test telegram is counted";
    EXPECT_TRUE(gateway.status().lastTelegramAt);
}

TEST_F(DmdataGatewayTest, FailedChecksRetryOnAGrowingDelayWithoutLimit) {
    bind();
    // Set after the binding and before switching on, so that the six refusals fall on the six
    // checks of the loop.
    standin.rejectNextApiRequests = 6;
    switchOn();
    QList<qint64> waits;
    for (qsizetype check = 1; check <= 6; ++check) {
        ASSERT_TRUE(retryingAfter(check));
        EXPECT_TRUE(gateway.status().lastError.value_or(QString()).contains(QStringLiteral("401")));
        // The next timer is the waiting retry; advancing by exactly its delay starts the next
        // check. A missing timer gives -1 and fails the comparison below.
        waits.append(clock.msToNextTimer().value_or(-1));
        clock.advance(waits.last());
    }
    // The delay doubles from 3 s to 48 s and then stays there, while the retries go on.
    EXPECT_EQ(waits, (QList<qint64>{3'000, 6'000, 12'000, 24'000, 48'000, 48'000}));
    ASSERT_TRUE(connected()) << "the seventh check succeeds";
    EXPECT_FALSE(gateway.status().lastError);

    standin.rejectNextApiRequests = 1;
    switchOn();
    EXPECT_EQ(statuses.last(), text(DmdataLiveGateway::kRetrying));
    // The connection may have timers of its own, so the retry is looked for among all armed
    // timers. Had the failure count not been reset, its delay would be 48'000.
    const std::vector<qint64> armed = clock.msToArmedTimers();
    EXPECT_NE(std::find(armed.begin(), armed.end(), 3'000), armed.end())
        << "a success starts the delays again";
    EXPECT_TRUE(gateway.arbiter().contracted.eew) << "the last contracted kinds stay";
}

TEST_F(DmdataGatewayTest, AConfigurationCancelsAPendingRetry) {
    bind();
    standin.rejectNextApiRequests = 2;
    // The first check has failed and its retry is due in 3 s. The second call checks at once
    // instead of waiting, which makes the second failure and doubles the delay to 6 s; the 3 s
    // timer must be gone, or two checks would run.
    switchOn();
    EXPECT_EQ(clock.msToArmedTimers(), std::vector<qint64>{3'000});
    switchOn();
    EXPECT_EQ(contractChecks(), 2);
    EXPECT_EQ(clock.msToArmedTimers(), std::vector<qint64>{6'000})
        << "one retry, its delay from the unchanged count";
    clock.advance(6'000);
    EXPECT_TRUE(connected());
}

TEST_F(DmdataGatewayTest, AContractCheckOfAnOlderConfigurationDoesNothing) {
    bind();
    standin.holdApiRequests = true;
    // The task is kept, not awaited: its check gets no answer until the clock passes the request
    // limit. The configuration below replaces it in the meantime.
    QCoro::Task<void> held = gateway.configure(true, true, true, true);
    ASSERT_TRUE(testing::eventually([&] { return contractChecks() == 1; }));
    await(gateway.configure(false, true, true, true));
    clock.advance(DmdataRestClient::kRequestLimitMs);  // the held check fails now
    // Awaiting the old task makes sure it has dealt with its failure before the checks that it
    // reported and armed nothing.
    await(std::move(held));
    EXPECT_FALSE(statuses.contains(text(DmdataLiveGateway::kRetrying)));
    EXPECT_EQ(statuses.last(), text(DmdataLiveGateway::kDisabled));
    EXPECT_FALSE(clock.msToNextTimer()) << "no retry and no socket";
    EXPECT_FALSE(gateway.arbiter().disableFreeEew());

    standin.holdApiRequests = false;
    switchOn();
    ASSERT_TRUE(connected());
    await(gateway.unbind());
    EXPECT_EQ(statuses.last(), text(DmdataLiveGateway::kUnbound));
    EXPECT_FALSE(gateway.arbiter().bound);
    EXPECT_FALSE(gateway.arbiter().contracted.eew);
    EXPECT_TRUE(noSocketOpen()) << "unbinding leaves no socket open";
}

TEST_F(DmdataGatewayTest, ALargeBulletinIsParsedAwayAndKeepsItsPlaceBeforeALaterOne) {
    switchOn();
    bind();
    ASSERT_TRUE(connected());
    const nlohmann::json large =
        sampleMessage(QStringLiteral("big"), QStringLiteral("32-39_11_05_240613_VXSE53"));
    const nlohmann::json tsunami =
        sampleMessage(QStringLiteral("ts"), QStringLiteral("32-39_11_02_250206_VTSE41"));
    // Sent back to back without deliver, which would wait for the first parse to end and so hide a
    // wrong order.
    standin.sendToAll(large);
    standin.sendToAll(tsunami);
    ASSERT_TRUE(testing::eventually([&] { return feeds.size() == 2; }));
    ASSERT_TRUE(feeds[0].event) << "the intensity report comes first";
    EXPECT_EQ(feeds[0].reports.size(), 1);
    // The first feed shows the stores as they were at its turn, before the tsunami bulletin was
    // added.
    EXPECT_TRUE(feeds[0].tsunamiAlerts.isEmpty());
    EXPECT_FALSE(feeds[1].event);
    ASSERT_EQ(feeds[1].tsunamiAlerts.size(), 1);
    EXPECT_EQ(gateway.reports().size(), 1);
    EXPECT_EQ(gateway.tsunamiAlerts().size(), 1);

    // A body that does not parse is logged once and lost; what is stored stays.
    LogCapture log;
    // The elements are never closed, so the parse fails. The telegram is counted nevertheless,
    // otherwise deliver would time out.
    deliver(DmdataEnvelope::data(QStringLiteral("broken"), QStringLiteral("VXSE53"),
                                 "<Report><Head>", DmdataEnvelope::Packing::PlainText));
    EXPECT_EQ(log.warnings().filter(QStringLiteral("broken")).size(), 1);
    EXPECT_EQ(gateway.reports().size(), 1);
    EXPECT_EQ(feeds.size(), 2);

    await(gateway.configure(false, true, true, true));
    EXPECT_TRUE(noSocketOpen());
    EXPECT_EQ(gateway.reports().size(), 1) << "switching off keeps the stores";
}

TEST_F(DmdataGatewayTest, TsunamiBulletinsWithAWarningComeFirst) {
    switchOn();
    bind();
    ASSERT_TRUE(connected());
    deliver(sampleMessage(QStringLiteral("warn"), QStringLiteral("32-39_11_02_250206_VTSE41")));
    deliver(sampleMessage(QStringLiteral("lifted"), QStringLiteral("38-39_03_01_210805_VTSE41")));
    const QList<TsunamiAlert> alerts = gateway.tsunamiAlerts();
    ASSERT_EQ(alerts.size(), 2);
    EXPECT_TRUE(alerts[0].hasWarning());
    EXPECT_FALSE(alerts[1].hasWarning());
    // The bulletin with the warning is the older one, so sorting by newest issue time alone would
    // put it second.
    EXPECT_LT(alerts[0].issueTime, alerts[1].issueTime) << "whatever their issue times";
    EXPECT_EQ(feeds.last().tsunamiAlerts, alerts);
}

TEST(DmdataDocumentStore, KeepsTheFortyLastInsertedPastEightyAndAResentKeyInPlace) {
    DmdataDocumentStore<int> store;
    for (int n = 1; n <= 80; ++n) {
        store.put(QString::number(n), n);
    }
    // Putting an existing key changes its value but not the size, so the store stays at 80 and
    // nothing is dropped yet.
    store.put(QStringLiteral("1"), 100);
    EXPECT_EQ(store.keys().size(), 80);
    EXPECT_EQ(store.keys().first(), "1") << "a re-sent key keeps its place";
    EXPECT_EQ(store.values().first(), 100);
    // The 81st key passes the limit and cuts the store to its last 40 keys, 42 to 81. Key 1 goes
    // too, although its value was the latest changed, because its place is still the first.
    store.put(QStringLiteral("81"), 81);
    QList<int> expected;
    for (int n = 42; n <= 81; ++n) {
        expected.append(n);
    }
    EXPECT_EQ(store.values(), expected);
}

}  // namespace
}  // namespace varnek::testing
