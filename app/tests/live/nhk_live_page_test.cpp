#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpSocket>
#include <QTest>

#include "live_media_feed.h"
#include "platform/media/media_player.h"
#include "platform/media/video_view.h"
#include "platform/screen_wake_lock.h"
#include "services/nhk_relay/nhk_relay.h"
#include "state/sources/cloud_providers.h"
#include "support/eventually.h"
#include "support/fakes/fake_cloud_account.h"
#include "support/interface_language.h"
#include "support/media_clip.h"
#include "support/scope_clock.h"
#include "support/servers/local_http_server.h"
#include "support/servers/null_sink_server.h"
#include "support/virtual_clock.h"
#include "ui/live/nhk_live_layers.h"
#include "ui/live/nhk_live_page.h"

using namespace Qt::StringLiterals;

namespace varnek {
namespace {

using testing::eventually;
using testing::MediaFeed;

// Blocks of whole transport-stream packets, as the feed delivers them.
constexpr qsizetype kBlockBytes = 188 * 256;

// What each feed of the account streams.
enum class Stream { clip, clipThenEnd, nothing, garbage };

// An account whose feeds stream the test clip (or what the test chose) and that signs in and
// out on demand.
class LiveAccount final : private testing::UnreachableApi, public CloudAccount {
public:
    LiveAccount()
        : CloudAccount(UnreachableApi::api, Clock::system(),
                       std::make_shared<MemorySecureStore>()) {}

    std::unique_ptr<CatalogFeed> catalogFeed() override {
        ++feedsMade;
        auto feed = std::make_unique<MediaFeed>();
        if (stream == Stream::garbage) {
            feed->push(testing::undecodableMedia(4 * kBlockBytes));
        }
        if (stream == Stream::clip || stream == Stream::clipThenEnd) {
            const QByteArray clip = testing::mediaClip();
            for (qsizetype at = 0; at < clip.size(); at += kBlockBytes) {
                feed->push(clip.mid(at, kBlockBytes));
            }
        }
        if (stream == Stream::clipThenEnd) {
            feed->push(MediaFeed::Item{MediaFeed::Item::Kind::End, {}});
        }
        return feed;
    }
    void signIn() { setState(std::optional(CloudProfile{u"viewer"_s})); }
    void signOut() { setState(std::optional<CloudProfile>()); }

    Stream stream = Stream::clip;
    int feedsMade = 0;
};

// Records what the page asks of the display.
class RecordingWakeLock final : public ScreenWakeLock {
public:
    explicit RecordingWakeLock(QStringList& calls) : m_calls(calls) {}
    void enable() override { m_calls.append(u"enable"_s); }
    void disable() override { m_calls.append(u"disable"_s); }

private:
    QStringList& m_calls;
};

class NhkLivePageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_sink = std::make_unique<testing::NullSinkServer>(); }
    static void TearDownTestSuite() { s_sink.reset(); }

    NhkLivePageTest() {
        testing::useClock(scope, clock);
        scope.overrideWith(cloudAccountProvider,
                           [](ProviderScope&) { return std::make_unique<LiveAccount>(); });
        account().signIn();
        setPolicy({});
    }
    ~NhkLivePageTest() override { page.reset(); }

    LiveAccount& account() { return static_cast<LiveAccount&>(scope.read(cloudAccountProvider)); }
    void setPolicy(const QStringList& pausedSources) {
        CloudPolicy policy;
        for (const QString& source : pausedSources) {
            policy.disabledSources.insert(source);
        }
        scope.read(cloudProvider).setState(CloudState{policy, true, true, false});
    }
    NhkLivePage& openPage(std::unique_ptr<ScreenWakeLock> wakeLock = {}) {
        if (!wakeLock) {
            wakeLock = std::make_unique<RecordingWakeLock>(wakeLockCalls);
        }
        page = std::make_unique<NhkLivePage>(scope, std::move(wakeLock));
        page->resize(800, 480);
        page->show();
        return *page;
    }
    bool plays() const { return page->playing() && !page->loading() && !page->failed(); }
    void press(const QString& name) {
        auto* button = page->findChild<QAbstractButton*>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        button->click();
    }
    void tap() { QTest::mouseClick(page.get(), Qt::LeftButton, {}, QPoint(400, 240)); }
    // Enters text in the source dialog and confirms it.
    void enterSource(const QString& text) {
        press(u"changeSource"_s);
        QDialog* dialog = nullptr;
        ASSERT_TRUE(eventually([&] {
            dialog = page->findChild<QDialog*>(u"liveSourceDialog"_s);
            return dialog != nullptr && dialog->isVisible();
        }));
        dialog->findChild<QLineEdit*>(u"sourceField"_s)->setText(text);
        dialog->findChild<QPushButton*>(u"confirm"_s)->click();
        ASSERT_TRUE(eventually([&] { return page->findChild<QDialog*>() == nullptr; }));
    }

    testing::InterfaceLanguage english{u"en"_s};
    testing::VirtualClock clock;
    ProviderScope scope;
    QStringList wakeLockCalls;
    std::unique_ptr<NhkLivePage> page;
    // Where the sound of every page goes.
    static inline std::unique_ptr<testing::NullSinkServer> s_sink;
};

TEST_F(NhkLivePageTest, TheFeedPlaysThroughTheRelayAndClosingEndsStreamAndWakeLock) {
    openPage();
    EXPECT_TRUE(page->loading());
    EXPECT_EQ(wakeLockCalls, QStringList{u"enable"_s});
    ASSERT_TRUE(eventually([&] { return plays(); }));
    ASSERT_NE(page->relay(), nullptr);
    const QUrl relay = page->relay()->uri();
    auto* video = page->findChild<VideoView*>();
    ASSERT_NE(video, nullptr);
    ASSERT_TRUE(eventually([&] { return !video->frameSize().isEmpty(); }));
    EXPECT_EQ(account().feedsMade, 1);

    page.reset();
    EXPECT_EQ(wakeLockCalls, (QStringList{u"enable"_s, u"disable"_s}));
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(relay.host()), quint16(relay.port()));
    EXPECT_FALSE(socket.waitForConnected(5'000)) << "the relay still listens";
}

TEST_F(NhkLivePageTest, ACustomUrlThatIsNotHttpWithAHostFailsBeforeAnyPlayer) {
    openPage();
    ASSERT_TRUE(eventually([&] { return plays(); }));
    for (const QString& entered :
         {u"ftp://example.org/live.ts"_s, u"NHK"_s,
          u"https://viewer:secret@example.org/live.m3u8"_s, u"http:///live.ts"_s}) {
        SCOPED_TRACE(entered.toStdString());
        enterSource(entered);
        ASSERT_TRUE(eventually([&] { return page->failed(); }));
        EXPECT_EQ(page->failureDetail(), std::optional(u"HTTP(S) URL"_s));
        EXPECT_EQ(page->player(), nullptr);
        EXPECT_EQ(page->relay(), nullptr);
        EXPECT_EQ(page->findChild<LiveFailureOverlay*>()->detail(), u"HTTP(S) URL"_s);
    }
    EXPECT_EQ(account().feedsMade, 1);
}

TEST_F(NhkLivePageTest, ACustomUrlPlaysIgnoresSignInAndEmptyReturnsToTheFeed) {
    testing::LocalHttpServer server;
    server.setHandler([](const testing::HttpRequest&) {
        return testing::HttpResponse{.status = 200, .body = testing::mediaClip(), .headers = {}};
    });
    account().stream = Stream::nothing;
    openPage();
    const QString custom = u"  HTTP://127.0.0.1:%1/live.ts "_s.arg(server.baseUrl().port());
    enterSource(custom);
    ASSERT_TRUE(eventually([&] { return page->player() != nullptr && !page->failed(); }));
    EXPECT_EQ(page->customSource(), custom.trimmed());
    EXPECT_EQ(page->relay(), nullptr);
    const MediaPlayer* player = page->player();

    enterSource(custom.trimmed());
    account().signOut();
    setPolicy({QString::fromLatin1(NhkLivePage::kSource)});
    EXPECT_EQ(page->player(), player);
    EXPECT_FALSE(page->loading());

    enterSource(QString());
    ASSERT_TRUE(eventually([&] { return page->failed(); }));
    EXPECT_EQ(page->customSource(), QString());
    EXPECT_EQ(page->failureDetail(), std::optional(u"This feature is paused."_s));
    EXPECT_EQ(account().feedsMade, 1);
}

TEST_F(NhkLivePageTest, SignInAndTheSourcesPolicyAreFollowedOnTheFeed) {
    openPage();
    ASSERT_TRUE(eventually([&] { return plays(); }));
    const MediaPlayer* first = page->player();

    setPolicy({u"typhoonTracks"_s});
    account().setState(std::optional(CloudProfile{u"viewer, renamed"_s}));
    EXPECT_EQ(page->player(), first);

    account().signOut();
    ASSERT_TRUE(eventually([&] { return page->failed(); }));
    EXPECT_EQ(page->failureDetail(), std::optional(u"Sign in or create an account to continue."_s));
    EXPECT_EQ(page->player(), nullptr);
    EXPECT_EQ(page->relay(), nullptr);

    account().signIn();
    ASSERT_TRUE(eventually([&] { return plays(); }));

    setPolicy({QString::fromLatin1(NhkLivePage::kSource)});
    ASSERT_TRUE(eventually([&] { return page->failed(); }));
    EXPECT_EQ(page->failureDetail(), std::optional(u"This feature is paused."_s));
    setPolicy({});
    ASSERT_TRUE(eventually([&] { return plays(); }));
    EXPECT_EQ(account().feedsMade, 3);
}

TEST_F(NhkLivePageTest, MuteAndPlayWaitForAPlayerAndANewPlayerStartsMuted) {
    account().signOut();
    openPage();
    ASSERT_TRUE(eventually([&] { return page->failed(); }));
    press(u"mute"_s);
    press(u"playPause"_s);
    EXPECT_FALSE(page->muted());

    account().signIn();
    ASSERT_TRUE(eventually([&] { return plays(); }));
    press(u"mute"_s);
    EXPECT_TRUE(page->muted());
    EXPECT_EQ(page->player()->volume(), 0);
    EXPECT_EQ(page->findChild<LiveBarButton*>(u"mute"_s)->toolTip(), u"Unmute"_s);
    EXPECT_EQ(page->findChild<LiveBarButton*>(u"playPause"_s)->toolTip(), u"Pause"_s);
    press(u"playPause"_s);
    ASSERT_TRUE(eventually([&] { return !page->playing(); }));
    EXPECT_EQ(page->findChild<LiveBarButton*>(u"playPause"_s)->toolTip(), u"Play"_s);

    account().signOut();
    account().signIn();
    ASSERT_TRUE(eventually([&] { return page->player() != nullptr; }));
    EXPECT_EQ(page->player()->volume(), 0);
}

TEST_F(NhkLivePageTest, BarsHideFourSecondsAfterATapOrAtTheNextTap) {
    account().stream = Stream::nothing;
    openPage();
    EXPECT_TRUE(page->barsShown());
    clock.advance(60'000);
    EXPECT_TRUE(page->barsShown()) << "the bars stay until the first tap";

    tap();
    EXPECT_FALSE(page->barsShown());
    tap();
    EXPECT_TRUE(page->barsShown());
    clock.advance(NhkLivePage::kBarsShownMs - 1);
    EXPECT_TRUE(page->barsShown());
    clock.advance(1);
    EXPECT_FALSE(page->barsShown());

    tap();
    press(u"mute"_s);
    EXPECT_TRUE(page->barsShown()) << "a button's tap is the button's";
    tap();
    EXPECT_FALSE(page->barsShown());
    clock.advance(NhkLivePage::kBarsShownMs * 2);
    EXPECT_FALSE(page->barsShown());
}

TEST_F(NhkLivePageTest, TheFeedStreamEndingFailsWithoutDetailAndRetryPlaysAgain) {
    account().stream = Stream::clipThenEnd;
    openPage();
    ASSERT_TRUE(eventually([&] { return page->failed(); }));
    EXPECT_EQ(page->failureDetail(), std::nullopt);
    EXPECT_EQ(page->findChild<LiveFailureOverlay*>()->detail(), QString());
    tap();
    EXPECT_TRUE(page->barsShown()) << "no tap target over a failure";

    account().stream = Stream::clip;
    page->findChild<QPushButton*>(u"retry"_s)->click();
    ASSERT_TRUE(eventually([&] { return plays(); }));
    EXPECT_EQ(account().feedsMade, 2);
}

TEST_F(NhkLivePageTest, AStreamThatBreaksAfterItsFirstFrameConnectsAgainByItself) {
    openPage();
    ASSERT_TRUE(eventually([&] { return plays() && page->player()->showedFrames(); }));
    Q_EMIT page->player()->failed(u"Internal data stream error."_s);
    ASSERT_TRUE(eventually([&] { return account().feedsMade == 2 && plays(); }));

    // Connected again, a stream that fails before its first frame shows why.
    account().stream = Stream::garbage;
    ASSERT_TRUE(eventually([&] { return page->player()->showedFrames(); }));
    Q_EMIT page->player()->failed(u"Internal data stream error."_s);
    ASSERT_TRUE(eventually([&] { return page->failed(); }));
    EXPECT_EQ(account().feedsMade, 3);
    EXPECT_TRUE(page->failureDetail().has_value());
}

TEST_F(NhkLivePageTest, AnUndecodableFeedShowsThePlayersMessageWithoutTheRelaysAddress) {
    account().stream = Stream::garbage;
    openPage();
    ASSERT_TRUE(eventually([&] { return page->failed(); }));
    ASSERT_TRUE(page->failureDetail().has_value());
    EXPECT_FALSE(page->failureDetail()->isEmpty());
    ASSERT_NE(page->relay(), nullptr) << "the relay stays until the next attempt";
    EXPECT_EQ(page->findChild<LiveBarButton*>(u"playPause"_s)->icon(), u"play_arrow"_s)
        << "nothing plays under a failure";
    EXPECT_FALSE(page->failureDetail()->contains(page->relay()->uri().path().mid(1)));
}

TEST_F(NhkLivePageTest, WithoutASessionBusThePageStillPlays) {
    openPage(std::make_unique<DbusScreenWakeLock>(
        QDBusConnection::connectToBus(u"unix:path=/nonexistent/bus"_s, u"live-no-bus"_s),
        u"Playing"_s));
    ASSERT_TRUE(eventually([&] { return plays(); }));
    page.reset();
    QDBusConnection::disconnectFromBus(u"live-no-bus"_s);
}

}  // namespace
}  // namespace varnek
