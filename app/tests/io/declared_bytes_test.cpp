#include <gtest/gtest.h>

#include <QByteArray>

#include "io/declared_bytes.h"

namespace varnek {
namespace {

TEST(DeclaredBytes, TakesUpToTheDeclaredLengthInAnyBlocks) {
    DeclaredBytes bytes(5);
    EXPECT_EQ(bytes.take("ab", 2), 2);
    EXPECT_EQ(bytes.take("", 0), 0);
    EXPECT_EQ(bytes.missing(), 3);
    EXPECT_FALSE(bytes.isFull());
    EXPECT_EQ(bytes.take("cdefg", 5), 3);
    EXPECT_TRUE(bytes.isFull());
    EXPECT_EQ(bytes.take("h", 1), 0);
    EXPECT_EQ(bytes.bytes(), QByteArray("abcde"));
}

// A stream that declares the most and sends a little holds only what it sent, and
// one that fills its length ends without spare room.
TEST(DeclaredBytes, MemoryFollowsWhatArrives) {
    constexpr qsizetype kDeclared = qsizetype(24) << 20;
    DeclaredBytes bytes(kDeclared);
    ASSERT_EQ(bytes.take("{}", 2), 2);
    EXPECT_LT(bytes.bytes().capacity(), 1024);

    const QByteArray block(65'536, 'x');
    while (!bytes.isFull()) {
        bytes.take(block.constData(), block.size());
    }
    EXPECT_EQ(bytes.bytes().size(), kDeclared);
    EXPECT_EQ(bytes.bytes().capacity(), kDeclared);
}

}  // namespace
}  // namespace varnek
