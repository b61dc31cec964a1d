/*
 * Runs the sample plugin over four transports (file, HTTP, WebSocket and process) and checks that
 * each brings the same content into the runtime's snapshot. SampleServer starts the sample program
 * as a child process and learns its two ports from the first line it prints; install() puts those
 * ports into copies of the manifests. The test then enables the plugins one after another, waits
 * until published() holds for the current one, and compares its items, picked out by of(), with
 * the expected ones.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

#include <algorithm>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "plugin_runtime/runtime_fixture.h"
#include "support/eventually.h"
#include "support/qt_printers.h"
#include "support/servers/tls_identity.h"
#include "support/task_wait.h"

namespace varnek {
namespace {

using testing::eventually;
using testing::settle;
using testing::TlsIdentity;

const QString kSampleData = QStringLiteral(VARNEK_TEST_DATA_ROOT "/plugin_runtime/data/sample");

// Throws when the file cannot be opened, so a wrong data path is not mistaken for an empty
// manifest.
QByteArray sampleFile(const QString& relative) {
    QFile file(QDir(kSampleData).filePath(relative));
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("missing sample file " + relative.toStdString());
    }
    return file.readAll();
}

// The sample program serving its messages over HTTPS and secure WebSockets under the identity.
class SampleServer {
public:
    SampleServer(const TlsIdentity& identity, const QString& folder) {
        const QString certificate = QDir(folder).filePath(QStringLiteral("server.crt"));
        const QString key = QDir(folder).filePath(QStringLiteral("server.key"));
        // Both files must be there before start(), since the child reads them as it comes up.
        writeTo(certificate, identity.certificate.toPem());
        writeTo(key, identity.key.toPem());
        m_process.setProgram(QCoreApplication::applicationDirPath() +
                             QStringLiteral("/varnek_plugin_sample"));
        m_process.setArguments({QStringLiteral("serve"), certificate, key,
                                QDir(kSampleData).filePath(QStringLiteral("messages.ndjson"))});
        // Only standard error goes to the test's own output; standard output stays with QProcess,
        // as the ports are read from it.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        // A whole line is needed, as the JSON is parsed at once; the child prints it after both
        // its servers listen.
        if (!eventually([&] { return m_process.canReadLine(); })) {
            throw std::runtime_error("the sample server never said where it listens");
        }
        const nlohmann::json ports = nlohmann::json::parse(m_process.readLine().toStdString());
        m_httpsPort = ports.at("https").get<int>();
        m_wssPort = ports.at("wss").get<int>();
    }
    // The child serves until it is killed; waiting afterwards reaps it before m_process goes.
    ~SampleServer() {
        m_process.kill();
        m_process.waitForFinished();
    }

    QString httpsPort() const { return QString::number(m_httpsPort); }
    QString wssPort() const { return QString::number(m_wssPort); }

private:
    static void writeTo(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        // A short write counts as a failure too.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            throw std::runtime_error("cannot write " + path.toStdString());
        }
    }

    QProcess m_process;
    int m_httpsPort = 0;
    int m_wssPort = 0;
};

// Keeps the order of the items, which the index checks in the test rest on.
template <class Item>
QList<SourcedItem<Item>> of(const QList<SourcedItem<Item>>& items, const QString& pluginId) {
    QList<SourcedItem<Item>> kept;
    std::ranges::copy_if(items, std::back_inserter(kept),
                         [&](const auto& item) { return item.pluginId == pluginId; });
    return kept;
}

class SamplePluginsTest : public testing::RuntimeFixture {
protected:
    SamplePluginsTest() : m_identity(TlsIdentity::throwaway()) {
        // The base class has already made a runtime with the default trust; this one replaces it,
        // so that the server's throw-away certificate is accepted.
        makeRuntime(m_identity.clientTrust());
    }

    // The transport's sample manifest and the messages file in <root>/sample-<transport>; the
    // network samples' ports (8443 for HTTPS, 8444 for WebSocket) become those the server has.
    void install(const QString& transport, const SampleServer& server) {
        QByteArray manifest = sampleFile(transport + QStringLiteral("/plugin.json"));
        // Matched with colon and slash, so 8443 elsewhere in the manifest stays. With port 40001,
        // ":8443/" becomes ":40001/"; a manifest without such a port is unchanged.
        manifest.replace(":8443/", ":" + server.httpsPort().toLatin1() + '/');
        manifest.replace(":8444/", ":" + server.wssPort().toLatin1() + '/');
        writePlugin(QStringLiteral("sample-") + transport, manifest);
        writeFile(QStringLiteral("sample-%1/messages.ndjson").arg(transport),
                  sampleFile(QStringLiteral("messages.ndjson")));
    }

    // Whether the plugin's whole sample, the rule's card included, is published.
    bool published(const QString& id) {
        // The counts are exact: an item too many keeps this false just as a missing one does, and
        // the indexes used afterwards are within range.
        const PluginSnapshot& snapshot = runtime().snapshot();
        return of(snapshot.events, id).size() == 2 && of(snapshot.overlays, id).size() == 6 &&
               of(snapshot.cards, id).size() == 3;
    }

    TlsIdentity m_identity;
    testing::SampleProgramOnPath m_onPath;
};

TEST_F(SamplePluginsTest, EachTransportBringsTheWholeSampleIntoTheSnapshot) {
    SampleServer server(m_identity, m_dir.path());
    const QStringList transports = {QStringLiteral("file"), QStringLiteral("http"),
                                    QStringLiteral("websocket"), QStringLiteral("process")};
    for (const QString& transport : transports) {
        // All four folders are there before start(), which the count of four below relies on.
        install(transport, server);
    }
    settle(runtime().start());
    ASSERT_EQ(runtime().plugins().size(), 4);
    EXPECT_TRUE(runtime().needsConsent(QStringLiteral("sample-process")));
    settle(runtime().grantConsent(QStringLiteral("sample-process")));

    for (const QString& transport : transports) {
        SCOPED_TRACE(transport.toStdString());
        const QString id = QStringLiteral("sample-") + transport;
        enable(id);
        ASSERT_TRUE(eventually([&] { return published(id); }))
            << state(id).lastError.value_or(QStringLiteral("no error")).toStdString();
        EXPECT_EQ(state(id).health, PluginHealth::ok);

        // Earlier plugins stay enabled, so the snapshot can hold their items as well and each list
        // is filtered by id.
        const PluginSnapshot& snapshot = runtime().snapshot();
        const auto events = of(snapshot.events, id);
        // Ids of events and overlays carry the plugin id, as in sample-file:e1, while the card ids
        // checked below do not.
        EXPECT_EQ(events[0].id, id + QStringLiteral(":e1"));
        EXPECT_EQ(events[0].item.title, QStringLiteral("能登半島沖 M5.1"));
        EXPECT_EQ(events[0].pluginName, QStringLiteral("示例插件（%1）").arg(transport));
        const auto stations = of(snapshot.stations, id);
        ASSERT_EQ(stations.size(), 1);
        EXPECT_EQ(stations[0].item.kind, QStringLiteral("插件:") + id);

        QList<PluginOverlayShape> shapes;
        for (const auto& overlay : of(snapshot.overlays, id)) {
            shapes.append(overlay.item.shape);
        }
        EXPECT_EQ(shapes, (QList<PluginOverlayShape>{
                              PluginOverlayShape::polygon, PluginOverlayShape::marker,
                              PluginOverlayShape::circle, PluginOverlayShape::polyline,
                              PluginOverlayShape::polygon, PluginOverlayShape::text}))
            << "the GeoJSON region, then the five shapes";
        EXPECT_EQ(of(snapshot.overlays, id)[0].id, id + QStringLiteral(":noto"));

        const auto cards = of(snapshot.cards, id);
        EXPECT_EQ(cards[0].id, QStringLiteral("derived:pga")) << "the rule's card, priority 10";
        EXPECT_EQ(cards[0].item.title, QStringLiteral("强震动"));
        EXPECT_EQ(cards[0].item.body, QStringLiteral("12.5gal"));
        EXPECT_EQ(cards[1].id, QStringLiteral("c2"));
        const auto metrics = of(snapshot.metrics, id);
        ASSERT_EQ(metrics.size(), 2);
        // The last of the three values, 12.5, is also the one in the rule's card above.
        EXPECT_EQ(metrics[0].item.history, (QList<double>{3, 8, 12.5}));

        const QList<PluginLogData> logs = state(id).logs;
        EXPECT_TRUE(std::ranges::any_of(logs, [](const PluginLogData& line) {
            return line.message == QStringLiteral("sample ready");
        }));
    }
}

}  // namespace
}  // namespace varnek
