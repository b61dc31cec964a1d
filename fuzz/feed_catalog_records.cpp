// The catalogue stream's record readers: signed lists, source states and the
// source directory, read through a whole sealed session. The input is one
// record per line; a record whose "data" is an object gets it signed here with
// the fixed server key as the token its type calls for. Refusals are format
// errors, and what is delivered names a source and carries only checked events.

#include "feed_fuzz_world.h"

namespace {

using Json = nlohmann::ordered_json;

const char* tokenType(const Json& record) {
    const auto type = record.find("type");
    if (type != record.end() && *type == "sources") {
        return "varnek-sources+jwt";
    }
    if (type != record.end() && *type == "alerts") {
        return "varnek-alerts+jwt";
    }
    return "varnek-feed+jwt";
}

QByteArray plaintextOf(const varnek::fuzz::FeedFuzzWorld& world, const QByteArray& line) {
    Json record = Json::parse(line.constData(), line.constData() + line.size(), nullptr, false);
    if (record.is_discarded() || !record.is_object()) {
        return line;
    }
    const auto data = record.find("data");
    if (data == record.end() || !data->is_object()) {
        return line;
    }
    *data = varnek::testing::signedToken(world.signer, tokenType(record), *data).toStdString();
    return QByteArray::fromStdString(record.dump());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace varnek;
    using fuzz::promise;
    static fuzz::FeedFuzzWorld world;
    // A fresh directory and replay memory per input.
    CatalogWire wire(world.signer.publicKey(), world.clock);
    QList<QByteArray> plaintexts;
    for (const QByteArray& line : fuzz::partsOf(data, size, '\n')) {
        plaintexts.append(plaintextOf(world, line));
    }
    auto outcome =
        fuzz::drained(wire.decode(testing::blocksOf({world.session(plaintexts)}), world.challenge(),
                                  world.client, world.keyAgreement()));
    fuzz::promiseFormatRefusal(outcome.error);
    for (const CatalogUpdate& update : outcome.items) {
        promise(!update.source.isEmpty(), "an update names its source");
        promise(update.events.has_value() != update.status.has_value(),
                "an update is a list or a status");
        if (!update.events) {
            continue;
        }
        promise(update.label && update.isAlert && update.expiresAt > world.clock.nowMs(),
                "a list is labelled and still valid");
        for (const EarthquakeEvent& event : *update.events) {
            promise(event.source == *update.label && event.isEew == *update.isAlert,
                    "an event carries its list's label and kind");
        }
    }
    return 0;
}
