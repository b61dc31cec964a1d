/*
 * Drives a plugin with an HTTP transport against a local TLS server and checks what is sent, what
 * is refused and which error is kept. Each test sets the server's handler, installs a manifest
 * that points at the server and then enables the plugin, which makes the first request. The server
 * keeps the requests it received, so their count shows whether a refusal came before anything was
 * sent.
 */
#include <gtest/gtest.h>

#include <QString>

#include "plugin_runtime/runtime_fixture.h"
#include "support/eventually.h"
#include "support/qt_printers.h"
#include "support/servers/local_http_server.h"
#include "support/task_wait.h"

namespace varnek {
namespace {

using testing::HttpResponse;
using testing::LocalHttpServer;
using testing::settle;
using testing::TlsIdentity;

// The extra text is spliced in straight after the URL's closing quote, so it must begin with a
// comma and hold whole JSON members. Both values go in through one arg call, so a percent escape
// in the URL is not taken for a place marker.
QByteArray httpManifest(const QUrl& url, const char* extra = "") {
    return QStringLiteral(R"({"schema": 1, "id": "web", "name": "Web", "version": "1",)"
                          R"( "capabilities": ["events"],)"
                          R"( "permissions": {"hosts": ["127.0.0.1"]},)"
                          R"( "settings": [{"key": "token", "type": "text"}],)"
                          R"( "transport": {"type": "http", "url": "%1" %2}})")
        .arg(url.toString(), QString::fromLatin1(extra))
        .toUtf8();
}

class HttpTransportTest : public testing::RuntimeFixture {
protected:
    // The runtime is given the trust that belongs to the throwaway certificate; without it no
    // request would get past the TLS handshake, as the end of the second test shows.
    HttpTransportTest() : m_identity(TlsIdentity::throwaway()), m_server(m_identity) {
        makeRuntime(m_identity.clientTrust());
    }

    void install(const QUrl& url, const char* extra = "") {
        writePlugin(QStringLiteral("web"), httpManifest(url, extra));
        settle(runtime().start());
    }

    QString lastError() const { return state(QStringLiteral("web")).lastError.value_or(QString()); }

    // Must stay declared before the server, which is constructed from it.
    TlsIdentity m_identity;
    LocalHttpServer m_server;
};

TEST_F(HttpTransportTest, PostsWithExpandedHeadersAndTakesTheAnswer) {
    m_server.setHandler([](const testing::HttpRequest&) {
        return HttpResponse{200, R"({"events": [{"id": "e"}]})", {}};
    });
    install(m_server.baseUrl().resolved(QUrl(QStringLiteral("/q"))),
            R"(, "method": "post", "body": "t=${config.token}",)"
            R"( "headers": {"X-Token": "${ config.token }"})");
    // The token is set while the plugin is still off, so the first request already carries it and
    // the count of one below holds.
    settle(runtime().setConfig(QStringLiteral("web"), nlohmann::ordered_json{{"token", "abc"}}));
    enable(QStringLiteral("web"));

    EXPECT_EQ(state(QStringLiteral("web")).health, PluginHealth::ok) << lastError().toStdString();
    ASSERT_EQ(m_server.requests().size(), 1);
    const testing::HttpRequest& request = m_server.requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.body, "t=abc");
    EXPECT_EQ(request.headers.at("x-token"), "abc");
    EXPECT_EQ(runtime().snapshot().events.size(), 1);
}

TEST_F(HttpTransportTest, RefusesWhatWouldLeaveThePluginsHostsOrTrust) {
    // A redirect is followed only to a host the plugin may reach.
    m_server.setHandler([&](const testing::HttpRequest& request) {
        if (request.target == "/moved") {
            QUrl elsewhere = m_server.baseUrl();
            // The redirect keeps the server's port and changes only the host name, to one the
            // manifest does not list.
            elsewhere.setHost(QStringLiteral("localhost"));
            return HttpResponse{302, {}, {{"Location", elsewhere.toString().toUtf8()}}};
        }
        return HttpResponse{500, {}, {}};
    });
    install(m_server.baseUrl().resolved(QUrl(QStringLiteral("/moved"))),
            R"(, "headers": {"X-Token": "${config.token}"})");
    enable(QStringLiteral("web"));
    EXPECT_EQ(lastError(), QStringLiteral("目标主机不在白名单内"));
    EXPECT_EQ(m_server.requests().size(), 1) << "the other host was never asked";

    // A setting that would add a header line is never sent.
    settle(runtime().setConfig(QStringLiteral("web"),
                               nlohmann::ordered_json{{"token", "a\r\nX-Evil: 1"}}));
    EXPECT_EQ(lastError(), QStringLiteral("请求头含非法字符"));
    EXPECT_EQ(m_server.requests().size(), 1);
    // One error is the refused redirect, the other the refused header: a new setting on an enabled
    // plugin makes it fetch again.
    EXPECT_EQ(state(QStringLiteral("web")).errorCount, 2);

    // A server whose certificate the program does not trust is never asked.
    makeRuntime(QSslConfiguration::defaultConfiguration());
    settle(runtime().start());
    // Clearing the token removes the bad header, so the error that remains has to come from the
    // connection itself.
    settle(runtime().setConfig(QStringLiteral("web"), nlohmann::ordered_json::object()));
    EXPECT_EQ(state(QStringLiteral("web")).health, PluginHealth::error);
    EXPECT_NE(lastError(), QStringLiteral("请求头含非法字符"));
    EXPECT_EQ(m_server.requests().size(), 1);
}

TEST_F(HttpTransportTest, AStatusOutsideTwoHundredAndAnOversizedBodyFail) {
    // The handler captures both variables by reference, so assigning to them later changes the
    // next answer without a new handler. The body is one byte too long from the start, and with
    // 404 the status is still what gets reported.
    QByteArray answer = QByteArray(kMaxPluginPayloadBytes + 1, ' ');
    int status = 404;
    m_server.setHandler([&](const testing::HttpRequest&) {
        return HttpResponse{status, answer, {}};
    });
    const QUrl url = m_server.baseUrl().resolved(QUrl(QStringLiteral("/data")));
    install(url);
    enable(QStringLiteral("web"));
    EXPECT_EQ(lastError(), QStringLiteral("HTTP 404：") + url.toDisplayString());

    status = 200;
    settle(runtime().refresh(QStringLiteral("web")));
    EXPECT_EQ(lastError(), QStringLiteral("响应超过 1 MB 上限"));
    // The spaces plus the two bytes of "{}" make exactly the limit, which is still accepted.
    // Leading blanks are valid JSON whitespace and count towards payloadBytes.
    answer = QByteArray(kMaxPluginPayloadBytes - 2, ' ') + "{}";
    settle(runtime().refresh(QStringLiteral("web")));
    EXPECT_EQ(state(QStringLiteral("web")).health, PluginHealth::ok) << lastError().toStdString();
    EXPECT_EQ(state(QStringLiteral("web")).payloadBytes, kMaxPluginPayloadBytes);
}

}  // namespace
}  // namespace varnek
