/*
 * Checks readFirstInputLine, which reads one line of UTF-8 from a stdio stream and gives no value
 * if there is none, it is not valid or a time limit passes. A pipe stands in for standard input,
 * and a virtual clock decides when the limit falls due.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>

#include "platform/first_input_line.h"
#include "support/eventually.h"
#include "support/task_wait.h"
#include "support/virtual_clock.h"

namespace varnek::testing {
namespace {

// A pipe whose reading end is a stdio stream, as standard input is.
class InputPipe {
public:
    InputPipe() {
        int ends[2];
        EXPECT_EQ(::pipe(ends), 0);
        // The stream takes over the descriptor, so fclose() closes the reading end and nothing
        // else may.
        m_input = ::fdopen(ends[0], "r");
        m_writeEnd = ends[1];
    }
    ~InputPipe() {
        // Ending the input first lets a read that is still blocked return before the stream is
        // closed.
        close();
        if (m_input != nullptr) {
            std::fclose(m_input);
        }
    }
    // The table test writes before anyone reads, so its bytes have to fit into the pipe's buffer.
    void write(const QByteArray& bytes) {
        EXPECT_EQ(::write(m_writeEnd, bytes.constData(), bytes.size()), bytes.size());
    }
    void close() {
        if (m_writeEnd >= 0) {
            ::close(m_writeEnd);
            m_writeEnd = -1;
        }
    }
    std::FILE* input() const { return m_input; }
    // Ends the input but leaves the stream open for a reader that may still be in it; the
    // process closes it.
    void endForAReaderGivenUpOn() {
        close();
        m_input = nullptr;
    }

private:
    std::FILE* m_input = nullptr;
    int m_writeEnd = -1;
};

TEST(FirstInputLineTest, TheFirstLineAsUtf8OrNone) {
    // An empty line is a value and differs from no line at all, which is nullopt.
    const struct {
        const char* name;
        QByteArray bytes;
        std::optional<QString> line;
    } cases[] = {
        {"line feed", "token\nrest\n", QStringLiteral("token")},
        {"carriage return and line feed", "token\r\nrest", QStringLiteral("token")},
        {"blanks kept", " token \n", QStringLiteral(" token ")},
        {"last line without an end", "token", QStringLiteral("token")},
        {"UTF-8", "\xe5\xa4\xa7\xe5\x88\x86\n", QStringLiteral("大分")},
        {"empty line", "\n", QString()},
        {"nothing at all", "", std::nullopt},
        {"not UTF-8",
         "tok\xff\xfe"
         "en\n",
         std::nullopt},
        {"too long", QByteArray(5'000, 'a') + "\n", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // This clock is never moved, so a nullopt here comes from the bytes and not from the
        // limit.
        VirtualClock clock;
        InputPipe pipe;
        pipe.write(c.bytes);
        // A last line without a line feed is complete only once the input ends.
        pipe.close();
        auto task = readFirstInputLine(pipe.input(), clock, 2'000);
        ASSERT_TRUE(eventually([&task] { return task.isReady(); }));
        EXPECT_EQ(resultOf(task), c.line);
    }
}

TEST(FirstInputLineTest, NoLineWithinTheLimitIsNone) {
    VirtualClock clock;
    InputPipe pipe;
    auto task = readFirstInputLine(pipe.input(), clock, 2'000);
    // 1,999 of 2,000 milliseconds must not end the wait; the one after them does.
    clock.advance(1'999);
    QCoreApplication::processEvents();
    EXPECT_FALSE(task.isReady());
    clock.advance(1);
    ASSERT_TRUE(eventually([&task] { return task.isReady(); }));
    EXPECT_EQ(resultOf(task), std::nullopt);
    // A line after the limit changes nothing, and the reader goes.
    pipe.write("late\n");
    pipe.endForAReaderGivenUpOn();
    QCoreApplication::processEvents();
    EXPECT_EQ(resultOf(task), std::nullopt);
}

}  // namespace
}  // namespace varnek::testing
