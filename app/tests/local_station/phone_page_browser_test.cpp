// The phone page in a real browser: headless Chromium, driven over its DevTools protocol, opens
// the one-time address, is granted a position, starts, and streams six seconds of motion to
// the server as a phone on a desk would.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QWebSocket>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>

#include "services/local_station/lan_local_station_server.h"
#include "support/eventually.h"
#include "support/task_wait.h"
#include "support/virtual_clock.h"

namespace varnek {
namespace {

using testing::eventually;

constexpr char kBrowserToken[] = "0123456789ab";
constexpr double kLatitude = 35.6812;
constexpr double kLongitude = 139.7671;
// Chromium starting under a loaded machine takes its time; a run that works is far quicker.
constexpr int kBrowserStartMs = 120'000;

// One connection to the browser's DevTools endpoint: commands answered in turn.
class DevTools {
public:
    bool open(const QUrl& endpoint) {
        QObject::connect(
            &m_socket, &QWebSocket::textMessageReceived, &m_socket, [this](const QString& text) {
                const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
                if (message.contains(QStringLiteral("id"))) {
                    m_replies.insert(message.value(QStringLiteral("id")).toInt(), message);
                }
            });
        m_socket.open(endpoint);
        return eventually([this] { return m_socket.state() == QAbstractSocket::ConnectedState; });
    }

    // The command's result; a gtest failure and an empty object when it failed.
    QJsonObject call(const QString& method, const QJsonObject& params = {},
                     const QString& session = {}) {
        const int id = ++m_lastId;
        QJsonObject command{{QStringLiteral("id"), id},
                            {QStringLiteral("method"), method},
                            {QStringLiteral("params"), params}};
        if (!session.isEmpty()) {
            command.insert(QStringLiteral("sessionId"), session);
        }
        m_socket.sendTextMessage(
            QString::fromUtf8(QJsonDocument(command).toJson(QJsonDocument::Compact)));
        EXPECT_TRUE(eventually([&] { return m_replies.contains(id); })) << method.toStdString();
        const QJsonObject reply = m_replies.take(id);
        EXPECT_FALSE(reply.contains(QStringLiteral("error")))
            << method.toStdString() << ": "
            << QJsonDocument(reply).toJson(QJsonDocument::Compact).toStdString();
        return reply.value(QStringLiteral("result")).toObject();
    }

private:
    QWebSocket m_socket;
    int m_lastId = 0;
    QHash<int, QJsonObject> m_replies;
};

// A port free a moment ago and the one after it.
quint16 freePort() {
    QTcpServer probe;
    return probe.listen(QHostAddress::AnyIPv4, 0) && probe.serverPort() < 65535 ? probe.serverPort()
                                                                                : 0;
}

double largestMagnitude(const QList<double>& series) {
    double largest = 0;
    for (const double value : series) {
        largest = std::max(largest, std::abs(value));
    }
    return largest;
}

class PhonePageBrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        browser = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        if (browser.isEmpty()) {
            GTEST_SKIP() << "chromium is not installed (scripts/install-deps installs it); the "
                            "phone page is not tried in a browser";
        }
        const quint16 first = freePort();
        ASSERT_NE(first, 0);
        LanLocalStationServer::Setup setup;
        setup.identityFolder = QDir(data.path()).filePath(QStringLiteral("lan_server"));
        setup.firstPort = first;
        setup.lastPort = quint16(first + 1);
        // The same token at every start, as a phone that keeps its page open needs for a restart.
        setup.randomBytes = [](int count) {
            return QByteArray::fromHex(kBrowserToken).left(count);
        };
        setup.interfaces = [] { return QList<NetworkInterfaceAddresses>{}; };
        server = std::make_unique<LanLocalStationServer>(clock, setup);
        startServer();
    }

    void TearDown() override {
        if (browserProcess.state() == QProcess::NotRunning) {
            return;
        }
        browserProcess.terminate();
        if (!browserProcess.waitForFinished(30'000)) {
            browserProcess.kill();
            browserProcess.waitForFinished(30'000);
        }
    }

    void startServer() {
        auto start = server->start();
        ASSERT_TRUE(testing::waitUntilReady(start, 20'000));
        ASSERT_TRUE(server->isRunning()) << server->error().value_or(QString()).toStdString();
    }

    static QString consoleLog() {
        return QDir(QCoreApplication::applicationDirPath())
            .filePath(QStringLiteral("phone_page_browser.log"));
    }

    // Starts the browser and opens a page of it; the page's DevTools session.
    QString launchBrowser() {
        QStringList arguments{QStringLiteral("--headless=new"),
                              QStringLiteral("--ignore-certificate-errors"),
                              QStringLiteral("--remote-debugging-port=0"),
                              QStringLiteral("--remote-allow-origins=*"),
                              QStringLiteral("--user-data-dir=") + profile.path(),
                              QStringLiteral("--no-first-run"),
                              QStringLiteral("--no-default-browser-check"),
                              QStringLiteral("--disable-gpu"),
                              QStringLiteral("--disable-extensions"),
                              QStringLiteral("--window-size=412,915"),
                              QStringLiteral("about:blank")};
        if (geteuid() == 0) {
            arguments.prepend(QStringLiteral("--no-sandbox"));
        }
        // Its console talks a lot about the desktop it does not have: kept aside, for a failure.
        browserProcess.setStandardOutputFile(QProcess::nullDevice());
        browserProcess.setStandardErrorFile(consoleLog());
        browserProcess.start(browser, arguments);
        // The browser names its endpoint in its profile: the port, then the path.
        QFile active(QDir(profile.path()).filePath(QStringLiteral("DevToolsActivePort")));
        QList<QByteArray> lines;
        const bool named = eventually(
            [&] {
                if (active.open(QIODevice::ReadOnly)) {
                    lines = active.readAll().trimmed().split('\n');
                    active.close();
                }
                return lines.size() == 2 || browserProcess.state() == QProcess::NotRunning;
            },
            kBrowserStartMs);
        if (!named || lines.size() != 2) {
            ADD_FAILURE() << "chromium never opened its DevTools endpoint; its console is in "
                          << consoleLog().toStdString();
            return {};
        }
        if (!devTools.open(QUrl(QStringLiteral("ws://127.0.0.1:%1%2")
                                    .arg(QString::fromLatin1(lines[0].trimmed()),
                                         QString::fromLatin1(lines[1].trimmed()))))) {
            ADD_FAILURE() << "the DevTools endpoint did not answer";
            return {};
        }
        const QString target = devTools
                                   .call(QStringLiteral("Target.createTarget"),
                                         {{QStringLiteral("url"), QStringLiteral("about:blank")}})
                                   .value(QStringLiteral("targetId"))
                                   .toString();
        return devTools
            .call(QStringLiteral("Target.attachToTarget"),
                  {{QStringLiteral("targetId"), target}, {QStringLiteral("flatten"), true}})
            .value(QStringLiteral("sessionId"))
            .toString();
    }

    // The value of a script in the page, with the user's gesture behind it.
    QJsonValue evaluate(const QString& script) {
        return devTools
            .call(QStringLiteral("Runtime.evaluate"),
                  {{QStringLiteral("expression"), script},
                   {QStringLiteral("returnByValue"), true},
                   {QStringLiteral("awaitPromise"), true},
                   {QStringLiteral("userGesture"), true}},
                  session)
            .value(QStringLiteral("result"))
            .toObject()
            .value(QStringLiteral("value"));
    }

    QString text(const char* id) {
        return evaluate(QStringLiteral("document.getElementById('%1').textContent")
                            .arg(QLatin1String(id)))
            .toString();
    }

    testing::VirtualClock clock{QDateTime::currentMSecsSinceEpoch()};
    QTemporaryDir data;
    QTemporaryDir profile;
    QString browser;
    QProcess browserProcess;
    DevTools devTools;
    QString session;
    std::unique_ptr<LanLocalStationServer> server;
};

// Six seconds of a phone lying face up, its top edge to the north, swaying along that edge at
// 1 Hz with 0.5 m/s²: 100 events a second of the phone's own clock, dispatched at once.
const char kSway[] = R"(
(() => {
  const realNow = Date.now;
  let t = realNow.call(Date);
  Date.now = () => t;
  for (let i = 0; i < 600; ++i) {
    t += 10;
    const sway = 0.5 * Math.sin(2 * Math.PI * i / 100);
    window.dispatchEvent(new DeviceMotionEvent("devicemotion", {
      acceleration: {x: 0, y: sway, z: 0},
      accelerationIncludingGravity: {x: 0, y: sway, z: -9.81},
      interval: 10,
    }));
  }
  Date.now = realNow;
  return 600;
})()
)";

TEST_F(PhonePageBrowserTest, APhoneOnTheDeskStreamsItsMotionAndComesBackAfterARestart) {
    session = launchBrowser();
    ASSERT_FALSE(session.isEmpty());
    const QUrl address(server->url());
    devTools.call(
        QStringLiteral("Browser.grantPermissions"),
        {{QStringLiteral("origin"), QStringLiteral("https://127.0.0.1:%1").arg(address.port())},
         {QStringLiteral("permissions"),
          QJsonArray{QStringLiteral("geolocation"), QStringLiteral("sensors")}}});
    devTools.call(QStringLiteral("Emulation.setGeolocationOverride"),
                  {{QStringLiteral("latitude"), kLatitude},
                   {QStringLiteral("longitude"), kLongitude},
                   {QStringLiteral("accuracy"), 12}},
                  session);
    devTools.call(QStringLiteral("Page.navigate"), {{QStringLiteral("url"), server->url()}},
                  session);
    ASSERT_TRUE(eventually([&] {
        return evaluate(QStringLiteral("document.readyState === 'complete' && "
                                       "!!document.getElementById('start')"))
            .toBool();
    }));
    EXPECT_EQ(text("state"), QStringLiteral("等待启动"));

    evaluate(QStringLiteral("document.getElementById('start').click()"));
    ASSERT_TRUE(eventually([&] {
        return server->clients() == 1 && text("state") == QStringLiteral("已连接，等待传感器");
    })) << text("state").toStdString()
        << " / " << text("message").toStdString();
    ASSERT_TRUE(eventually([&] { return server->snapshot().metadata.latitude.has_value(); }))
        << "no position reached the server: " << text("message").toStdString();
    EXPECT_EQ(text("latitude"), QStringLiteral("35.681200"));

    EXPECT_EQ(evaluate(QString::fromLatin1(kSway)).toInt(), 600);
    ASSERT_TRUE(eventually([&] { return server->snapshot().samples >= 590; }))
        << server->snapshot().samples << " samples";
    const LocalStationSnapshot streamed = server->snapshot();
    EXPECT_EQ(server->clients(), 1);
    EXPECT_EQ(streamed.metadata.stationId, QStringLiteral("browser-01234567"));
    EXPECT_EQ(streamed.metadata.name, QStringLiteral("我的手机测站"));
    EXPECT_DOUBLE_EQ(streamed.metadata.latitude.value_or(0), kLatitude);
    EXPECT_DOUBLE_EQ(streamed.metadata.longitude.value_or(0), kLongitude);
    // The browser's m/s² arrive as gal: 0.5 m/s² is 50 gal, along north. The page's gravity
    // estimate follows the sway a little, so up tilts with it and takes a few per cent.
    EXPECT_NEAR(largestMagnitude(streamed.north), 50, 5);
    EXPECT_LT(largestMagnitude(streamed.east), 1);
    EXPECT_LT(largestMagnitude(streamed.up), 2.5);
    EXPECT_GE(streamed.shindo, 4.0);

    const QByteArray shot = QByteArray::fromBase64(
        devTools
            .call(QStringLiteral("Page.captureScreenshot"),
                  {{QStringLiteral("format"), QStringLiteral("png")}}, session)
            .value(QStringLiteral("data"))
            .toString()
            .toLatin1());
    QFile picture(QDir(QCoreApplication::applicationDirPath())
                      .filePath(QStringLiteral("phone_page_browser.png")));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.write(shot);
    std::cout << "the phone page as the browser shows it: " << picture.fileName().toStdString()
              << '\n';

    // Realigning north clears the series on the computer.
    evaluate(QStringLiteral("document.getElementById('calibrate').click()"));
    ASSERT_TRUE(eventually([&] { return server->snapshot().samples == 0; }));
    EXPECT_EQ(text("message"),
              QStringLiteral("已重新对准。请保持设备静止 2 秒，并让顶部朝向北方。"));

    // A restart with the same token: the page reconnects by itself, 1.5 s after it lost the
    // server.
    server->stop();
    ASSERT_TRUE(eventually([&] { return text("state") == QStringLiteral("连接中断，正在重连…"); }));
    QElapsedTimer back;
    back.start();
    startServer();
    EXPECT_EQ(QUrl(server->url()).port(), address.port());
    EXPECT_TRUE(eventually([&] {
        return server->clients() == 1 && text("state") == QStringLiteral("已连接，等待传感器");
    })) << "the page did not come back";
    std::cout << "the page was back " << back.elapsed() << " ms after the restart\n";
}

}  // namespace
}  // namespace varnek
