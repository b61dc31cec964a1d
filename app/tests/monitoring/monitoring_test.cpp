/*
 * Runs Monitoring end to end against a local HTTP server that plays the report service, with a
 * temporary folder for sentry.json and the crash-reports outbox. Tests write the configuration,
 * start monitoring, log or throw, then look at the requests received or the files left waiting.
 * The fixture installs its own message and terminate handlers before monitoring starts, so a test
 * can see what is handed on and whether they come back. Delivery is asynchronous, so tests wait
 * for requests before they read them.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

#include <exception>
#include <stdexcept>

#include "monitoring/monitoring.h"
#include "support/eventually.h"
#include "support/servers/local_http_server.h"
#include "support/virtual_clock.h"

namespace varnek {
namespace {

using testing::HttpRequest;
using testing::HttpResponse;
using testing::LocalHttpServer;
using testing::VirtualClock;

Q_LOGGING_CATEGORY(lcTest, "varnek.test")

// Stands for whatever handler the program had before monitoring started.
QStringList gPreviousMessages;
void previousMessageHandler(QtMsgType, const QMessageLogContext&, const QString& message) {
    gPreviousMessages.push_back(message);
}

// The death test recognises this handler by its text and by exit code 3. A terminate handler must
// not return, and _Exit leaves without running exit handlers or static destructors.
[[noreturn]] void previousTerminate() {
    std::fputs("previous terminate handler\n", stderr);
    std::_Exit(3);
}

struct Envelope {
    nlohmann::json header;
    nlohmann::json item;
    nlohmann::json event;
};

Envelope readEnvelope(const QByteArray& body) {
    const QList<QByteArray> lines = body.split('\n');
    EXPECT_EQ(lines.size(), 4);  // three lines, each ending in a newline
    // QList::value gives an empty array for a line that is not there, so a short body ends in a
    // JSON parse exception and a failed test, not in a read out of bounds.
    Envelope envelope{nlohmann::json::parse(lines.value(0).toStdString()),
                      nlohmann::json::parse(lines.value(1).toStdString()),
                      nlohmann::json::parse(lines.value(2).toStdString())};
    EXPECT_EQ(envelope.item["length"].get<qsizetype>(), lines.value(2).size());
    return envelope;
}

void expectFatalException(const nlohmann::json& event, const char* type, const char* value,
                          const char* mechanism) {
    EXPECT_EQ(event["level"], "fatal");
    const nlohmann::json& exception = event["exception"]["values"][0];
    EXPECT_EQ(exception["type"], type);
    EXPECT_EQ(exception["value"], value);
    EXPECT_EQ(exception["mechanism"]["type"], mechanism);
    EXPECT_FALSE(exception["stacktrace"]["frames"].empty());
}

class MonitoringTest : public ::testing::Test {
protected:
    // The handlers must be in place before monitoring starts, as it takes whatever it finds as the
    // previous ones. The message list is global and would otherwise carry over from the test
    // before.
    MonitoringTest() {
        folders.bundled = root.filePath(QStringLiteral("bundled"));
        folders.writable = root.filePath(QStringLiteral("writable"));
        QDir().mkpath(folders.bundled);
        QDir().mkpath(folders.writable);
        gPreviousMessages.clear();
        m_originalMessageHandler = qInstallMessageHandler(&previousMessageHandler);
        m_originalTerminate = std::set_terminate(&previousTerminate);
    }
    ~MonitoringTest() override {
        // Monitoring goes first because it puts the fixture's handlers back when destroyed. The
        // other way round it would overwrite the restored originals with them.
        monitoring.reset();
        qInstallMessageHandler(m_originalMessageHandler);
        std::set_terminate(m_originalTerminate);
    }

    // The port is known only at run time. deliveredEvent expects the key in the auth header and 42
    // in the request path.
    QString dsn() const {
        return QStringLiteral("http://publickey@127.0.0.1:%1/42").arg(sink.serverPort());
    }
    void writeConfig(const nlohmann::json& config) {
        // WriteOnly truncates, so a second call replaces the configuration.
        QFile file(QDir(folders.writable).filePath(QStringLiteral("sentry.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(config.dump()));
    }
    void sinkAnswers(int status) {
        sink.setHandler([status](const HttpRequest&) { return HttpResponse{status, {}, {}}; });
    }
    // A fresh process's monitoring, as the terms gate starts it.
    void start(bool optIn) {
        // The old object is destroyed first, so the fixture's handlers are back and the outbox is
        // free before the next run begins, as between two real processes.
        monitoring.reset();
        monitoring = std::make_unique<Monitoring>(clock);
        monitoring->setMonitoringOptIn(optIn);
        bool ran = false;
        monitoring->initMonitoring(folders, [&] { ran = true; });
        EXPECT_TRUE(ran);
    }
    // A folder that does not exist lists as empty, so an empty result also covers an outbox that
    // was never created.
    QStringList waitingReports() const {
        return QDir(QDir(folders.writable).filePath(QStringLiteral("crash-reports")))
            .entryList(QDir::Files);
    }
    // The index counts requests from zero, refused ones included: after one 503 the next attempt
    // is index 1.
    Envelope deliveredEvent(std::size_t index) {
        EXPECT_TRUE(sink.waitForRequests(index + 1));
        const HttpRequest& request = sink.requests().at(index);
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.target, "/api/42/envelope/");
        EXPECT_EQ(request.headers.at("content-type"), "application/x-sentry-envelope");
        EXPECT_TRUE(request.headers.at("x-sentry-auth").contains("sentry_key=publickey"));
        return readEnvelope(request.body);
    }

    QTemporaryDir root;
    MonitoringFolders folders;
    // Milliseconds since the Unix epoch. The event timestamp expected in the delivery test is this
    // same instant, so it does not depend on the real time.
    VirtualClock clock{1'704'067'200'000};
    LocalHttpServer sink;
    std::unique_ptr<Monitoring> monitoring;

private:
    QtMessageHandler m_originalMessageHandler = nullptr;
    std::terminate_handler m_originalTerminate = nullptr;
};

TEST_F(MonitoringTest, StaysOffWithoutAUsableConfiguration) {
    struct Case {
        const char* name;
        std::optional<nlohmann::json> config;
    };
    // The case without a file has to stay first: sentry.json is not removed between rounds, so the
    // others would leave one behind for it.
    const Case cases[] = {
        {"no sentry.json", std::nullopt},
        {"disabled", nlohmann::json{{"dsn", dsn().toStdString()}, {"enabled", false}}},
        {"dsn without key",
         nlohmann::json{{"dsn", dsn().remove(QStringLiteral("publickey@")).toStdString()}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.config) {
            writeConfig(*c.config);
        }
        start(true);
        EXPECT_FALSE(monitoring->monitoringStarted());
        qCCritical(lcTest) << "unreported";
        EXPECT_EQ(gPreviousMessages.back(), QStringLiteral("unreported"));
    }
    // Every report is written to the outbox before it is sent: no outbox, nothing sent.
    EXPECT_FALSE(QDir(folders.writable).exists(QStringLiteral("crash-reports")));
    EXPECT_TRUE(sink.requests().empty());
}

TEST_F(MonitoringTest, DeliversErrorsWithTheirContextWhenOptedIn) {
    writeConfig({{"dsn", dsn().toStdString()}, {"includeDeviceId", true}});
    start(true);
    ASSERT_TRUE(monitoring->monitoringStarted());
    monitoring->attachDeviceId(QStringLiteral("VK-1A2B-3C4D-5E6F"));
    // Warnings become breadcrumbs and are not sent on their own: the first request the server sees
    // is the critical message below.
    for (int i = 0; i < 130; ++i) {
        qCWarning(lcTest) << "step" << i;
    }
    qCCritical(lcTest) << "disk on fire";

    const Envelope envelope = deliveredEvent(0);
    const nlohmann::json& event = envelope.event;
    EXPECT_EQ(envelope.header["dsn"], dsn().toStdString());
    EXPECT_EQ(envelope.header["event_id"], event["event_id"]);
    EXPECT_EQ(envelope.item["type"], "event");
    EXPECT_EQ(event["level"], "error");
    EXPECT_EQ(event["logger"], "varnek.test");
    EXPECT_EQ(event["message"]["formatted"], "disk on fire");
    EXPECT_EQ(event["timestamp"], "2024-01-01T00:00:00.000Z");
    EXPECT_EQ(event["release"], "varnek@2.5.47+86-LTS");
    EXPECT_EQ(event["environment"], "release");
    EXPECT_EQ(event["tags"]["device_id"], "VK-1A2B-3C4D-5E6F");
    EXPECT_FALSE(event["stacktrace"]["frames"].empty());
    const nlohmann::json& crumbs = event["breadcrumbs"]["values"];
    // Only the latest 120 breadcrumbs are kept: of steps 0 to 129 the first ten fall out, which
    // leaves step 10 as the oldest.
    ASSERT_EQ(crumbs.size(), 120u);
    EXPECT_EQ(crumbs.front()["message"], "step 10");
    EXPECT_EQ(crumbs.back()["level"], "warning");

    EXPECT_EQ(gPreviousMessages.back(), QStringLiteral("disk on fire"));
    // 130 warnings and one critical message: each is handed on, whether reported or not.
    EXPECT_EQ(gPreviousMessages.size(), 131);
    EXPECT_TRUE(testing::eventually([&] { return waitingReports().isEmpty(); }));
}

TEST_F(MonitoringTest, TagsTheDeviceOnlyWhenTheConfigurationAsks) {
    writeConfig({{"dsn", dsn().toStdString()}, {"environment", "staging"}});
    start(true);
    monitoring->attachDeviceId(QStringLiteral("VK-1A2B-3C4D-5E6F"));
    qCCritical(lcTest) << "anonymous";

    const nlohmann::json event = deliveredEvent(0).event;
    EXPECT_TRUE(event["tags"].empty());
    EXPECT_EQ(event["environment"], "staging");
}

TEST_F(MonitoringTest, NothingLeavesTheMachineWithoutConsent) {
    writeConfig({{"dsn", dsn().toStdString()}, {"includeDeviceId", true}});
    start(false);
    // Lack of consent does not stop monitoring from starting, it stops reports from being written
    // or sent. Consent can therefore be given later in the same run.
    ASSERT_TRUE(monitoring->monitoringStarted());
    monitoring->attachDeviceId(QStringLiteral("VK-1A2B-3C4D-5E6F"));
    qCCritical(lcTest) << "private";
    EXPECT_EQ(gPreviousMessages.back(), QStringLiteral("private"));
    EXPECT_TRUE(waitingReports().isEmpty());

    // Reports go out one at a time in order: had "private" gone out, it would be the first.
    monitoring->setMonitoringOptIn(true);
    qCCritical(lcTest) << "shared";
    EXPECT_EQ(deliveredEvent(0).event["message"]["formatted"], "shared");

    // What is logged while consent is withdrawn is dropped, not held back: the second request is
    // the one logged after consent returned.
    monitoring->setMonitoringOptIn(false);
    qCCritical(lcTest) << "private again";
    monitoring->setMonitoringOptIn(true);
    qCCritical(lcTest) << "shared again";
    EXPECT_EQ(deliveredEvent(1).event["message"]["formatted"], "shared again");
}

TEST_F(MonitoringTest, ReportsAnExceptionEscapingTheRunnerAndPassesItOn) {
    writeConfig({{"dsn", dsn().toStdString()}});
    monitoring = std::make_unique<Monitoring>(clock);
    monitoring->setMonitoringOptIn(true);
    EXPECT_THROW(
        monitoring->initMonitoring(folders, [] { throw std::invalid_argument("runner failed"); }),
        std::invalid_argument);

    expectFatalException(deliveredEvent(0).event, "std::invalid_argument", "runner failed",
                         "runner");
}

TEST_F(MonitoringTest, UndeliveredReportsWaitForTheServiceAndForConsent) {
    writeConfig({{"dsn", dsn().toStdString()}});
    sinkAnswers(503);
    start(true);
    qCCritical(lcTest) << "kept";
    ASSERT_TRUE(sink.waitForRequests(1));
    EXPECT_EQ(waitingReports().size(), 1);  // written before it was sent, kept on a 503

    // Next run, once consent is given.
    sinkAnswers(200);
    start(false);
    EXPECT_EQ(waitingReports().size(), 1);
    // Giving consent is enough to send what waits; nothing new is logged. The report is request 1,
    // as request 0 was the attempt answered with 503.
    monitoring->setMonitoringOptIn(true);
    EXPECT_EQ(deliveredEvent(1).event["message"]["formatted"], "kept");
    EXPECT_TRUE(testing::eventually([&] { return waitingReports().isEmpty(); }));
}

TEST_F(MonitoringTest, DropsAReportTheServiceRefuses) {
    writeConfig({{"dsn", dsn().toStdString()}});
    // A 400 is final where a 503 is not: the report is deleted instead of kept for another
    // attempt.
    sinkAnswers(400);
    start(true);
    qCCritical(lcTest) << "malformed for the service";
    ASSERT_TRUE(sink.waitForRequests(1));
    EXPECT_TRUE(testing::eventually([&] { return waitingReports().isEmpty(); }));
}

TEST_F(MonitoringTest, AnUncaughtExceptionIsKeptAndSentByTheNextRun) {
    writeConfig({{"dsn", dsn().toStdString()}});
    start(true);
    // The statement runs in a child process, so the test survives the terminate. Exit code and
    // text prove that the previous handler was still called, and the report reaches this process
    // only as a file in the outbox.
    EXPECT_EXIT(
        {
            try {
                throw std::runtime_error("fatal boom");
            } catch (...) {
                // Called inside the catch block, where the exception is still the current one and
                // a terminate handler can find its type and message.
                std::terminate();
            }
        },
        ::testing::ExitedWithCode(3), "previous terminate handler");
    ASSERT_EQ(waitingReports().size(), 1);

    start(true);
    expectFatalException(deliveredEvent(0).event, "std::runtime_error", "fatal boom",
                         "std::terminate");
}

TEST_F(MonitoringTest, PutsThePreviousHandlersBack) {
    writeConfig({{"dsn", dsn().toStdString()}});
    start(true);
    EXPECT_NE(std::get_terminate(), &previousTerminate);
    monitoring.reset();
    EXPECT_EQ(std::get_terminate(), &previousTerminate);
    // Installing returns the handler being replaced, so this reads the current one and leaves it
    // in place.
    EXPECT_EQ(qInstallMessageHandler(&previousMessageHandler), &previousMessageHandler);
}

}  // namespace
}  // namespace varnek
