// A scope stream's resource reader: pieces joined into signed tokens, their
// claims, and gzip-json expansion within its cap, read through a whole sealed
// session. The first byte picks the scope; the rest is one record per line. A
// record whose "part" is an object gets it signed here with the fixed server
// key as a resource token. Refusals are format errors; a resource delivered is
// a switched-off scope only as the stream's last item.

#include <array>

#include "feed_fuzz_world.h"

namespace {

using Json = nlohmann::ordered_json;

QByteArray plaintextOf(const varnek::fuzz::FeedFuzzWorld& world, const QByteArray& line) {
    Json record = Json::parse(line.constData(), line.constData() + line.size(), nullptr, false);
    if (record.is_discarded() || !record.is_object()) {
        return line;
    }
    const auto part = record.find("part");
    if (part == record.end() || !part->is_object()) {
        return line;
    }
    *part = varnek::testing::signedToken(world.signer, "varnek-resource+jwt", *part).toStdString();
    return QByteArray::fromStdString(record.dump());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace varnek;
    using fuzz::promise;
    static fuzz::FeedFuzzWorld world;
    if (size < 1) {
        return 0;
    }
    static constexpr std::array<const char*, 2> kScopes{"stations.live", "tsunami.nmefc"};
    const QString scope = QString::fromLatin1(kScopes[data[0] % kScopes.size()]);
    QList<QByteArray> plaintexts;
    for (const QByteArray& line : fuzz::partsOf(data + 1, size - 1, '\n')) {
        plaintexts.append(plaintextOf(world, line));
    }
    auto outcome = fuzz::drained(
        world.wire.decodeResources(testing::blocksOf({world.session(plaintexts)}),
                                   world.challenge(scope), world.client, world.keyAgreement()));
    fuzz::promiseFormatRefusal(outcome.error);
    for (size_t i = 0; i < outcome.items.size(); ++i) {
        const FeedResource& resource = outcome.items[i];
        promise(!resource.isSwitchedOff() || (i + 1 == outcome.items.size() && !outcome.error),
                "a switched-off scope ends the stream");
        promise(resource.isSwitchedOff() || resource.expiresAt > world.clock.nowMs(),
                "a resource is still valid");
    }
    return 0;
}
