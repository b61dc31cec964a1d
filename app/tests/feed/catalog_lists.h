/*
 * Builds signed catalogue lists, source directories and events as JSON claims, sends them through
 * the client's decoder and turns the resulting updates into short text. A test makes claims, may
 * alter them, has them signed into records and hands the records to decode, which puts them all
 * into one session of the test world. What the wire remembers lives in that world, so repeated
 * calls on one world act like successive connections of the same stream.
 */
#pragma once

#include <QStringList>

#include <string>

#include "feed_world.h"

// Catalogue records as the server signs them, for the tests of the
// catalogue stream.
namespace varnek::testing {

using Claims = nlohmann::ordered_json;

struct CatalogServer {
    // Held by reference, so the world must outlive this object, and even a const CatalogServer
    // changes what the wire remembers when it decodes.
    FeedWorld& world;

    qint64 now() const { return world.clock.nowMs(); }

    static Claims event(const char* id) {
        return {{"id", id},
                {"originAt", 1'700'000'000'000},
                {"reportedAt", 1'700'000'005'678},
                {"epicenter",
                 {{"name", "東京湾"}, {"latitude", 35.5}, {"longitude", 139.8}, {"depthKm", 40}}},
                {"magnitude", 5.1},
                {"maxIntensity", "4"},
                {"reportNum", 3},
                {"cancel", false},
                {"finalMessage", nullptr},
                {"kind", "予報"}};
    }

    // The claims of a list that passes every check: sourceAt one second ago.
    Claims list(const char* source, bool alerts, qint64 sequence = 1,
                const char* epoch = "e1") const {
        // The lifetime counts from sourceAt, not from now: a snapshot built at 1,000,000 has
        // sourceAt 999,000 and expiresAt 1,179,000.
        const qint64 sourceAt = now() - 1'000;
        return {{"schema", alerts ? "varnek.alerts.v1" : "varnek.catalog.v1"},
                {"source", source},
                {"sourceAt", sourceAt},
                {"expiresAt", sourceAt + (alerts ? 120'000 : 180'000)},
                {"sequence", sequence},
                {"epoch", epoch},
                {"events", Claims::array({event("ev1")})}};
    }

    // The alerts flag picks the record type and token type here and the schema in list, so both
    // calls need the same flag unless a mismatch is being tested.
    QByteArray listRecord(const Claims& claims, bool alerts) const {
        const Claims record = {
            {"type", alerts ? "alerts" : "snapshot"},
            {"data",
             signedToken(world.signer, alerts ? "varnek-alerts+jwt" : "varnek-feed+jwt", claims)
                 .toStdString()}};
        return QByteArray::fromStdString(record.dump());
    }

    static Claims entry(const char* id, const char* label, const char* kind) {
        return {{"id", id}, {"label", label}, {"kind", kind}};
    }

    Claims directory(Claims entries) const {
        const qint64 issuedAt = now() - 1'000;
        return {{"schema", "varnek.sources.v1"},
                {"sources", std::move(entries)},
                {"issuedAt", issuedAt},
                {"expiresAt", issuedAt + 120'000}};
    }

    QByteArray directoryRecord(const Claims& claims) const {
        const Claims record = {
            {"type", "sources"},
            {"data", signedToken(world.signer, "varnek-sources+jwt", claims).toStdString()}};
        return QByteArray::fromStdString(record.dump());
    }

    // One session (a connection) of the catalogue stream carrying these records.
    Drained<CatalogUpdate> decode(const QList<QByteArray>& records) const {
        return drain(world.wire.decode(blocksOf({world.session(records)}), world.challenge,
                                       world.client, world.keyAgreement()));
    }
};

// "source status label alert|catalog events=N", one per update.
inline std::string describe(const CatalogUpdate& update) {
    // Absent parts get placeholders: "list" without a status, "-" without a label, "?" when the
    // update does not say whether its source gives alerts.
    std::string text = update.source.toStdString();
    text += ' ' + (update.status ? update.status->toStdString() : std::string("list"));
    text += ' ' + (update.label ? update.label->toStdString() : std::string("-"));
    text += update.isAlert ? (*update.isAlert ? " alert" : " catalog") : " ?";
    if (update.events) {
        text += " events=" + std::to_string(update.events->size());
    }
    return text;
}

// The ending comes last, so updates delivered before a failure stay visible in front of it.
inline std::string describe(const Drained<CatalogUpdate>& drained) {
    std::string text;
    for (const CatalogUpdate& update : drained.items) {
        text += describe(update) + " | ";
    }
    return text + failureOf(drained.error);
}

}  // namespace varnek::testing
