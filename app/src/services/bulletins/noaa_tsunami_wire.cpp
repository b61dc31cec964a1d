/*
 * Maps the feed's JSON onto the NOAA message models from the outside in: noaaFetchFromFeed reads
 * the envelope and hands each message object to noaaTsunamiMessageFromFeed, which hands its nested
 * lists to the segment and site readers. The readers throw on a member that does not fit and
 * nothing here catches it, so one bad site fails the whole fetch. A member read without storing
 * the result is still checked, which makes such a call part of the accepted format.
 */
#include "services/bulletins/noaa_tsunami_wire.h"

#include <nlohmann/json.hpp>

#include "io/format_error.h"
#include "io/json/json_members.h"
#include "services/bulletins/feed_records.h"

namespace varnek::noaa_tsunami_wire {

namespace {

using nlohmann::json;
namespace jm = json_members;

// Removing a read whose result is dropped, such as "vtecAction", would let segments through that
// are refused now.
NoaaSegment noaaSegmentFromFeed(const json& object) {
    NoaaSegment segment;
    segment.level = feed_records::requireEnum<NoaaLevel>(object, "level");
    segment.id = jm::requireInteger(object, "id");
    segment.zones = jm::requireTextList(object, "zones");
    jm::requireText(object, "headline");
    jm::requireText(object, "description");
    segment.startName = jm::requireText(object, "startName");
    jm::optionalNumber(object, "startLat");
    jm::optionalNumber(object, "startLon");
    segment.endName = jm::requireText(object, "endName");
    jm::optionalNumber(object, "endLat");
    jm::optionalNumber(object, "endLon");
    jm::requireText(object, "vtecAction");
    return segment;
}

// Serves both forecast sites and observations, so rows of either list must carry the same required
// members; a value that does not apply can be left out only where the read is an optional one,
// such as "predictedMaxFeet".
NoaaSite noaaSiteFromFeed(const json& object) {
    NoaaSite site;
    site.name = jm::requireText(object, "name");
    site.region = jm::requireText(object, "region");
    site.lat = jm::optionalNumber(object, "lat");
    site.lon = jm::optionalNumber(object, "lon");
    site.eta = jm::optionalUtcTime(object, "eta");
    site.etaText = jm::requireText(object, "etaText");
    site.observedMaxFeet = jm::optionalNumber(object, "observedMaxFeet");
    site.observedAt = jm::optionalUtcTime(object, "observedAt");
    site.predictedMaxFeet = jm::optionalNumber(object, "predictedMaxFeet");
    site.isDart = jm::requireBoolean(object, "isDart");
    jm::requireBoolean(object, "inAlertZone");
    site.segmentId = jm::requireInteger(object, "segmentId");
    return site;
}

}  // namespace

NoaaTsunamiMessage noaaTsunamiMessageFromFeed(const json& object) {
    NoaaTsunamiMessage message;
    message.center = feed_records::requireEnum<NoaaCenter>(object, "center");
    message.product = jm::requireText(object, "product");
    message.eventId = jm::requireText(object, "eventId");
    message.bulletin = jm::requireInteger(object, "bulletin");
    message.issuedAt = jm::requireUtcTime(object, "issuedAt");
    message.level = feed_records::requireEnum<NoaaLevel>(object, "level");
    message.cancelled = jm::requireBoolean(object, "cancelled");
    jm::requireBoolean(object, "isFinal");
    // The status is checked against the known names although the message does not hold it: a new
    // name in the feed fails the message until NoaaStatus knows it.
    feed_records::requireEnum<NoaaStatus>(object, "status");
    jm::optionalUtcTime(object, "originTime");
    message.magnitude = jm::optionalNumber(object, "magnitude");
    message.magnitudeType = jm::requireText(object, "magnitudeType");
    message.lat = jm::optionalNumber(object, "lat");
    message.lon = jm::optionalNumber(object, "lon");
    jm::optionalNumber(object, "depthKm");
    message.location = jm::requireText(object, "location");
    jm::optionalUtcTime(object, "expires");
    message.segments =
        feed_records::objectsOf(object, "segments", "segments[]", noaaSegmentFromFeed);
    message.forecastSites =
        feed_records::objectsOf(object, "forecastSites", "forecastSites[]", noaaSiteFromFeed);
    message.observations =
        feed_records::objectsOf(object, "observations", "observations[]", noaaSiteFromFeed);
    message.countries = jm::requireTextList(object, "countries");
    message.headline = jm::requireText(object, "headline");
    message.text = jm::requireText(object, "text");
    message.bulletinUrl = jm::requireText(object, "bulletinUrl");
    jm::requireText(object, "capUrl");
    jm::requireText(object, "energyMapUrl");
    jm::requireText(object, "travelTimeMapUrl");
    message.noThreat = jm::requireBoolean(object, "noThreat");
    return message;
}

NoaaFetch noaaFetchFromFeed(const std::optional<json>& data, bool includeCancelled) {
    if (!data || !data->is_object()) {
        throw TypeError("data is not an object");
    }
    NoaaFetch fetch;
    // The list's time is required even when "messages" is empty, and it is read first, so a bad
    // "at" is reported before any bad message.
    fetch.at = jm::requireUtcTime(*data, "at").toMSecsSinceEpoch();
    // Every message is read, kept or not: one malformed message fails the list.
    for (const NoaaTsunamiMessage& message :
         feed_records::objectsOf(*data, "messages", "messages[]", noaaTsunamiMessageFromFeed)) {
        // Of three messages with one cancelled, the fetch holds two, or all three when
        // includeCancelled is set; the feed's order stays.
        if (includeCancelled || !message.cancelled) {
            fetch.messages.append(message);
        }
    }
    return fetch;
}

}  // namespace varnek::noaa_tsunami_wire
