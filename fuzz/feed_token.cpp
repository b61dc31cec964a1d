// The feed's signed-token reader. Odd first byte: the rest is a header and a
// payload text split at the first newline, signed here with the fixed server
// key so the fuzzer reaches the header and claims readers past the signature.
// Even first byte: the rest is a token as it arrives. The second byte picks
// the type the reader expects.

#include <array>

#include "feed_fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace varnek;
    using fuzz::promise;
    static fuzz::FeedFuzzWorld world;
    if (size < 2) {
        return 0;
    }
    static constexpr std::array<const char*, 5> kTypes{"varnek-feed+jwt", "varnek-alerts+jwt",
                                                       "varnek-sources+jwt", "varnek-resource+jwt",
                                                       "varnek-feed-handshake+jwt"};
    const char* type = kTypes[data[1] % kTypes.size()];
    const QByteArray rest(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
    const bool signedHere = data[0] % 2 == 1;
    QByteArray payload;
    QByteArray token = rest;
    if (signedHere) {
        const qsizetype split = rest.indexOf('\n');
        const QByteArray header = split < 0 ? rest : rest.first(split);
        payload = split < 0 ? QByteArray() : rest.sliced(split + 1);
        token = testing::compactToken(world.signer, header, payload);
    }
    nlohmann::json claims;
    try {
        claims = CatalogWireTestAccess::verified(world.wire, token, type);
    } catch (...) {
        fuzz::promiseFormatRefusal(std::current_exception());
        return 0;
    }
    promise(claims.is_object(), "the claims are an object");
    if (signedHere) {
        promise(claims == nlohmann::json::parse(payload.constData(),
                                                payload.constData() + payload.size()),
                "the claims are the signed payload");
    }
    return 0;
}
