/*
 * Measures what one very large compressed resource costs a Qt program: the time to decode it, the
 * longest gap in the event loop and the growth of peak memory. Answer prepares the server's side
 * once: JSON is gzipped, put into a signed token and cut into records. In the timed loop body()
 * seals those records one by one while readResource() pulls them through a new CatalogWire, so
 * sealing is part of the figure. A zero-interval timer on the same loop records the gaps.
 */
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTimer>

#include <sys/resource.h>

#include <zlib.h>

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include "clock/clock.h"
#include "crypto/x25519_key_pair.h"
#include "services/feed/catalog_encoding.h"
#include "services/feed/catalog_wire.h"
#include "support/feed/feed_sealer.h"

namespace {

using namespace varnek;
using testing::SessionSealer;

constexpr qsizetype kPiece = 262'144;
constexpr qint64 kExpanded = 24 * 1024 * 1024;

QByteArray filled(char byte) {
    return QByteArray(32, byte);
}

QByteArray gzipped(const QByteArray& bytes) {
    z_stream stream{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer, matching the
    // gzip-json encoding named in the claims. deflateBound() leaves room for the worst case, so a
    // single deflate() with Z_FINISH is enough.
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&stream, uLong(bytes.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// 24 MiB of JSON that compresses poorly: a list of texts of random letters.
// Texts rather than millions of small values, so the figure is the feed's
// own cost, not that of building and freeing a huge document.
QByteArray productJson() {
    constexpr qsizetype kTextSize = 24 * 1024;
    // 32 letters: about 5 bits a byte, so the token stays under the cap.
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
    QRandomGenerator random(86);
    QByteArray json("[");
    json.reserve(kExpanded);
    // Each round adds 24,579 bytes: the text, two quotes and a comma. A last round can start at
    // most 24,585 bytes below kExpanded and so ends 6 below it, which leaves 3 letters for the
    // closing text. The margin of 8 keeps that count positive, and the result is exactly kExpanded
    // long.
    while (json.size() < kExpanded - kTextSize - 8) {
        QByteArray text(kTextSize, Qt::Uninitialized);
        for (char& letter : text) {
            letter = kLetters[random.bounded(32)];
        }
        json += '"' + text + "\",";
    }
    json += '"' + QByteArray(kExpanded - json.size() - 3, 'x') + "\"]";
    return json;
}

qint64 peakRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux this is in KiB, and it is a high-water mark that never falls during the run.
    return usage.ru_maxrss;
}

// The server's whole answer: handshake and one resource in 128 pieces.
struct Answer {
    testing::Ed25519Signer signer{filled('\x11')};
    X25519KeyPair client = X25519KeyPair::fromPrivateKey(SecretBytes(filled('\x22')));
    QString nonce = catalogBase64(filled('\x33'));
    CatalogChallenge challenge{nonce, catalogBase64(filled('\x44'))};
    // Members are initialised in the order declared, so client and nonce must stay above the
    // sealer that reads them.
    SessionSealer sealer{filled('\x55'), client.publicKey, nonce};
    QList<QByteArray> records;
    QByteArray handshake;
    qsizetype tokenChars = 0;

    Answer() {
        challenge.scope = QStringLiteral("typhoon.track");
        const QByteArray json = productJson();
        const std::string data = catalogBase64(gzipped(json)).toStdString();
        nlohmann::ordered_json claims = {
            {"schema", "varnek.resource.v1"},
            {"scope", "typhoon.track"},
            {"expiresAt", Clock::system().nowMs() + 120'000},
            {"data", data},
            {"encoding", "gzip-json"},
            {"bytes", json.size()},
            {"pad", ""},
        };
        // Filled up to a token in 128 pieces, near the 32 MiB cap.
        const qsizetype bare = testing::signedToken(signer, "varnek-resource+jwt", claims).size();
        // Base64 makes 4 characters of 3 bytes, hence the 3/4. The target is 127.5 pieces,
        // 33,423,360 characters: it rounds up to 128 pieces, and the spare half piece absorbs
        // rounding. The bare token must be shorter than the target, because the difference is cast
        // to an unsigned size.
        claims["pad"] = std::string(size_t((127 * kPiece + kPiece / 2 - bare) * 3 / 4), 'p');
        const QByteArray token = testing::signedToken(signer, "varnek-resource+jwt", claims);
        tokenChars = token.size();
        const qsizetype count = (token.size() + kPiece - 1) / kPiece;
        for (qsizetype i = 0; i < count; ++i) {
            const nlohmann::json record = {{"type", "resource"},
                                           {"index", i},
                                           {"count", count},
                                           {"part", token.mid(i * kPiece, kPiece).toStdString()}};
            records.append(QByteArray::fromStdString(record.dump()));
        }
        handshake = SessionSealer::handshakeFrame(
            signer, sealer.handshakeClaims(challenge.feedKey, Clock::system().nowMs() + 300'000));
    }

    // The body as the network hands it over: one frame per block, the event
    // loop running between blocks.
    ByteBlocks body() const {
        QByteArray first = testing::lengthPrefixed(handshake);
        co_yield first;
        for (qsizetype i = 0; i < records.size(); ++i) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            // Data frames are numbered from 1, so records[0] goes out as frame 1.
            QByteArray frame =
                testing::lengthPrefixed(sealer.dataFrame(quint32(i + 1), records[i]));
            co_yield frame;
        }
    }
};

QCoro::Task<qint64> readResource(CatalogWire& wire, const Answer& answer) {
    auto resources = wire.decodeResources(answer.body(), answer.challenge, answer.client,
                                          catalogBase64(answer.client.publicKey));
    qint64 elements = 0;
    for (auto resource = co_await resources.begin(); resource != resources.end();
         co_await ++resource) {
        elements += qint64((*resource).data->size());
    }
    co_return elements;
}

void BM_LargeCompressedResource(benchmark::State& state) {
    int argc = 1;
    char name[] = "bench";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    const Answer answer;
    // Taken after the answer is built, so the growth shows only what decoding adds above the peak
    // that building reached.
    const qint64 rssBefore = peakRssKiB();
    qint64 longestStallUs = 0;
    for (auto _ : state) {
        CatalogWire wire(answer.signer.publicKey(), Clock::system());
        QElapsedTimer sinceTick;
        qint64 longest = 0;
        QTimer ticks;
        ticks.setInterval(0);
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            longest = std::max(longest, sinceTick.nsecsElapsed() / 1000);
            sinceTick.restart();
        });
        // The clock starts before readResource(), which runs at once up to its first real wait;
        // that stretch then counts towards the first gap.
        sinceTick.start();
        ticks.start();
        auto task = readResource(wire, answer);
        QEventLoop loop;
        while (!task.isReady()) {
            // Waiting for events cannot hang here: the zero-interval timer keeps waking the loop,
            // so isReady() is asked again.
            loop.processEvents(QEventLoop::WaitForMoreEvents);
        }
        ticks.stop();
        longestStallUs = std::max(longestStallUs, longest);
        benchmark::DoNotOptimize(task);
    }
    state.counters["token_MiB"] = double(answer.tokenChars) / (1 << 20);
    state.counters["pieces"] = double(answer.records.size());
    state.counters["longest_ui_stall_ms"] = double(longestStallUs) / 1000.0;
    state.counters["peak_rss_growth_MiB"] = double(peakRssKiB() - rssBefore) / 1024.0;
    state.counters["peak_rss_MiB"] = double(peakRssKiB()) / 1024.0;
}
// The fixed count keeps the library from calling the function again with growing counts, each time
// building the whole answer anew.
BENCHMARK(BM_LargeCompressedResource)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
