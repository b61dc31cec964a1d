/*
 * Refuses transfers both ways: fetch() fails whatever its input, and accept() declines an offer
 * with a string id, logging a failed send.
 */
#include "services/peers/declined_peer_transfers.h"

#include <QDebug>

#include "io/format_error.h"

namespace varnek {

QCoro::Task<QByteArray> DeclinedPeerTransfers::fetch(nlohmann::json, qint64, nlohmann::ordered_json,
                                                     PeerSignal) {
    throw FormatError("Unavailable WebRTC offer");
    // Never reached, but it makes this a coroutine, so the error surfaces when the task is
    // awaited.
    co_return {};
}

QCoro::Task<void> DeclinedPeerTransfers::accept(nlohmann::json record, PeerSignal signal,
                                                PeerAuthoriser) {
    const auto id = record.find("id");
    if (id == record.end() || !id->is_string()) {
        co_return;
    }
    nlohmann::ordered_json decline = {{"type", "decline"}, {"id", id->get<std::string>()}};
    try {
        co_await signal(std::move(decline));
    } catch (const std::exception& error) {
        qInfo().noquote() << "Peer offer decline not sent:" << error.what();
    }
}

}  // namespace varnek
