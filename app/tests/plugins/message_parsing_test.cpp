/*
 * Checks how plugin text turns into messages, and which warnings come with it. A payload may be
 * one JSON object, an array of messages, or lines that each hold an object or an array; parsed
 * runs such a text through the whole path, while messageOf skips the splitting and hands one JSON
 * value straight to the message reader. Input that cannot be used is dropped with a warning or, in
 * certain cases, silently, and the tests pin down which of the two happens. Warnings go into a
 * list owned by the caller, so tests that reuse one list see them add up.
 */
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <functional>

#include <nlohmann/json.hpp>

#include "plugins/plugin_json.h"
#include "plugins/protocol/plugin_message.h"
#include "support/qt_printers.h"

namespace varnek {
namespace {

using namespace Qt::StringLiterals;

// The start of the warning for text that does not parse. What follows is the description of the
// fault, whose wording the tests leave open.
const QString kUnreadableLine = u"跳过无法解析的一行："_s;

// A depth of 2 gives "[[]]". The result is well-formed JSON at any depth, so a refusal can come
// from the nesting guard alone and not from the syntax.
QString nestedArrays(int depth) {
    return QString(depth, u'[') + QString(depth, u']');
}

// Both results of one parseText call, starting from an empty warning list so that the counts
// belong to that payload.
struct Parsed {
    QList<PluginMessage> messages;
    QStringList warnings;
};

Parsed parsed(const QString& payload) {
    Parsed result;
    result.messages = PluginMessage::parseText(payload.toUtf8(), result.warnings);
    return result;
}

// The text must itself be valid JSON, since it is parsed before the message reader sees it. The
// warnings are added to the list passed in, which lets a test check several messages against one
// list.
PluginMessage messageOf(const char* json, QStringList& warnings) {
    return PluginMessage::fromJson(testing::pluginJson(json), warnings);
}

TEST(PluginPayloads, WholeTextArrayOrLines) {
    // Valid JSON that is no message, such as 42 or a line holding null, gives neither a message
    // nor a warning; text that does not parse, or is nested too deeply, gives one warning and
    // leaves the other lines usable. The case at the guard adds up to 256 levels: the outer array,
    // the message, its events array and the event make 4, and nestedArrays(252) supplies the rest.
    const struct {
        const char* what;
        QString payload;
        QStringList eventIds;  // of all messages, in order
        // Counted apart from the ids because an empty object is a message too, though it adds no
        // event.
        qsizetype messages;
        qsizetype warnings;
    } cases[] = {
        {"empty", u""_s, {}, 0, 0},
        {"only white space", u" \n\t\r\n "_s, {}, 0, 0},
        {"one object", uR"(  {"events": [{"id": "a"}]})"_s, {u"a"_s}, 1, 0},
        {"an array of messages",
         uR"([{"events": [{"id": "a"}]}, 3, {"type": "patch"}])"_s,
         {u"a"_s},
         2,
         0},
        {"a lone number", u"42"_s, {}, 0, 0},
        {"a byte order mark and Unicode spaces are white space",
         u"\uFEFF\u3000{\"events\": [{\"id\": \"a\"}]}\u00A0\n"_s,
         {u"a"_s},
         1,
         0},
        {"lines trimmed of Unicode spaces",
         u"{}\n\u3000// note\u2003\n\u2028{\"events\": [{\"id\": \"b\"}]}\u3000"_s,
         {u"b"_s},
         2,
         0},
        {"a number and an object", u"[1, {}]"_s, {}, 1, 0},
        {"object lines with comments between",
         u"{\"events\": [{\"id\": \"a\"}]}\n# note\n  // note\n\n{\"events\": [{\"id\": \"b\"}]}"_s,
         {u"a"_s, u"b"_s},
         2,
         0},
        {"lines parted by CR LF and CR",
         u"{\"events\": [{\"id\": \"a\"}]}\r\n{\"events\": [{\"id\": \"b\"}]}\r{\"events\": []}"_s,
         {u"a"_s, u"b"_s},
         3,
         0},
        {"an array line", u"{}\n[{\"events\": [{\"id\": \"a\"}]}, \"x\", {}]"_s, {u"a"_s}, 3, 0},
        {"a scalar line is ignored", u"{}\n\"text\"\nnull\n7"_s, {}, 1, 0},
        {"an unclosed second line",
         u"{\"events\": [{\"id\": \"a\"}]}\n{\"events\": ["_s,
         {u"a"_s},
         1,
         1},
        {"a payload nested past the guard", nestedArrays(100'000), {}, 0, 1},
        {"a line nested past the guard",
         u"{\"events\": [{\"id\": \"a\"}]}\n"_s + nestedArrays(100'000),
         {u"a"_s},
         1,
         1},
        {"nested to the guard (256 levels)",
         u"[{\"events\": [{\"id\": \"a\", \"x\": "_s + nestedArrays(252) + u"}]}]"_s,
         {u"a"_s},
         1,
         0},
    };
    for (const auto& [what, payload, eventIds, messages, warnings] : cases) {
        SCOPED_TRACE(what);
        const Parsed result = parsed(payload);
        EXPECT_EQ(result.messages.size(), messages);
        // A wrong count here leaves the whole test, so the payloads after it are not run.
        ASSERT_EQ(result.warnings.size(), warnings) << result.warnings.join(u'\n').toStdString();
        for (const QString& warning : result.warnings) {
            EXPECT_TRUE(warning.startsWith(kUnreadableLine)) << warning.toStdString();
            EXPECT_GT(warning.size(), kUnreadableLine.size()) << "the fault follows";
        }
        // Joining the ids over all messages shows both that the right items survived and that the
        // payload's order was kept.
        QStringList ids;
        for (const PluginMessage& message : result.messages) {
            for (const PluginEventData& event : message.events) {
                ids.append(event.id);
            }
        }
        EXPECT_EQ(ids, eventIds);
    }
}

TEST(PluginPayloads, BytesThatAreNoUtf8ReadAsReplacementCharacters) {
    QStringList warnings;
    // 0xE9 opens a longer UTF-8 sequence that the blank after it breaks off, and 0xFF cannot occur
    // in UTF-8 at all, so each becomes one U+FFFD and the text around them stays. In the C++
    // literal that same blank also ends the hex escape.
    const QList<PluginMessage> messages =
        PluginMessage::parseText("{\"events\": [{\"title\": \"Caf\xE9 \xFF\"}]}", warnings);
    ASSERT_EQ(messages.size(), 1);
    ASSERT_EQ(messages[0].events.size(), 1);
    EXPECT_EQ(messages[0].events[0].title, u"Caf\uFFFD \uFFFD"_s);
    EXPECT_TRUE(warnings.isEmpty());
}

TEST(PluginPayloads, WarningsAppendToWhatTheCallerHas) {
    QStringList warnings{u"earlier"_s};
    // Neither line closes its brace, so each adds a warning: 1 from the caller and 2 new ones make
    // 3.
    PluginMessage::parseText("{\n{", warnings);
    ASSERT_EQ(warnings.size(), 3);
    EXPECT_EQ(warnings.front(), u"earlier");
}

TEST(PluginMessages, TypeItemsAndTheirWarnings) {
    QStringList warnings;
    const PluginMessage patch = messageOf(
        R"({"type": "patch", "events": [{"id": "a"}, 5], "stations": {"id": "s"}})", warnings);
    EXPECT_EQ(patch.type, PluginMessageType::patch);
    ASSERT_EQ(patch.events.size(), 1);
    EXPECT_EQ(patch.events[0].id, u"a");
    EXPECT_TRUE(patch.stations.isEmpty()) << "a kind that is no array has no items, no warning";
    EXPECT_EQ(warnings, QStringList({u"events 跳过非对象条目：integer"_s}));

    warnings.clear();
    // The type is matched by exact case, and a type that is not a text is no error either: both
    // fall back to a snapshot without a warning.
    EXPECT_EQ(messageOf(R"({"type": "Patch"})", warnings).type, PluginMessageType::snapshot);
    EXPECT_EQ(messageOf(R"({"type": ["patch"]})", warnings).type, PluginMessageType::snapshot);
    // A whole value that is no object gives a default message silently, whereas a non-object item
    // inside a list is reported.
    EXPECT_EQ(messageOf("[1]", warnings), PluginMessage());
    EXPECT_TRUE(warnings.isEmpty());
}

TEST(PluginMessages, EveryNonObjectItemIsNamedByItsType) {
    QStringList warnings;
    const PluginMessage message = messageOf(
        R"({"cards": ["x", 1.5, true, [], {"id": "c"}], "logs": [null], "rules": [{}, 7]})",
        warnings);
    EXPECT_EQ(message.cards.size(), 1);
    EXPECT_EQ(message.rules.size(), 1);
    // The input has logs before rules, yet the warning about rules comes first. The order is
    // therefore that of the reader's own list of kinds, not that of the members in the JSON.
    EXPECT_EQ(warnings,
              QStringList({u"cards 跳过非对象条目：text"_s, u"cards 跳过非对象条目：real number"_s,
                           u"cards 跳过非对象条目：boolean"_s, u"cards 跳过非对象条目：array"_s,
                           u"rules 跳过非对象条目：integer"_s, u"logs 跳过非对象条目：null"_s}))
        << "in the order of the kinds";
}

TEST(PluginMessages, RefusedItemsAreSkippedWithTheirError) {
    // Each case pairs one item that cannot be read with a good one, to show that a refusal costs
    // just that item and not the message. 9223372036854775808 is 2 to the 63rd, one more than a
    // signed 64-bit integer can hold.
    const struct {
        const char* json;
        const char* key;
    } cases[] = {
        {R"({"events": [{"reportNum": "NaN"}, {"id": "kept"}]})", "events"},
        {R"({"events": [{"reportNum": 9223372036854775808}, {"id": "kept"}]})", "events"},
        {R"({"events": [{"reportNum": 1e300}, {"id": "kept"}]})", "events"},
        {R"({"events": [{"finalMessage": true}, {"id": "kept"}]})", "events"},
        {R"({"events": [{"time": 1.7e18}, {"id": "kept"}]})", "events"},
        {R"({"stations": [{"observedAt": -8640000000000001}, {"id": "kept"}]})", "stations"},
        {R"({"cards": [{"priority": "Infinity"}, {"id": "kept"}]})", "cards"},
        {R"({"tiles": [{"maxZoom": "NaN"}, {"id": "kept"}]})", "tiles"},
    };
    for (const auto& [json, key] : cases) {
        SCOPED_TRACE(json);
        QStringList warnings;
        const PluginMessage message = messageOf(json, warnings);
        // A case fills a single list, so the sum over the four kinds is the number of items kept,
        // whichever kind the case uses.
        const qsizetype kept = message.events.size() + message.stations.size() +
                               message.cards.size() + message.tiles.size();
        EXPECT_EQ(kept, 1);
        ASSERT_EQ(warnings.size(), 1);
        // The warning names the list the item came from; the error text after it is checked for
        // presence but not for wording.
        const QString prefix = QString::fromLatin1(key) + u" 条目解析失败："_s;
        EXPECT_TRUE(warnings[0].startsWith(prefix)) << warnings[0].toStdString();
        EXPECT_GT(warnings[0].size(), prefix.size());
    }
}

TEST(PluginMessages, SoundsAndThemeAreTextMaps) {
    QStringList warnings;
    const PluginMessage message = messageOf(
        R"({"sounds": {"eew": "eew.wav", "n": 5}, "theme": {"accent": null}, "logs": "x"})",
        warnings);
    // Values that are not texts are written out as text, so the number 5 becomes "5" and null
    // becomes "null" instead of being dropped.
    EXPECT_EQ(message.sounds, (QMap<QString, QString>{{u"eew"_s, u"eew.wav"_s}, {u"n"_s, u"5"_s}}));
    EXPECT_EQ(message.theme, (QMap<QString, QString>{{u"accent"_s, u"null"_s}}));
    EXPECT_TRUE(warnings.isEmpty());
}

TEST(PluginMessages, FeatureCollectionIsAnOverlaySnapshot) {
    QStringList warnings;
    // With an array of features the message is read as overlays and its events are ignored. The 7
    // among the features is skipped without a warning, unlike a non-object item in an ordinary
    // list.
    const PluginMessage collection = messageOf(R"({
        "type": "FeatureCollection", "events": [{"id": "e"}],
        "features": [
            {"type": "Feature", "id": "p", "geometry": {"type": "Point", "coordinates": [139.7, 35.6]}},
            7,
            {"type": "Feature", "geometry": {"type": "LineString", "coordinates": [[1, 2], [3, 4]]}}
        ]})",
                                               warnings);
    EXPECT_EQ(collection.type, PluginMessageType::snapshot);
    ASSERT_EQ(collection.overlays.size(), 2);
    EXPECT_EQ(collection.overlays[0].id, u"p");
    EXPECT_EQ(collection.overlays[1].shape, PluginOverlayShape::polyline);
    EXPECT_TRUE(collection.events.isEmpty());
    EXPECT_TRUE(warnings.isEmpty());

    // It takes the array to make it a collection. With an object under "features", the type is
    // just an unknown one, so the message is an ordinary snapshot and its events count.
    const PluginMessage ordinary =
        messageOf(R"({"type": "FeatureCollection", "features": {"a": 1}, "events": [{"id": "e"}]})",
                  warnings);
    EXPECT_EQ(ordinary.events.size(), 1) << "features that are no array: an ordinary message";
    EXPECT_TRUE(ordinary.overlays.isEmpty());
}

}  // namespace
}  // namespace varnek
