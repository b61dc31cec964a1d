/*
 * Builds the size-limited SDP text that a peer sends, merging candidates gathered from events with
 * those in the final local description. Candidate lines are stripped from the created SDP first
 * and then added back from the merged list, so each is counted against one budget.
 */
#include "services/peers/rtc/rtc_description.h"

#include <QRegularExpression>

#include "io/format_error.h"

namespace varnek::rtc_description {

namespace {

constexpr qsizetype kMaxCreatedSdp = 7'000;
constexpr qsizetype kDescriptionBudget = 8'800;
constexpr qsizetype kMaxAppendedCandidates = 24;
constexpr qsizetype kMaxFinalCandidateLine = 240;
constexpr qsizetype kLineBreakCost = 2;

QStringList sdpLines(const QString& sdp) {
    static const QRegularExpression lineBreak(QStringLiteral("\r?\n"));
    return sdp.split(lineBreak);
}

}  // namespace

QString bounded(const QString& createdSdp, QStringList collected,
                const std::optional<QString>& finalLocal) {
    if (createdSdp.size() > kMaxCreatedSdp) {
        throw FormatError("WebRTC description unavailable");
    }
    if (finalLocal) {
        for (const QString& line : sdpLines(*finalLocal)) {
            if (collected.size() >= kMaxCollectedCandidates) {
                break;
            }
            // The length limit applies to these lines only, not to those already in `collected`.
            // Duplicates are recognised by their exact text.
            if (line.startsWith(QLatin1String("a=candidate:")) &&
                line.size() <= kMaxFinalCandidateLine && !collected.contains(line)) {
                collected.append(line);
            }
        }
    }
    if (collected.isEmpty()) {
        throw FormatError("WebRTC ICE candidates unavailable");
    }

    QStringList lines;
    qsizetype budget = kDescriptionBudget;
    for (const QString& line : sdpLines(createdSdp.trimmed())) {
        if (line == QLatin1String("a=end-of-candidates") ||
            line.startsWith(QLatin1String("a=candidate:"))) {
            continue;
        }
        lines.append(line);
        budget -= line.size() + kLineBreakCost;
    }
    for (qsizetype i = 0; i < collected.size() && i < kMaxAppendedCandidates; ++i) {
        // The first candidate that does not fit ends the list, even if a later one is shorter. A
        // 7,000-character SDP with CR LF breaks and no candidates costs 7,002, leaving 1,798:
        // seven 240-character candidates at 242 each fit, an eighth does not.
        const qsizetype cost = collected[i].size() + kLineBreakCost;
        if (cost > budget) {
            break;
        }
        budget -= cost;
        lines.append(collected[i]);
    }
    return lines.join(QLatin1String("\r\n")) + QLatin1String("\r\na=end-of-candidates\r\n");
}

}  // namespace varnek::rtc_description
