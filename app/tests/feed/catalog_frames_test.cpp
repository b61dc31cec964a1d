/*
 * Checks the asynchronous generator that cuts a body, arriving in blocks of any size, into frames
 * that each follow a four-byte length. Some tests hand over a whole body and drain the generator,
 * then look at the frames and the error it ended with. Others push blocks one by one through a
 * BlockFeed, to see when frames come out, how many blocks were pulled and when the body is
 * cancelled.
 */
#include <gtest/gtest.h>

#include <QByteArray>

#include <string>

#include "services/feed/catalog_frames.h"
#include "support/feed/feed_sealer.h"
#include "support/feed/feed_streams.h"

namespace varnek {
namespace {

using testing::BlockFeed;
using testing::blocksOf;
using testing::drain;
using testing::failureOf;
using testing::lengthPrefixed;

// Writes a length alone, most significant byte first, so a test can announce a frame that is
// missing, cut short or out of range. The size is passed to QByteArray explicitly because the
// bytes may contain zeros, which would end a C string.
QByteArray lengthBytes(quint32 length) {
    const char bytes[] = {char(length >> 24), char(length >> 16), char(length >> 8), char(length)};
    return QByteArray(bytes, 4);
}

QByteArray frameOf(qsizetype size, char fill) {
    return QByteArray(size, fill);
}

TEST(CatalogFrames, LengthsOutsideTheirRangeEndTheStream) {
    struct Case {
        quint32 length;
        bool accepted;
    };
    // Accepted lengths run from 2 to 2'097'173, and both edges are tried with their neighbours.
    // 0x8000'0002 has its top bit set and would turn negative if read as a signed 32-bit number,
    // slipping past a check of the upper limit.
    const Case cases[] = {{0, false},        {1, false},         {2, true},
                          {2'097'173, true}, {2'097'174, false}, {0x8000'0002u, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        // A refused length is followed by two bytes only. For the oversized ones, a reader that
        // waited for the announced frame would report a truncated stream instead of a bad length.
        const QByteArray body =
            c.accepted ? lengthPrefixed(frameOf(c.length, 'f')) : lengthBytes(c.length) + "xx";
        const auto drained = drain(catalog_frames::frames(blocksOf({body})));
        if (c.accepted) {
            ASSERT_EQ(drained.items.size(), 1u);
            EXPECT_EQ(drained.items[0].size(), qsizetype(c.length));
            EXPECT_EQ(failureOf(drained.error), "none");
        } else {
            EXPECT_TRUE(drained.items.empty());
            EXPECT_EQ(failureOf(drained.error), "FormatError: Catalog frame length");
        }
    }
}

TEST(CatalogFrames, EndsNormallyOnlyBetweenFrames) {
    const QByteArray two = lengthPrefixed("ab");
    struct Case {
        const char* name;
        QByteArray body;
        size_t frames;
        std::string failure;
    };
    // In each cut the frame completed earlier is still delivered before the error. A whole length
    // with nothing behind it counts as truncated, just like a partial one.
    const Case cases[] = {
        {"empty", {}, 0, "none"},
        {"after a frame", two, 1, "none"},
        {"three bytes of a length", two + lengthBytes(2).first(3), 1,
         "FormatError: Truncated catalog stream"},
        {"inside a frame", two + lengthPrefixed("abc").chopped(1), 1,
         "FormatError: Truncated catalog stream"},
        {"after a whole length", two + lengthBytes(2), 1, "FormatError: Truncated catalog stream"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto drained = drain(catalog_frames::frames(blocksOf({c.body})));
        EXPECT_EQ(drained.items.size(), c.frames);
        EXPECT_EQ(failureOf(drained.error), c.failure);
    }
}

TEST(CatalogFrames, AnyCuttingOfTheBodyGivesTheSameFrames) {
    const QByteArray body =
        lengthPrefixed("first") + lengthPrefixed(frameOf(300, 's')) + lengthPrefixed("ab");
    // The body is 9 + 304 + 6 = 319 bytes. Blocks of 1 and 3 split the length fields, 4 matches
    // their size, and the last value sends everything at once.
    for (qsizetype blockSize :
         {qsizetype(1), qsizetype(3), qsizetype(4), qsizetype(7), qsizetype(64), body.size()}) {
        SCOPED_TRACE(blockSize);
        QList<QByteArray> blocks;
        for (qsizetype at = 0; at < body.size(); at += blockSize) {
            // mid() stops at the end of the body, so the last block may be shorter.
            blocks.append(body.mid(at, blockSize));
        }
        const auto drained = drain(catalog_frames::frames(blocksOf(blocks)));
        ASSERT_EQ(drained.items.size(), 3u);
        EXPECT_EQ(drained.items[0], "first");
        EXPECT_EQ(drained.items[1], frameOf(300, 's'));
        EXPECT_EQ(drained.items[2], "ab");
        EXPECT_EQ(failureOf(drained.error), "none");
    }
}

// Frames that one block completes are delivered before the next block is
// asked for; dropping the frames cancels the body at once.
TEST(CatalogFrames, DeliversCompleteFramesBeforeReadingOnAndCancelsTheBody) {
    BlockFeed feed;
    std::vector<QByteArray> seen;
    bool stopped = false;
    {
        auto frames = catalog_frames::frames(feed.stream());
        // The captured references live in the lambda object and not in the coroutine, so reading
        // has to outlive the task it starts.
        auto reading = [&]() -> QCoro::Task<void> {
            for (auto frame = co_await frames.begin(); frame != frames.end(); co_await ++frame) {
                seen.push_back(*frame);
                if (seen.size() == 3) {
                    break;
                }
            }
            stopped = true;
        };
        QCoro::Task<void> task = reading();
        // The block completes two frames and adds the first byte of the third one's length. Both
        // frames must be out although that third length cannot be read yet, and a single block has
        // been pulled.
        feed.push(lengthPrefixed("one") + lengthPrefixed("two") + lengthPrefixed("three").first(1));
        EXPECT_EQ(seen, (std::vector<QByteArray>{"one", "two"}));
        EXPECT_EQ(feed.pulled(), 1);
        EXPECT_FALSE(feed.released());
        // Completes "three" and brings "four" as well, which goes unread because the loop stops at
        // the third frame.
        feed.push(lengthPrefixed("three").sliced(1) + lengthPrefixed("four"));
        EXPECT_TRUE(stopped);
        EXPECT_EQ(seen.back(), "three");
        EXPECT_FALSE(feed.released());  // the consumer still holds the frames
    }
    // Leaving the scope destroyed the generator, and with it the hold on the body.
    EXPECT_TRUE(feed.cancelled());
}

// Here the generator is still alive at the last check, so the cancellation has to come from the
// failure itself and not from the consumer's clean-up.
TEST(CatalogFrames, AFailureCancelsTheBodyBeforeTheConsumerLetsGo) {
    BlockFeed feed;
    auto frames = catalog_frames::frames(feed.stream());
    std::string failure;
    auto reading = [&]() -> QCoro::Task<void> {
        try {
            for (auto frame = co_await frames.begin(); frame != frames.end(); co_await ++frame) {
            }
        } catch (...) {
            failure = failureOf(std::current_exception());
        }
    };
    QCoro::Task<void> task = reading();
    // The length is refused as soon as its four bytes are there, with no frame data behind it.
    feed.push(lengthBytes(1));
    EXPECT_EQ(failure, "FormatError: Catalog frame length");
    EXPECT_TRUE(feed.cancelled());
}

}  // namespace
}  // namespace varnek
