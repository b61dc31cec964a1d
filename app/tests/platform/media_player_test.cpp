#include <gtest/gtest.h>

#include <QImage>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/media/media_player.h"
#include "platform/media/video_view.h"
#include "support/eventually.h"
#include "support/media_clip.h"
#include "support/servers/local_http_server.h"
#include "support/servers/null_sink_server.h"
#include "support/servers/paced_stream_server.h"

namespace varnek {
namespace {

using namespace std::chrono_literals;
using testing::eventually;
using testing::PacedStreamServer;

// A player, its reports as they came, and a view of its frames.
struct WatchedPlayer {
    WatchedPlayer() {
        QObject::connect(&player, &MediaPlayer::failed,
                         [this](const QString& message) { failures.append(message); });
        QObject::connect(&player, &MediaPlayer::ended, [this] { ++ends; });
        view.resize(800, 600);
    }

    MediaPlayer player;
    VideoView view{player.videoSink()};
    QStringList failures;
    int ends = 0;
};

class MediaPlayerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_sink = std::make_unique<testing::NullSinkServer>(); }
    static void TearDownTestSuite() { s_sink.reset(); }

    MediaPlayerTest() {
        server.setHandler([this](const testing::HttpRequest&) {
            return testing::HttpResponse{.status = 200, .body = served, .headers = {}};
        });
    }

    QUrl clipUrl() const { return server.baseUrl().resolved(QUrl(QStringLiteral("/clip.ts"))); }

    testing::LocalHttpServer server;
    QByteArray served = testing::mediaClip();
    // Where the sound of every player goes.
    static inline std::unique_ptr<testing::NullSinkServer> s_sink;
};

TEST_F(MediaPlayerTest, PlaysARealStreamPaintsItsFramesAndReportsItsEnd) {
    ASSERT_FALSE(served.isEmpty());
    WatchedPlayer watched;
    EXPECT_TRUE(watched.player.buffering());
    // Started before its first data is in, the picture plays out on its own while the sound
    // still opens.
    std::vector<bool> bufferingWhenStarted;
    QObject::connect(&watched.player, &MediaPlayer::playingChanged, [&](bool playing) {
        if (playing) {
            bufferingWhenStarted.push_back(watched.player.buffering());
        }
    });
    auto opening = watched.player.open(clipUrl());
    ASSERT_TRUE(eventually([&] { return opening.isReady(); }));
    EXPECT_EQ(bufferingWhenStarted, std::vector<bool>{false});
    // 800x600 around a 16:9 picture: black bands above and below, the picture between them.
    // Looked at while frames come: the clip is short.
    const auto pictureShown = [&] {
        if (watched.view.frameSize() !=
            QSize(testing::kMediaClipWidth, testing::kMediaClipHeight)) {
            return false;
        }
        const QImage shown = watched.view.grab().toImage();
        if (shown.pixelColor(400, 10) != QColor(Qt::black)) {
            return false;
        }
        for (int x = 0; x < 800; x += 8) {
            if (shown.pixelColor(x, 300) != QColor(Qt::black)) {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(eventually(pictureShown));
    // A view made while the stream runs starts from the frame on show.
    const VideoView late(watched.player.videoSink());
    EXPECT_TRUE(eventually([&] {
        return late.frameSize() == QSize(testing::kMediaClipWidth, testing::kMediaClipHeight);
    }));
    ASSERT_TRUE(eventually([&] { return watched.ends == 1; }));
    EXPECT_FALSE(watched.player.buffering());
    EXPECT_TRUE(watched.failures.isEmpty());
}

TEST_F(MediaPlayerTest, PauseAndPlayAreReportedAndTheVolumeStaysInRange) {
    WatchedPlayer watched;
    QSignalSpy playing(&watched.player, &MediaPlayer::playingChanged);
    watched.player.setVolume(140);
    EXPECT_EQ(watched.player.volume(), 100);
    watched.player.setVolume(0);
    auto opening = watched.player.open(clipUrl());
    ASSERT_TRUE(eventually([&] { return watched.player.playing(); }));
    watched.player.pause();
    ASSERT_TRUE(eventually([&] { return !watched.player.playing(); }));
    EXPECT_EQ(watched.player.volume(), 0);
    EXPECT_GE(playing.size(), 2);
}

TEST_F(MediaPlayerTest, AStreamThatCannotBePlayedFailsAndOpeningCompletes) {
    struct Case {
        const char* name;
        QByteArray body;
        bool unreachable;
    };
    const std::vector<Case> cases{
        {"undecodable bytes", testing::undecodableMedia(64 * 1024), false},
        {"nothing behind the address", {}, true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        served = each.body;
        WatchedPlayer watched;
        QUrl url = clipUrl();
        if (each.unreachable) {
            QTcpServer closed;
            ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
            url.setPort(closed.serverPort());
            closed.close();
        }
        auto opening = watched.player.open(url);
        ASSERT_TRUE(eventually([&] { return opening.isReady(); }));
        ASSERT_TRUE(eventually([&] { return !watched.failures.isEmpty(); }));
        EXPECT_FALSE(watched.player.buffering());
        EXPECT_TRUE(watched.view.frameSize().isEmpty());
    }
}

TEST_F(MediaPlayerTest, AStreamCutWhilePlayingFailsAndNoLongerPlays) {
    // Announces far more than it sends, so the cut is a broken stream, not its end.
    QTcpServer cutter;
    ASSERT_TRUE(cutter.listen(QHostAddress::LocalHost));
    QPointer<QTcpSocket> client;
    QObject::connect(&cutter, &QTcpServer::newConnection, [&] {
        client = cutter.nextPendingConnection();
        const QByteArray clip = testing::mediaClip();
        client->write("HTTP/1.1 200 OK\r\nContent-Type: video/mp2t\r\nContent-Length: " +
                      QByteArray::number(clip.size() * 100) + "\r\n\r\n" + clip);
    });
    WatchedPlayer watched;
    QUrl url(QStringLiteral("http://127.0.0.1/clip.ts"));
    url.setPort(cutter.serverPort());
    auto opening = watched.player.open(url);
    ASSERT_TRUE(eventually([&] { return watched.player.playing(); }));
    ASSERT_NE(client, nullptr);
    cutter.close();
    client->abort();
    ASSERT_TRUE(eventually([&] { return !watched.failures.isEmpty(); }));
    EXPECT_FALSE(watched.player.playing());
}

TEST_F(MediaPlayerTest, ALiveStreamBuffersOnlyWhileItsFramesStop) {
    // Six seconds at the pace of live television, three of them missing after the second.
    // Played at its pace, the backend's own status reads buffering all along.
    PacedStreamServer live(testing::mediaClip(QStringLiteral("bbb_6s.ts")),
                           PacedStreamServer::Gap{.at = 2s, .length = 3s});
    WatchedPlayer watched;
    int framesWhileBuffering = 0;
    int frames = 0;
    bool waitedPlaying = false;
    // Queued as the player takes its frames, so each is looked at once the player has.
    QObject::connect(
        watched.player.videoSink(), &QVideoSink::videoFrameChanged, &watched.player,
        [&] {
            if (watched.player.playing()) {
                ++frames;
                framesWhileBuffering += watched.player.buffering() ? 1 : 0;
            }
        },
        Qt::QueuedConnection);
    QObject::connect(&watched.player, &MediaPlayer::bufferingChanged, [&](bool buffering) {
        waitedPlaying = waitedPlaying || (buffering && watched.player.playing());
    });
    auto opening = watched.player.open(live.url());
    ASSERT_TRUE(eventually([&] { return watched.player.playing(); }));
    EXPECT_FALSE(watched.player.buffering());
    live.start();
    ASSERT_TRUE(eventually([&] { return watched.ends == 1; }, 60'000));
    EXPECT_GT(frames, 0);
    EXPECT_EQ(framesWhileBuffering, 0);
    EXPECT_TRUE(waitedPlaying);
    EXPECT_FALSE(watched.player.buffering());
    EXPECT_TRUE(watched.failures.isEmpty());
}

TEST_F(MediaPlayerTest, PausingWhileWaitingForFramesEndsTheWaitAndPlayingWatchesAgain) {
    // A second of the stream, then nothing for longer than the test lasts.
    PacedStreamServer live(testing::mediaClip(QStringLiteral("bbb_6s.ts")),
                           PacedStreamServer::Gap{.at = 1s, .length = 10min});
    WatchedPlayer watched;
    const auto waiting = [&] { return watched.player.playing() && watched.player.buffering(); };
    auto opening = watched.player.open(live.url());
    ASSERT_TRUE(eventually([&] { return watched.player.playing(); }));
    live.start();
    ASSERT_TRUE(eventually(waiting));
    watched.player.pause();
    ASSERT_TRUE(eventually([&] { return !watched.player.playing(); }));
    EXPECT_FALSE(watched.player.buffering());
    watched.player.play();
    ASSERT_TRUE(eventually(waiting));
    EXPECT_TRUE(watched.failures.isEmpty());
}

TEST_F(MediaPlayerTest, FramesKeepComingWhileTheInterfaceThreadIsHeldUp) {
    // On a loaded machine the interface thread may not run for a good part of a second.
    // Counted on whichever thread the frames come, till the player has gone.
    std::atomic<int> frames = 0;
    std::mutex frameMutex;
    std::condition_variable frameCame;
    WatchedPlayer watched;
    QObject::connect(
        watched.player.videoSink(), &QVideoSink::videoFrameChanged, watched.player.videoSink(),
        [&](const QVideoFrame& frame) {
            if (frame.isValid()) {
                const std::scoped_lock lock(frameMutex);
                ++frames;
                frameCame.notify_all();
            }
        },
        Qt::DirectConnection);
    // Read from a file, so that no server waits for this thread either.
    auto opening = watched.player.open(
        QUrl::fromLocalFile(QStringLiteral(VARNEK_TEST_DATA_ROOT "/support/data/media/bbb_6s.ts")));
    ASSERT_TRUE(eventually([&] { return frames > 0; }));
    // Each hold keeps this thread from its events until more frames have come than the
    // backend's hand-over wait spans (10 at 24 a second), or far longer than that takes.
    constexpr int kFramesPerHold = 10;
    constexpr auto kHoldCeiling = std::chrono::seconds(30);
    for (int hold = 0; hold < 3; ++hold) {
        const int before = frames;
        {
            // Blocks without running this thread's events, woken by each frame.
            std::unique_lock lock(frameMutex);
            frameCame.wait_for(lock, kHoldCeiling,
                               [&] { return frames >= before + kFramesPerHold; });
        }
        ASSERT_GE(frames, before + kFramesPerHold) << "no frames while held, hold " << hold;
        const int after = frames;
        ASSERT_TRUE(eventually([&] { return frames > after; })) << "after hold " << hold;
    }
    ASSERT_TRUE(eventually([&] { return watched.ends == 1; }));
    EXPECT_TRUE(watched.failures.isEmpty()) << watched.failures.join(' ').toStdString();
}

TEST_F(MediaPlayerTest, DisposingEndsAnOpeningThatWaitsAndEveryReport) {
    // A server that never answers: the player waits for data for ever.
    server.setHandler([](const testing::HttpRequest&) { return std::nullopt; });
    WatchedPlayer watched;
    QSignalSpy buffering(&watched.player, &MediaPlayer::bufferingChanged);
    auto opening = watched.player.open(clipUrl());
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_FALSE(opening.isReady());
    watched.player.dispose();
    watched.player.dispose();
    ASSERT_TRUE(eventually([&] { return opening.isReady(); }));
    EXPECT_TRUE(watched.failures.isEmpty());
    EXPECT_EQ(watched.ends, 0);
    EXPECT_TRUE(buffering.isEmpty());
}

// A frame of one colour, as a sink gets it from a decoder.
QVideoFrame solidFrame(QColor colour) {
    QVideoFrame frame(QVideoFrameFormat(QSize(64, 36), QVideoFrameFormat::Format_RGBX8888));
    if (frame.map(QVideoFrame::WriteOnly)) {
        for (int y = 0; y < frame.height(); ++y) {
            uchar* row = frame.bits(0) + y * frame.bytesPerLine(0);
            for (int x = 0; x < frame.width(); ++x) {
                row[x * 4] = uchar(colour.red());
                row[x * 4 + 1] = uchar(colour.green());
                row[x * 4 + 2] = uchar(colour.blue());
            }
        }
        frame.unmap();
    }
    return frame;
}

TEST(VideoViewFrames, AfterABurstOfFramesTheViewShowsTheNewestAndAnEmptyFrameClearsIt) {
    QVideoSink sink;
    VideoView view(&sink);
    view.resize(64, 36);
    const auto shown = [&] { return view.grab().toImage().pixelColor(32, 18); };
    // Faster than any conversion: most of them are never converted.
    for (int i = 1; i <= 40; ++i) {
        sink.setVideoFrame(solidFrame(QColor(i * 6, 0, 255 - i * 6)));
    }
    EXPECT_TRUE(eventually([&] { return shown() == QColor(240, 0, 15); }))
        << shown().name().toStdString();
    EXPECT_EQ(view.frameSize(), QSize(64, 36));
    // The stream's end: no frame, a black view.
    sink.setVideoFrame(QVideoFrame());
    EXPECT_TRUE(eventually([&] { return view.frameSize().isEmpty(); }));
    EXPECT_EQ(shown(), QColor(Qt::black));
}

TEST(VideoViewGeometry, ThePictureFitsCentredWithItsAspectKept) {
    struct Case {
        QSize frame;
        QSize view;
        QRect picture;
    };
    const std::vector<Case> cases{
        {{640, 360}, {800, 600}, {0, 75, 800, 450}},    // bands above and below
        {{640, 360}, {1000, 360}, {180, 0, 640, 360}},  // bands left and right
        {{640, 360}, {320, 180}, {0, 0, 320, 180}},     // the same shape, smaller
        {{}, {800, 600}, {}},                           // no frame yet
    };
    for (const Case& each : cases) {
        EXPECT_EQ(VideoView::pictureRect(each.frame, each.view), each.picture)
            << each.frame.width() << "x" << each.frame.height() << " in " << each.view.width()
            << "x" << each.view.height();
    }
}

}  // namespace
}  // namespace varnek
