#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace varnek::rtc_description {

// Candidates kept from the connection's events and its final local description.
inline constexpr qsizetype kMaxCollectedCandidates = 32;

// The description a peer sends through signalling: the created SDP without its own
// candidate lines, then as many collected candidates (at most 24) as fit the
// 8,800-character budget, closed by "a=end-of-candidates". Lines are joined with
// CR LF. `collected` holds "a=candidate:..." lines in the order they came;
// `finalLocal` is the connection's current local description, whose short candidate
// lines are added after them. Throws FormatError when the created SDP is too long
// or there is no candidate at all.
QString bounded(const QString& createdSdp, QStringList collected,
                const std::optional<QString>& finalLocal);

}  // namespace varnek::rtc_description
