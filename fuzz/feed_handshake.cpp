// The feed session's handshake and data frame readers. Odd first byte: the
// rest is the handshake's claims, signed here with the fixed server key and
// followed by one sealed data frame. Even first byte: the rest is a whole
// body as it arrives. Refusals are format errors, or the cipher's
// authentication failure when a frame was not sealed for this session.

#include "feed_fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace varnek;
    using fuzz::promise;
    static fuzz::FeedFuzzWorld world;
    if (size < 1) {
        return 0;
    }
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const bool signedHere = data[0] % 2 == 1;
    static const QByteArray kPlaintext = R"({"type":"heartbeat"})";
    QByteArray body = rest;
    if (signedHere) {
        const QByteArray token = testing::compactToken(
            world.signer, R"({"alg":"EdDSA","typ":"varnek-feed-handshake+jwt"})", rest);
        body = testing::lengthPrefixed(QByteArray(1, '\0') + token) +
               testing::lengthPrefixed(world.sealer.dataFrame(1, kPlaintext));
    }
    auto outcome = fuzz::drained(
        CatalogWireTestAccess::plaintexts(world.wire, testing::blocksOf({body}), world.challenge(),
                                          world.client, world.keyAgreement()));
    if (outcome.error) {
        try {
            std::rethrow_exception(outcome.error);
        } catch (const CipherAuthenticationError&) {
        } catch (...) {
            fuzz::promiseFormatRefusal(std::current_exception());
        }
    }
    if (signedHere && !outcome.items.empty()) {
        promise(outcome.items.size() == 1 && outcome.items.front() == kPlaintext,
                "the data frame opens to what was sealed");
    }
    return 0;
}
