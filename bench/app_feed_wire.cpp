/*
 * Measures the feed's session layer in parts: opening large encrypted frames, turning small frames
 * into JSON records, checking one Ed25519 signature and taking one handshake. Session holds both
 * ends with fixed keys. The stream benchmarks build their body before the timed loop, the
 * handshake first and any data frames after it, numbered from 1. Each iteration then plays the
 * same blocks through the wire with openAll() or readAll(), so it includes one handshake.
 */
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QList>

#include <qcoro/qcorotask.h>

#include "clock/clock.h"
#include "crypto/ed25519_verifier.h"
#include "crypto/x25519_key_pair.h"
#include "services/feed/catalog_encoding.h"
#include "support/feed/catalog_wire_test_access.h"
#include "support/feed/feed_sealer.h"

namespace {

using namespace varnek;
using testing::SessionSealer;

QByteArray filled(char byte) {
    return QByteArray(32, byte);
}

// One client and server with fixed keys; the handshake runs on the system clock.
struct Session {
    testing::Ed25519Signer signer{filled('\x11')};
    // Built from the signer above it, as challenge and sealer are from nonce and client, so the
    // order of these members matters.
    CatalogWire wire{signer.publicKey(), Clock::system()};
    X25519KeyPair client = X25519KeyPair::fromPrivateKey(SecretBytes(filled('\x22')));
    QString nonce = catalogBase64(filled('\x33'));
    CatalogChallenge challenge{nonce, catalogBase64(filled('\x44'))};
    SessionSealer sealer{filled('\x55'), client.publicKey, nonce};

    // The expiry is 300 seconds after this call. The benchmarks call it once and replay the
    // result, so a run has to fit into that time.
    QByteArray handshake() const {
        return SessionSealer::handshakeFrame(
            signer, sealer.handshakeClaims(challenge.feedKey, Clock::system().nowMs() + 300'000));
    }
};

// The list is taken by value because a coroutine keeps its parameters in its own frame; a
// reference could dangle while the generator is suspended.
ByteBlocks blocksOf(QList<QByteArray> blocks) {
    for (QByteArray& block : blocks) {
        co_yield block;
    }
}

// Cuts a body into blocks of 16 KiB, as the HTTP/2 client hands them over.
QList<QByteArray> cut(const QByteArray& body) {
    QList<QByteArray> blocks;
    // Blocks are cut without regard to frames: a 2 MiB frame spans more than 128 of them, while
    // one block holds about four 4 KiB frames. The last block is whatever remains.
    for (qsizetype at = 0; at < body.size(); at += 16 * 1024) {
        blocks.append(body.mid(at, 16 * 1024));
    }
    return blocks;
}

// Every stream here completes without waiting, so the task is done on return.
QCoro::Task<qint64> openAll(Session& session, QList<QByteArray> blocks) {
    auto texts = CatalogWireTestAccess::plaintexts(session.wire, blocksOf(std::move(blocks)),
                                                   session.challenge, session.client,
                                                   catalogBase64(session.client.publicKey));
    qint64 bytes = 0;
    // Walking the stream to its end is what drives the decryption; the byte count gives the walk a
    // result.
    for (auto text = co_await texts.begin(); text != texts.end(); co_await ++text) {
        bytes += (*text).size();
    }
    co_return bytes;
}

// Data frames of 2 MiB through the whole session path: splitting, sequence
// checks and AES-256-GCM.
void BM_DecryptTwoMiBFrames(benchmark::State& state) {
    Session session;
    constexpr int kFrames = 8;
    const QByteArray plaintext(2 * 1024 * 1024, 'd');
    QByteArray body = testing::lengthPrefixed(session.handshake());
    for (int i = 1; i <= kFrames; ++i) {
        body += testing::lengthPrefixed(session.sealer.dataFrame(quint32(i), plaintext));
    }
    const QList<QByteArray> blocks = cut(body);
    for (auto _ : state) {
        QCoro::Task<qint64> task = openAll(session, blocks);
        benchmark::DoNotOptimize(task.isReady());
    }
    // Counts plaintext only, 8 frames of 2 MiB or 16 MiB an iteration, without what framing adds.
    state.SetBytesProcessed(state.iterations() * kFrames * plaintext.size());
}
BENCHMARK(BM_DecryptTwoMiBFrames)->Unit(benchmark::kMillisecond);

QCoro::Task<qint64> readAll(Session& session, QList<QByteArray> blocks) {
    auto records =
        CatalogWireTestAccess::records(session.wire, blocksOf(std::move(blocks)), session.challenge,
                                       session.client, catalogBase64(session.client.publicKey));
    qint64 count = 0;
    for (auto record = co_await records.begin(); record != records.end(); co_await ++record) {
        count += (*record).is_object() ? 1 : 0;
    }
    co_return count;
}

// 4 KiB data frames to their JSON records: splitting, authentication,
// decryption, UTF-8 check and JSON parse; one handshake per 512 frames.
void BM_FrameToRecord4KiB(benchmark::State& state) {
    Session session;
    constexpr int kFrames = 512;
    std::string record = R"({"type":"alerts","source":"wolfxEew","data":")";
    // The head is 45 characters and the closing quote and brace are 2, so 4,028 letters are added
    // and the record comes to 4,075 bytes. That leaves 21 of the 4,096 for the bytes a frame adds.
    record += std::string(4096 - 16 - 5 - record.size() - 2, 'e');
    record += "\"}";
    QByteArray body = testing::lengthPrefixed(session.handshake());
    for (int i = 1; i <= kFrames; ++i) {
        body += testing::lengthPrefixed(
            session.sealer.dataFrame(quint32(i), QByteArray::fromStdString(record)));
    }
    const QList<QByteArray> blocks = cut(body);
    for (auto _ : state) {
        QCoro::Task<qint64> task = readAll(session, blocks);
        benchmark::DoNotOptimize(task.isReady());
    }
    // The library multiplies 512 by the iterations, divides by the time and inverts the result,
    // giving seconds per record: an iteration of 5.12 ms shows as 10 µs. The handshake's share is
    // included.
    state.counters["per_record"] =
        benchmark::Counter(double(kFrames), benchmark::Counter::kIsIterationInvariantRate |
                                                benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameToRecord4KiB)->Unit(benchmark::kMillisecond);

void BM_Ed25519Verify(benchmark::State& state) {
    const testing::Ed25519Signer signer(filled('\x11'));
    const Ed25519Verifier verifier(signer.publicKey());
    const QByteArray message(300, 'm');
    // Signed once outside the loop, so only the check is timed.
    const QByteArray signature = signer.sign(message);
    for (auto _ : state) {
        benchmark::DoNotOptimize(verifier.verify(message, signature));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Ed25519Verify)->Unit(benchmark::kMicrosecond);

// The handshake of one session: token check, X25519 and HKDF.
void BM_Handshake(benchmark::State& state) {
    Session session;
    // No data frame follows, so the stream ends after the handshake. The client's key pair is made
    // once in Session and is not part of the figure.
    const QList<QByteArray> blocks{testing::lengthPrefixed(session.handshake())};
    for (auto _ : state) {
        QCoro::Task<qint64> task = openAll(session, blocks);
        benchmark::DoNotOptimize(task.isReady());
    }
}
BENCHMARK(BM_Handshake)->Unit(benchmark::kMicrosecond);

}  // namespace
