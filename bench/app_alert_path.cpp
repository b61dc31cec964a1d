// The road of an early warning inside the program: a sealed frame of the makers' feed, handed
// to the stream reader as if it had just come off the HTTP/2 stream, through the session's
// decryption and signature check, the aggregation and the home screen's controller, to
// (a) the sound output's "started" and (b) the end of the early-warning panel's first paint
// that shows the new report. The frames are sealed beforehand by the stand-in's own sealer.
// Between two earthquakes a tsunami warning comes in as a DMDATA telegram over the realtime
// socket of a local DMDATA stand-in, and the tsunami poll sounds its tone: the UI thread's
// blocks are counted through those as well.
// The runs with the platform's sound output need a sound server; where none runs, a private one
// with a null sink does (add --benchmark_filter=platform_output:1 for those runs only):
//   taskset -c 2-7 scripts/bench-null-sink build/bench/bin/bench_app_alert_path
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QAudioDevice>
#include <QEvent>
#include <QFile>
#include <QLoggingCategory>
#include <QMediaDevices>
#include <QMetaEnum>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <coroutine>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "clock/clock.h"
#include "crypto/x25519_key_pair.h"
#include "platform/audio/qt_sound_output.h"
#include "platform/secrets/memory_secure_store.h"
#include "services/account/cloud_account.h"
#include "services/dmdata/dmdata_live_gateway.h"
#include "services/feed/catalog_encoding.h"
#include "services/feed/catalog_wire.h"
#include "state/sources/dmdata_controller.h"
#include "state/sources/earthquake_provider.h"
#include "support/bench_home.h"
#include "support/fakes/fake_cloud_account.h"
#include "support/fakes/recording_sound_output.h"
#include "support/feed/fake_catalog_feed.h"
#include "support/servers/dmdata_standin.h"
#include "support/virtual_clock.h"
#include "ui/eew/eew_panel.h"

namespace {

using namespace varnek;

constexpr int kSessions = 9;
constexpr int kReportsPerSession = 60;
constexpr qint64 kReportGapMs = 5'000;  // every sound and its guard are over by the next
// Past the cap of every warning of a session, so each session starts with none active.
constexpr qint64 kSessionGapMs = 400'000;
constexpr int kWarmUp = 20;
constexpr double kPanelWidth = 360;
constexpr qint64 kWaitMs = 10'000;
// The tsunami telegrams of the stand-in's gaps between sessions, in turn: warnings of three
// earthquakes, each a telegram of several KiB.
constexpr const char* kTsunamiTelegrams[] = {
    "32-39_11_02_250206_VTSE41", "32-39_12_02_250206_VTSE41", "32-39_13_02_250206_VTSE41"};
const QString kDmdataKey = QStringLiteral("bench-key");
// Long enough for the tsunami poll to come round once after a telegram.
constexpr qint64 kTsunamiPollWaitMs = 40'000;
// Longer than Qt's font cache takes to drop engines nothing holds (its timer ticks every 10 s and
// ages an unused engine out over a few ticks): a warning after such a spell must not load its
// fonts again.
constexpr int kIdleSpellMs = 45'000;

QByteArray filled(char byte) {
    return QByteArray(32, byte);
}

// The blocks of one feed answer at a time, handed over as the HTTP/2 client hands them to
// the stream reader: each only when the bench pushes it.
class BlockPipe {
public:
    ByteBlocks session() {
        while (!m_closed) {
            co_await Next{this};
            if (m_closed || m_sessionEnded) {
                m_sessionEnded = false;
                co_return;
            }
            QByteArray block = *std::exchange(m_next, std::nullopt);
            co_yield block;
        }
    }
    void push(QByteArray block) {
        m_next = std::move(block);
        wake();
    }
    void endSession() {
        m_sessionEnded = true;
        wake();
    }
    void close() {
        m_closed = true;
        wake();
    }
    bool closed() const { return m_closed; }

private:
    struct Next {
        BlockPipe* pipe;
        bool await_ready() const noexcept {
            return pipe->m_closed || pipe->m_sessionEnded || pipe->m_next;
        }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { pipe->m_waiter = waiter; }
        void await_resume() const noexcept {}
    };
    void wake() {
        if (m_waiter) {
            std::exchange(m_waiter, {}).resume();
        }
    }

    std::optional<QByteArray> m_next;
    std::coroutine_handle<> m_waiter;
    bool m_closed = false;
    bool m_sessionEnded = false;
};

// The client's side of the sealed sessions: fixed keys, so the sealer can be told them.
struct ClientKeys {
    X25519KeyPair agreement = X25519KeyPair::fromPrivateKey(SecretBytes(filled('\x22')));
    CatalogChallenge challenge{catalogBase64(filled('\x33')), catalogBase64(filled('\x44'))};
    QString agreementText() const { return catalogBase64(agreement.publicKey); }
};

// The catalogue feed of the program with its network part cut off: its updates are what the
// stream reader makes of the pushed blocks, one answer after another. The other streams of
// the feed have nothing to say.
class SealedFeed final : public CatalogFeed {
public:
    SealedFeed(CatalogWire& wire, BlockPipe& pipe, const ClientKeys& keys)
        : m_wire(wire), m_pipe(pipe), m_keys(keys) {}

    QCoro::AsyncGenerator<CatalogUpdate> updates() override {
        while (!m_pipe.closed()) {
            auto decoded = m_wire.decode(m_pipe.session(), m_keys.challenge, m_keys.agreement,
                                         m_keys.agreementText());
            for (auto update = co_await decoded.begin(); update != decoded.end();
                 co_await ++update) {
                co_yield *update;
            }
        }
    }
    QCoro::AsyncGenerator<FeedResource> resources(QString) override { co_return; }
    QCoro::AsyncGenerator<FeedResource> resourcesWithInput(QString, nlohmann::ordered_json,
                                                           bool) override {
        co_return;
    }
    QCoro::AsyncGenerator<QByteArray> liveMedia() override { co_return; }
    void dispose() override { m_pipe.close(); }

private:
    CatalogWire& m_wire;
    BlockPipe& m_pipe;
    const ClientKeys& m_keys;
};

// A signed-in account whose first feed is the sealed one; the services asked for later get
// feeds without updates.
class SealedAccount final : private testing::UnreachableApi, public CloudAccount {
public:
    SealedAccount(CatalogWire& wire, BlockPipe& pipe, const ClientKeys& keys)
        : CloudAccount(UnreachableApi::api, Clock::system(), std::make_shared<MemorySecureStore>()),
          m_wire(wire),
          m_pipe(pipe),
          m_keys(keys) {}

    std::unique_ptr<CatalogFeed> catalogFeed() override {
        if (!m_sealedHandedOut) {
            m_sealedHandedOut = true;
            return std::make_unique<SealedFeed>(m_wire, m_pipe, m_keys);
        }
        auto other = std::make_unique<testing::FakeCatalogFeed>();
        other->countDisposalsIn(m_otherDisposals);
        return other;
    }

private:
    CatalogWire& m_wire;
    BlockPipe& m_pipe;
    const ClientKeys& m_keys;
    bool m_sealedHandedOut = false;
    int m_otherDisposals = 0;
};

// One planned report: its send instant and what the panel shows for it.
struct PlannedReport {
    qint64 sentAt = 0;
    QString id;
    int reportNum = 0;
    QByteArray block;
};

struct SealedSession {
    qint64 openAt = 0;
    QByteArray opening;  // the handshake and the source directory
    std::vector<PlannedReport> reports;
};

// The stand-in's sealer makes every session beforehand: kSessions answers of
// kReportsPerSession reports of one earthquake each, the clock jumping between sessions.
std::optional<std::vector<SealedSession>> sealSessions(const ClientKeys& keys, qint64 startMs,
                                                       QByteArray& verifyingKey) {
    using nlohmann::json;
    json sessions = json::array();
    std::vector<SealedSession> planned(kSessions);
    for (int s = 0; s < kSessions; ++s) {
        const qint64 sessionAt = startMs + s * (kReportsPerSession * kReportGapMs + kSessionGapMs);
        const QString id = QStringLiteral("bench%1").arg(s);
        json lists = json::array();
        for (int r = 0; r < kReportsPerSession; ++r) {
            const qint64 sentAt = sessionAt + (r + 1) * kReportGapMs;
            const bool warning = r >= 2;
            lists.push_back({{"sourceAt", sentAt},
                             {"events",
                              {{{"id", id.toStdString()},
                                {"originAt", sessionAt - 3'000},
                                {"reportedAt", sentAt},
                                {"epicenter",
                                 {{"name", "豊後水道"},
                                  {"latitude", 33.2},
                                  {"longitude", 132.4},
                                  {"depthKm", 40}}},
                                {"magnitude", 5.0 + 0.02 * r},
                                {"maxIntensity", warning ? "5-" : "4"},
                                {"condition", nullptr},
                                {"reportNum", r + 1},
                                {"cancel", false},
                                {"finalMessage", nullptr},
                                {"kind", warning ? "警報" : "予報"}}}}});
            planned[s].reports.push_back({sentAt, id, r + 1, {}});
        }
        planned[s].openAt = sessionAt;
        sessions.push_back({{"issuedAt", sessionAt},
                            {"expiresAt", sessionAt + (kReportsPerSession + 2) * kReportGapMs},
                            {"lists", std::move(lists)}});
    }
    const json plan = {{"signingSeed", filled('\x11').toHex().toStdString()},
                       {"nonce", keys.challenge.nonce.toStdString()},
                       {"feedKey", keys.challenge.feedKey.toStdString()},
                       {"clientKey", keys.agreementText().toStdString()},
                       {"epoch", "bench"},
                       {"sessions", std::move(sessions)}};
    QProcess node;
    node.start(QStringLiteral(VARNEK_NODE_EXECUTABLE),
               {QStringLiteral(VARNEK_BENCH_DIR "/alert_path_frames.js"),
                QStringLiteral(VARNEK_STANDIN_DIR)});
    if (!node.waitForStarted()) {
        return std::nullopt;
    }
    node.write(QByteArray::fromStdString(plan.dump()));
    node.closeWriteChannel();
    if (!node.waitForFinished(120'000) || node.exitCode() != 0) {
        return std::nullopt;
    }
    const QByteArray out = node.readAllStandardOutput();
    qsizetype at = 0;
    auto nextBlock = [&out, &at]() -> std::optional<QByteArray> {
        if (out.size() - at < 4) {
            return std::nullopt;
        }
        const auto* bytes = reinterpret_cast<const uchar*>(out.constData() + at);
        const qsizetype length = qsizetype(bytes[0]) << 24 | qsizetype(bytes[1]) << 16 |
                                 qsizetype(bytes[2]) << 8 | qsizetype(bytes[3]);
        if (out.size() - at - 4 < length) {
            return std::nullopt;
        }
        QByteArray block = out.mid(at + 4, length);
        at += 4 + length;
        return block;
    };
    const std::optional<QByteArray> key = nextBlock();
    if (!key || key->size() != 32) {
        return std::nullopt;
    }
    verifyingKey = *key;
    for (SealedSession& session : planned) {
        std::optional<QByteArray> opening = nextBlock();
        if (!opening) {
            return std::nullopt;
        }
        session.opening = *opening;
        for (PlannedReport& report : session.reports) {
            std::optional<QByteArray> block = nextBlock();
            if (!block || block->isEmpty()) {
                return std::nullopt;
            }
            report.block = *block;
        }
        if (const std::optional<QByteArray> end = nextBlock(); !end || !end->isEmpty()) {
            return std::nullopt;
        }
    }
    return planned;
}

// The early-warning panel in a window of its own, handed the active warnings after every
// change of the earthquake state as the home screen's layout does. Watches the window's
// frames: each update request is delivered from here, so the end of its paints is seen.
class PanelWindow final : public QWidget {
public:
    PanelWindow(ProviderScope& scope, Clock& clock) {
        resize(int(kPanelWidth), 900);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        m_panel =
            new EewPanel(scope.watch(earthquakeProvider)->activeEews, kPanelWidth, clock, this);
        layout->addWidget(m_panel);
        scope.listen(earthquakeProvider, this,
                     [this](const std::shared_ptr<const EarthquakeSnapshot>& snapshot) {
                         m_panel->setInputs(snapshot->activeEews, kPanelWidth);
                     });
        qApp->installEventFilter(this);
        show();
    }
    ~PanelWindow() override { qApp->removeEventFilter(this); }

    // Set by the first frame that paints the panel showing the report.
    void expect(const QString& id, int reportNum) {
        m_expectedId = id;
        m_expectedNum = reportNum;
        m_shownAtUs.reset();
    }
    std::optional<qint64> shownAtUs() const { return m_shownAtUs; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (m_delivering == event) {
            return false;
        }
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            (watched == m_panel || m_panel->isAncestorOf(static_cast<QWidget*>(watched)))) {
            m_panelPainted = true;
            return false;
        }
        if (event->type() != QEvent::UpdateRequest || watched != this) {
            return false;
        }
        m_panelPainted = false;
        m_delivering = event;
        QCoreApplication::sendEvent(watched, event);
        m_delivering = nullptr;
        const std::optional<EarthquakeEvent> shown = m_panel->shownEvent();
        if (m_panelPainted && !m_shownAtUs && shown && shown->id == m_expectedId &&
            shown->reportNum == m_expectedNum) {
            m_shownAtUs = Clock::system().monotonicUs();
        }
        return true;
    }

private:
    EewPanel* m_panel = nullptr;
    const QEvent* m_delivering = nullptr;
    bool m_panelPainted = false;
    QString m_expectedId;
    int m_expectedNum = 0;
    std::optional<qint64> m_shownAtUs;
};

// DMDATA switched on with its tsunami bulletins only: the early warnings stay the sealed feed's.
void dmdataTsunamiOnly(Settings& settings) {
    settings.dmdataEnabled = true;
    settings.dmdataTakeoverEew = false;
    settings.dmdataTakeoverEarthquake = false;
    settings.dmdataTakeoverTsunami = true;
}

// The home screen's controller with the sealed feed, the DMDATA client on the stand-in and the
// early-warning panel; the sound output is the platform's (a sound server must run) or a
// recording one that starts at once.
struct RunningHome {
    RunningHome(bool platformOutput, testing::VirtualClock& virtualClock, CatalogWire& wire,
                BlockPipe& pipe, const ClientKeys& keys, testing::DmdataStandin& standin)
        : clock(virtualClock),
          bench(
              clock,
              [&wire, &pipe, &keys] { return std::make_unique<SealedAccount>(wire, pipe, keys); },
              [this, platformOutput]() -> std::unique_ptr<SoundOutput> {
                  std::unique_ptr<SoundOutput> made;
                  if (platformOutput) {
                      made = std::make_unique<QtSoundOutput>();
                  } else {
                      made = std::make_unique<testing::RecordingSoundOutput>();
                  }
                  output = made.get();
                  return made;
              },
              [&virtualClock, &standin](DmdataGateway::FeedCallback onFeed,
                                        DmdataGateway::StatusCallback onStatus) {
                  return std::make_unique<DmdataLiveGateway>(
                      virtualClock,
                      DmdataHosts{standin.authBase(), standin.apiBase(), standin.clientTrust()},
                      DmdataCredentialStore(std::make_shared<MemorySecureStore>(), QString()),
                      std::move(onFeed), std::move(onStatus));
              },
              dmdataTsunamiOnly),
          panel(std::make_unique<PanelWindow>(bench.scope, clock)) {}

    DmdataController& dmdata() { return bench.scope.read(dmdataControllerProvider); }
    // Binds the stand-in's key; true once the realtime socket is connected.
    bool connectDmdata() {
        QCoro::Task<void> bound = dmdata().bindApiKey(kDmdataKey);
        return QTest::qWaitFor([&bound] { return bound.isReady(); }, int(kWaitMs)) &&
               QTest::qWaitFor([this] { return dmdata().arbiter().connected; }, int(kWaitMs));
    }

    testing::VirtualClock& clock;
    SoundOutput* output = nullptr;
    bench::BenchHome bench;
    std::unique_ptr<PanelWindow> panel;  // goes before the controller it watches
};

// How long the UI thread has waited for a core so far, from Linux's scheduler statistics: on a
// machine that others load, a block less this wait is the part the program itself made (its work
// and its own waits, for a lock or another thread). Made on the UI thread: the file opened stays
// that thread's whichever thread reads it.
class RunQueueWait {
public:
    RunQueueWait() : m_stats(QStringLiteral("/proc/thread-self/schedstat")) {
        m_stats.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    // Nanoseconds; none where the statistics are not kept or cannot be read.
    std::optional<qint64> ns() {
        if (!m_stats.isOpen() || !m_stats.seek(0)) {
            return std::nullopt;
        }
        // "time on a core, time waiting for one, slices", all since the thread started.
        const QList<QByteArray> fields = m_stats.read(128).split(' ');
        bool ok = false;
        const qint64 waited = fields.size() >= 3 ? fields[1].toLongLong(&ok) : 0;
        return ok ? std::optional(waited) : std::nullopt;
    }

private:
    QFile m_stats;
};

// The application with every top-level event its UI thread handles timed: an event handled while
// another is being handled is part of that one's block. The events of other threads (the sound
// output's, the workers') pass untimed: they block no frame. While `recording`, each block's
// milliseconds are kept, whole and less the time the thread waited for a core meanwhile, and the
// longest is named.
class TimedApplication final : public QApplication {
public:
    using QApplication::QApplication;

    struct Blocks {
        std::vector<double> wallMs;
        std::vector<double> unqueuedMs;
        // The event and receiver of the longest block, whole and less the wait for a core.
        QString longest;
        QString longestUnqueued;
    };

    static TimedApplication& instance() { return *static_cast<TimedApplication*>(qApp); }

    bool notify(QObject* receiver, QEvent* event) override {
        if (QThread::currentThread() != thread()) {
            return QApplication::notify(receiver, event);
        }
        if (m_depth > 0 || !m_recording) {
            ++m_depth;
            const bool handled = QApplication::notify(receiver, event);
            --m_depth;
            return handled;
        }
        const auto what = [receiver, event] {
            return QStringLiteral("%1 to %2")
                .arg(QLatin1String(QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type())),
                     QLatin1String(receiver->metaObject()->className()));
        };
        return timed(what, [&] { return QApplication::notify(receiver, event); });
    }
    // Work the bench runs on the UI thread itself rather than through an event, timed as one;
    // `what` names it, asked only when the block is the longest so far.
    template <typename What, typename Work>
    std::invoke_result_t<Work> timed(const What& what, Work&& work) {
        const std::optional<qint64> queuedNs = m_runQueue.ns();
        const qint64 startUs = Clock::system().monotonicUs();
        ++m_depth;
        auto done = qScopeGuard([&] {
            --m_depth;
            if (m_recording) {
                record(what, startUs, queuedNs);
            }
        });
        return work();
    }
    void setRecording(bool recording) { m_recording = recording; }
    Blocks takeBlocks() {
        m_longestMs = m_longestUnqueuedMs = 0;
        return std::exchange(m_blocks, {});
    }

private:
    template <typename What>
    void record(const What& what, qint64 startUs, std::optional<qint64> queuedNs) {
        const double wallMs = double(Clock::system().monotonicUs() - startUs) / 1'000.0;
        const std::optional<qint64> queuedEndNs = m_runQueue.ns();
        // Unread, the wait counts as none: the block stays whole rather than shrink on a guess.
        const double queuedMs =
            queuedNs && queuedEndNs ? double(*queuedEndNs - *queuedNs) / 1'000'000.0 : 0.0;
        const double unqueuedMs = std::clamp(wallMs - queuedMs, 0.0, wallMs);
        if (wallMs > m_longestMs) {
            m_longestMs = wallMs;
            m_blocks.longest = what();
        }
        if (unqueuedMs > m_longestUnqueuedMs) {
            m_longestUnqueuedMs = unqueuedMs;
            m_blocks.longestUnqueued = what();
        }
        m_blocks.wallMs.push_back(wallMs);
        m_blocks.unqueuedMs.push_back(unqueuedMs);
    }

    int m_depth = 0;  // the UI thread's own
    bool m_recording = false;
    RunQueueWait m_runQueue;  // made on the UI thread with the application
    Blocks m_blocks;
    double m_longestMs = 0;
    double m_longestUnqueuedMs = 0;
};

double percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<size_t>(fraction * static_cast<double>(values.size() - 1));
    return values[index];
}

// Milliseconds from handing a report's frame to the stream reader to each end; none when an
// end was not reached within kWaitMs.
struct Latency {
    std::optional<double> soundMs;
    std::optional<double> paintMs;
};

Latency deliver(RunningHome& home, BlockPipe& pipe, const PlannedReport& report) {
    // Untimed: the clock reaches the report's send instant and the last sound is over.
    home.clock.advance(report.sentAt - home.clock.nowMs());
    home.output->stop();
    QCoreApplication::processEvents();
    home.panel->expect(report.id, report.reportNum);
    std::optional<qint64> soundUs;
    const QMetaObject::Connection started =
        QObject::connect(home.output, &SoundOutput::started, [&soundUs](const QString&) {
            if (!soundUs) {
                soundUs = Clock::system().monotonicUs();
            }
        });
    const qint64 sentUs = Clock::system().monotonicUs();
    // The HTTP/2 client hands a block over from a socket event: the decoding it starts is
    // one UI-thread block.
    TimedApplication::instance().timed([] { return QStringLiteral("a feed block"); },
                                       [&pipe, &report] { pipe.push(report.block); });
    const qint64 deadlineUs = sentUs + kWaitMs * 1'000;
    while ((!soundUs || !home.panel->shownAtUs()) && Clock::system().monotonicUs() < deadlineUs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QObject::disconnect(started);
    Latency latency;
    if (soundUs) {
        latency.soundMs = double(*soundUs - sentUs) / 1'000.0;
    }
    if (const std::optional<qint64> shownUs = home.panel->shownAtUs()) {
        latency.paintMs = double(*shownUs - sentUs) / 1'000.0;
    }
    return latency;
}

// The tsunami telegrams as the stand-in sends them; none when a sample cannot be read.
std::optional<std::vector<nlohmann::json>> tsunamiMessages() {
    std::vector<nlohmann::json> messages;
    for (const char* name : kTsunamiTelegrams) {
        QFile file(QStringLiteral(VARNEK_TEST_DATA_ROOT "/support/data/jma_xml/%1.xml")
                       .arg(QLatin1String(name)));
        if (!file.open(QIODevice::ReadOnly)) {
            return std::nullopt;
        }
        messages.push_back(testing::DmdataEnvelope::data(QLatin1String(name),
                                                         QStringLiteral("VTSE41"), file.readAll()));
    }
    return messages;
}

// A gap between two earthquakes: the stand-in's realtime socket hands a tsunami telegram over
// and the clock runs on until the tsunami poll has sounded the warning it brings. False when
// the telegram is not read or its tone does not start within kWaitMs.
bool tsunamiGap(RunningHome& home, testing::DmdataStandin& standin, const nlohmann::json& message) {
    DmdataController& dmdata = home.dmdata();
    const auto& gateway = static_cast<const DmdataLiveGateway&>(dmdata.gateway());
    const qint64 before = dmdata.status().telegramCount;
    home.output->stop();
    bool started = false;
    const QMetaObject::Connection tone = QObject::connect(
        home.output, &SoundOutput::started, [&started](const QString&) { started = true; });
    standin.sendToAll(message);
    const qint64 deadlineUs = Clock::system().monotonicUs() + kWaitMs * 1'000;
    bool read = false;
    qint64 runMs = 0;
    while (!started && Clock::system().monotonicUs() < deadlineUs) {
        read = read || (dmdata.status().telegramCount > before && gateway.parsesIdle());
        // Once the telegram is read, the poll's turn comes on the clock; the tone itself is
        // built on a worker, in real time.
        if (read && runMs < kTsunamiPollWaitMs) {
            home.clock.advance(1'000);
            runMs += 1'000;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QObject::disconnect(tone);
    return started;
}

// state.range(0): 0 the sound output's "started", 1 the panel's paint; state.range(1): 1 the
// platform's sound output on the running sound server, 0 a recording output that starts at
// once; state.range(2): 1 an idle spell of kIdleSpellMs, in real time, before the last session.
// One run plays every sealed report: the first is the cold alert of a fresh program, the next
// kWarmUp warm the road up, the rest are measured.
void BM_AlertPath(benchmark::State& state) {
    const bool paintEnd = state.range(0) == 1;
    const bool platformOutput = state.range(1) == 1;
    const bool idleSpell = state.range(2) == 1;
    if (platformOutput && QMediaDevices::defaultAudioOutput().isNull()) {
        state.SkipWithError(
            "no audio output device: start a sound server (scripts/bench-null-sink)");
        return;
    }
    const ClientKeys keys;
    testing::VirtualClock clock;
    QByteArray verifyingKey;
    const std::optional<std::vector<SealedSession>> sessions =
        sealSessions(keys, clock.nowMs() + 60'000, verifyingKey);
    if (!sessions) {
        state.SkipWithError("the stand-in's sealer failed");
        return;
    }
    const std::optional<std::vector<nlohmann::json>> tsunamiTelegrams = tsunamiMessages();
    if (!tsunamiTelegrams) {
        state.SkipWithError("the tsunami telegram samples are missing");
        return;
    }
    testing::DmdataStandin standin;
    standin.addApiKey(kDmdataKey);
    standin.contracts = {{{"classification", "telegram.earthquake"}, {"isValid", true}}};
    BlockPipe pipe;
    CatalogWire wire(verifyingKey, clock);
    for (auto _ : state) {
        RunningHome home(platformOutput, clock, wire, pipe, keys, standin);
        if (!home.connectDmdata()) {
            state.SkipWithError("the DMDATA client never connected to the stand-in");
            return;
        }
        std::optional<double> cold;
        std::vector<double> warm;
        int delivered = 0;
        // Each gap's telegram brings a new warning, and its tone.
        qsizetype tsunamiTones = 0;
        for (const SealedSession& session : *sessions) {
            if (idleSpell && &session == &sessions->back()) {
                QTest::qWait(kIdleSpellMs);
            }
            home.clock.advance(session.openAt - home.clock.nowMs());
            if (delivered > 0) {
                pipe.endSession();
            }
            pipe.push(session.opening);
            QCoreApplication::processEvents();
            for (const PlannedReport& report : session.reports) {
                const Latency latency = deliver(home, pipe, report);
                const std::optional<double> end = paintEnd ? latency.paintMs : latency.soundMs;
                if (!end) {
                    state.SkipWithError(paintEnd ? "the panel never showed a report"
                                                 : "a report's sound never started");
                    return;
                }
                if (delivered == 0) {
                    cold = end;
                } else if (delivered > kWarmUp) {
                    warm.push_back(*end);
                }
                ++delivered;
                TimedApplication::instance().setRecording(delivered > kWarmUp);
            }
            if (tsunamiTones < std::ssize(*tsunamiTelegrams)) {
                if (!tsunamiGap(home, standin, (*tsunamiTelegrams)[tsunamiTones])) {
                    state.SkipWithError("a tsunami telegram's tone never started");
                    return;
                }
                ++tsunamiTones;
            }
        }
        TimedApplication::instance().setRecording(false);
        const TimedApplication::Blocks blocks = TimedApplication::instance().takeBlocks();
        state.counters["ui_block_p99_ms"] = percentile(blocks.wallMs, 0.99);
        state.counters["ui_block_max_ms"] = percentile(blocks.wallMs, 1.0);
        state.counters["ui_block_unqueued_p99_ms"] = percentile(blocks.unqueuedMs, 0.99);
        state.counters["ui_block_unqueued_max_ms"] = percentile(blocks.unqueuedMs, 1.0);
        state.counters["p50_ms"] = percentile(warm, 0.50);
        state.counters["p95_ms"] = percentile(warm, 0.95);
        state.counters["p99_ms"] = percentile(warm, 0.99);
        state.counters["max_ms"] = percentile(warm, 1.0);
        state.counters["cold_ms"] = *cold;
        state.counters["warm_alerts"] = double(warm.size());
        state.counters["tsunami_tones"] = double(tsunamiTones);
        state.SetLabel(QStringLiteral("longest UI block: %1; less the wait for a core: %2")
                           .arg(blocks.longest, blocks.longestUnqueued)
                           .toStdString());
    }
}
BENCHMARK(BM_AlertPath)
    ->ArgNames({"paint", "platform_output", "idle_spell"})
    ->Args({0, 0, 0})
    ->Args({1, 0, 0})
    ->Args({0, 1, 0})
    ->Args({1, 1, 0})
    ->Args({1, 0, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

// The application lives on main's stack: a function-local static one would be
// destroyed at exit after Qt's own globals, and its teardown then crashed.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    TimedApplication app(argc, argv);
    // One line per sound and raise would drown the figures.
    QLoggingCategory::setFilterRules(QStringLiteral("varnek.*.info=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
