/*
 * Checks how rtc_description::bounded rebuilds an SDP: the SDP's own lines come first, then ICE
 * candidates, then one end marker. Candidates come from the collected list and from the optional
 * final local description; the ones written inside the SDP itself do not count. The numbers below
 * rest on a budget of 8,800 characters, in which a line costs its length plus 2 for CR LF and the
 * end marker costs nothing. The inputs are made with candidate(), and candidatesOf() reads the
 * candidates back out of a result.
 */
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "io/format_error.h"
#include "services/peers/rtc/rtc_description.h"

namespace varnek {
namespace {

// Its own candidate and end marker stand before a=sctp-port, so a rebuild that only appended lines
// would show a foreign candidate or a second marker.
const QString kCreatedSdp = QStringLiteral(
    "v=0\r\no=- 1 0 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\nm=application 9 UDP/DTLS/SCTP "
    "webrtc-datachannel\r\n"
    "a=candidate:9 1 UDP 1 192.0.2.9 9 typ host\r\na=end-of-candidates\r\na=sctp-port:5000\r\n");

// The length is a minimum, not an exact size: a one-digit n gives 55 characters, which
// candidate(1, 241) pads to 241, while candidate(3, 10) stays at 55.
QString candidate(int n, int length = 0) {
    QString line = QStringLiteral("a=candidate:%1 1 UDP 2015363327 192.0.2.2 %2 typ host")
                       .arg(n)
                       .arg(40000 + n);
    if (length > line.size()) {
        line += QString(length - line.size(), QLatin1Char('x'));
    }
    return line;
}

// Splits at CR LF only, so it suits results; in an input with bare LFs it would miss candidates.
QStringList candidatesOf(const QString& sdp) {
    QStringList found;
    for (const QString& line : sdp.split(QStringLiteral("\r\n"))) {
        if (line.startsWith(QLatin1String("a=candidate:"))) {
            found.append(line);
        }
    }
    return found;
}

TEST(RtcDescription, KeepsTheSdpOwnLinesAndEndsWithEndOfCandidates) {
    // The bare LFs must come out as CR LF, and the blank line at the end must leave nothing
    // behind.
    const QString result = rtc_description::bounded(
        QStringLiteral("v=0\nm=application 9 x\na=mid:0\n\n"), {candidate(1)}, std::nullopt);
    EXPECT_EQ(result, "v=0\r\nm=application 9 x\r\na=mid:0\r\n" + candidate(1) +
                          "\r\na=end-of-candidates\r\n");

    // Its own candidate and end marker are dropped; the collected candidates come last.
    const QString rebuilt =
        rtc_description::bounded(kCreatedSdp, {candidate(1), candidate(2)}, std::nullopt);
    EXPECT_EQ(candidatesOf(rebuilt), (QStringList{candidate(1), candidate(2)}));
    EXPECT_EQ(rebuilt.count(QStringLiteral("a=end-of-candidates")), 1);
    EXPECT_TRUE(rebuilt.endsWith(candidate(2) + "\r\na=end-of-candidates\r\n"));
    EXPECT_TRUE(rebuilt.contains(QStringLiteral("a=sctp-port:5000\r\n")));
}

TEST(RtcDescription, AddsShortNewCandidatesOfTheFinalLocalDescription) {
    // Mixes both line ends and repeats candidate 1, which is in the collected list too. From this
    // source 240 characters are still taken and 241 are not; collected candidates may be longer,
    // as the budget test shows.
    const QString finalLocal = "v=0\n" + candidate(1) + "\n" + candidate(2, 241) + "\r\n" +
                               candidate(3, 240) + "\r\na=end-of-candidates\r\n" + candidate(1);
    const QString result = rtc_description::bounded(kCreatedSdp, {candidate(1)}, finalLocal);
    EXPECT_EQ(candidatesOf(result), (QStringList{candidate(1), candidate(3, 240)}));

    // Only the final description has candidates: still enough.
    EXPECT_EQ(candidatesOf(rtc_description::bounded(kCreatedSdp, {}, finalLocal)).size(), 2);
}

TEST(RtcDescription, SpendsTheBudgetOnAtMostTwentyFourCandidates) {
    QStringList many;
    // All 30 differ, and 24 of them cost at most 24 * 58 = 1,392, so it is the count that cuts the
    // list and not the budget.
    for (int n = 0; n < 30; ++n) {
        many.append(candidate(n));
    }
    EXPECT_EQ(candidatesOf(rtc_description::bounded(kCreatedSdp, many, std::nullopt)),
              many.mid(0, 24));
}

TEST(RtcDescription, StopsAtTheFirstCandidateThatDoesNotFit) {
    // Own lines cost 6,556: "v=0" (5) and one attribute of 6,549 + 2; 2,244 are left.
    const QString own = QStringLiteral("v=0\r\na=") + QString(6'547, QLatin1Char('z'));
    ASSERT_EQ(own.size(), 6'554);
    const QStringList collected{candidate(1, 1'000), candidate(2, 1'242), candidate(3, 10)};
    // 1,002 fit (1,242 left); the next costs 1,244 and ends the list, though a short one follows.
    EXPECT_EQ(candidatesOf(rtc_description::bounded(own, collected, std::nullopt)),
              QStringList{candidate(1, 1'000)});
    // Two characters less in the own lines and the second fits exactly.
    const QString shorter = own.left(own.size() - 2);
    EXPECT_EQ(candidatesOf(rtc_description::bounded(shorter, collected, std::nullopt)),
              (QStringList{candidate(1, 1'000), candidate(2, 1'242)}));

    // LF-separated own lines cost more than their characters: 1,749 lines of "a=x"
    // after "v=0" cost 8,750 and leave 50, one short of a 49-character candidate.
    QString full = QStringLiteral("v=0");
    for (int i = 0; i < 1'749; ++i) {
        full += QStringLiteral("\na=x");
    }
    // 3 + 1,749 * 4 = 6,999 characters, so the SDP passes the length limit although its lines cost
    // 8,750.
    ASSERT_LE(full.size(), 7'000);
    // 12 + 36 = 48 characters and 2 for the line end take exactly the 50 left; one more q makes
    // 51.
    const QString fits = QStringLiteral("a=candidate:") + QString(36, QLatin1Char('q'));
    const QString tooLong = QStringLiteral("a=candidate:") + QString(37, QLatin1Char('q'));
    const QString result = rtc_description::bounded(full, {tooLong, fits}, std::nullopt);
    EXPECT_TRUE(candidatesOf(result).isEmpty());
    EXPECT_TRUE(result.endsWith(QStringLiteral("a=x\r\na=end-of-candidates\r\n")));
    EXPECT_EQ(candidatesOf(rtc_description::bounded(full, {fits}, std::nullopt)),
              QStringList{fits});
}

TEST(RtcDescription, RefusesTooLongSdpsAndNoCandidates) {
    // The text before the filling has 7 characters, so this SDP is exactly as long as is allowed
    // and one more letter is refused.
    const QString limit = QStringLiteral("v=0\r\na=") + QString(7'000 - 7, QLatin1Char('l'));
    ASSERT_EQ(limit.size(), 7'000);
    EXPECT_NO_THROW(rtc_description::bounded(limit, {candidate(1)}, std::nullopt));
    const auto failure = [](const QString& sdp, const QStringList& collected,
                            const std::optional<QString>& local) {
        try {
            rtc_description::bounded(sdp, collected, local);
        } catch (const FormatError& error) {
            return error.message();
        }
        return QStringLiteral("accepted");
    };
    EXPECT_EQ(failure(limit + "l", {candidate(1)}, std::nullopt), "WebRTC description unavailable");
    // The SDP has a candidate of its own and is still refused, because only the other two sources
    // count.
    EXPECT_EQ(failure(kCreatedSdp, {}, std::nullopt), "WebRTC ICE candidates unavailable");
    EXPECT_EQ(failure(kCreatedSdp, {}, "v=0\r\n" + candidate(1, 241)),
              "WebRTC ICE candidates unavailable");
}

}  // namespace
}  // namespace varnek
