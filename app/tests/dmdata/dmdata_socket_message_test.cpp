/*
 * Checks how the text of a socket message turns into a typed value, with defaults for absent
 * fields and no value for what is unknown, not an object or nested too deeply.
 */
#include <gtest/gtest.h>

#include "services/dmdata/dmdata_socket_message.h"

namespace varnek {
namespace {

// Well-formed JSON arrays, one inside the other: depth 2 gives [[]].
QString nested(int depth) {
    return QString(depth, u'[') + QString(depth, u']');
}

TEST(DmdataSocketMessage, ReadsKnownTypesAndPassesOverTheRest) {
    const auto read = [](const QString& text) { return DmdataSocketMessage::read(text); };
    const auto ping = read(QStringLiteral(R"({"type":"ping","pingId":5})"));
    ASSERT_TRUE(ping);
    EXPECT_EQ(ping->kind, DmdataSocketMessage::Kind::Ping);
    // The id was sent as the number 5 and is kept as text.
    EXPECT_EQ(ping->text, QStringLiteral("5"));
    const auto error = read(QStringLiteral(R"({"type":"error","close":true})"));
    ASSERT_TRUE(error);
    // An error without a text of its own gets this one.
    EXPECT_EQ(error->text, QStringLiteral("WebSocket error"));
    EXPECT_TRUE(error->close);
    EXPECT_FALSE(read(QStringLiteral(R"({"type":"pong"})")));
    EXPECT_FALSE(read(QStringLiteral("[1]")));
    // Its text would be written out level by level, past what the stack holds.
    EXPECT_FALSE(read(QStringLiteral(R"({"type":"error","error":)") + nested(100'000) +
                      QStringLiteral("}")));
}

}  // namespace
}  // namespace varnek
