/*
 * Feeds PluginOutputLines chunks of bytes and checks which lines come out, and after which chunk.
 * The helper appends a chunk, takes lines until none is left and notes each with the chunk's
 * index; the table compares these notes with the expected ones. So the moment a line is told is
 * checked as well as its text.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QStringList>

#include <vector>

#include "plugins/runtime/plugin_output_lines.h"
#include "support/qt_printers.h"

namespace varnek {
namespace {

constexpr qsizetype kLimit = 8;

// Appends the chunks one at a time and takes every line there is after each: "<chunk>:<line>",
// "<chunk>:too long" for a line over the limit.
QStringList linesAfterEachChunk(const std::vector<QByteArray>& chunks) {
    PluginOutputLines lines(kLimit);
    QStringList taken;
    for (size_t chunk = 0; chunk < chunks.size(); ++chunk) {
        lines.append(chunks[chunk]);
        for (;;) {
            // Asked before take(), which removes the line. Both have to agree every time, also
            // when there is no line.
            const bool announced = lines.hasLine();
            const std::optional<PluginOutputLines::Line> line = lines.take();
            EXPECT_EQ(announced, line.has_value()) << "after chunk " << chunk;
            if (!line) {
                break;
            }
            const QString text =
                line->tooLong ? QStringLiteral("too long") : QString::fromUtf8(line->bytes);
            // A line over the limit comes without its bytes.
            EXPECT_TRUE(!line->tooLong || line->bytes.isEmpty());
            taken.append(QString::number(chunk) + u':' + text);
        }
    }
    return taken;
}

std::vector<QByteArray> bytewise(const QByteArray& text) {
    std::vector<QByteArray> chunks;
    for (const char c : text) {
        chunks.emplace_back(1, c);
    }
    return chunks;
}

TEST(PluginOutputLines, CutsLinesHoweverTheyAreSplitAndTellsALongOneOnceAsItPassesTheLimit) {
    // A byte at a time, 123456789abc passes the limit of 8 with its ninth byte, chunk 8. The rest
    // and its line end are chunks 9 to 12 and tell nothing more, and ok is complete with chunk 15.
    // An unfinished rest, such as the z in the first case, is not given out.
    const struct {
        const char* name;
        std::vector<QByteArray> chunks;
        QStringList lines;
    } cases[] = {
        {"a line a byte at a time", bytewise("abcdefgh\nz"), {"8:abcdefgh"}},
        {"many lines in one chunk, the last one finished by the next",
         {"a\nbb\rccc", "c\n"},
         {"0:a", "0:bb", "1:cccc"}},
        {"CR LF ends a line and an empty one", {"a\r\nb\n"}, {"0:a", "0:", "0:b"}},
        {"a line as long as the limit", {"1234", "5678\n"}, {"1:12345678"}},
        // Told with the chunk that takes it past the limit, not when its end comes.
        {"a line passing the limit across chunks",
         {"12345", "6789", "abc", "def\nnext\n"},
         {"1:too long", "3:next"}},
        {"the dropped rest of it passing the limit again",
         {"123456789", "123456789", "123456789", "1\rnext\n"},
         {"0:too long", "3:next"}},
        {"a line over the limit in one chunk", {"123456789\nnext\n"}, {"0:too long", "0:next"}},
        {"a line over the limit a byte at a time",
         bytewise("123456789abc\nok\n"),
         {"8:too long", "15:ok"}},
        {"its end in the chunk that passes the limit",
         {"1234567", "89\nok\n"},
         {"1:too long", "1:ok"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(linesAfterEachChunk(c.chunks), c.lines);
    }
}

}  // namespace
}  // namespace varnek
