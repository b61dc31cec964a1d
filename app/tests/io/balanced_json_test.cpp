#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <vector>

#include <zlib.h>

#include "io/format_error.h"
#include "io/gzip_stream.h"
#include "io/json/balanced_json.h"

namespace varnek {
namespace {

using Json = nlohmann::json;

// gzip of the data; level 0 stores it, so the output is the input plus a fixed
// frame and can be sized to the byte.
QByteArray gzip(const QByteArray& data, int level = Z_BEST_COMPRESSION) {
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, level, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY),
              Z_OK);
    QByteArray output(qsizetype(deflateBound(&stream, uLong(data.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(output.data());
    stream.avail_out = uInt(output.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    output.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return output;
}

// A stored gzip of a JSON text padded with blanks to exactly `size` bytes.
QByteArray gzipOfSize(qsizetype size) {
    QByteArray json = "[1]";
    QByteArray compressed = gzip(json, 0);
    for (int attempt = 0; attempt < 10 && compressed.size() != size; ++attempt) {
        const qsizetype change = size - compressed.size();
        if (change > 0) {
            json.append(QByteArray(change, ' '));
        } else {
            json.chop(-change);
        }
        compressed = gzip(json, 0);
    }
    EXPECT_EQ(compressed.size(), size);
    return compressed;
}

// A JSON text string of exactly `size` characters.
QString jsonTextOfSize(qsizetype size) {
    return QLatin1Char('"') + QString(size - 2, QLatin1Char('a')) + QLatin1Char('"');
}

// The task's failure text, or nothing when it succeeded.
QCoro::Task<std::optional<QString>> failureOf(QCoro::Task<Json> task) {
    try {
        co_await task;
    } catch (const FormatError& error) {
        co_return error.message();
    }
    co_return std::nullopt;
}

// Runs the event loop until every task is done, checking after each step that a
// worker slot never idles while a job waits and that no more than two run.
template <typename Task>
void runUntilDone(std::vector<Task>& tasks) {
    const QDeadlineTimer deadline(30'000);
    while (!std::ranges::all_of(tasks, &Task::isReady) && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        EXPECT_LE(BalancedJson::runningWorkers(), BalancedJson::kMaxWorkers);
        if (BalancedJson::waitingJobs() > 0) {
            EXPECT_EQ(BalancedJson::runningWorkers(), BalancedJson::kMaxWorkers);
        }
    }
    ASSERT_TRUE(std::ranges::all_of(tasks, &Task::isReady));
    EXPECT_EQ(BalancedJson::runningWorkers(), 0);
    EXPECT_EQ(BalancedJson::waitingJobs(), 0);
}

TEST(BalancedJson, InputsFromTheLimitOnGoToAWorker) {
    struct Case {
        const char* name;
        std::function<QCoro::Task<Json>()> decode;
        bool onWorker;
        Json expected;
    };
    const Case cases[] = {
        {"text of 131071 characters",
         [] { return BalancedJson::decodeText(jsonTextOfSize(131071)); }, false,
         Json(std::string(131069, 'a'))},
        {"text of 131072 characters",
         [] { return BalancedJson::decodeText(jsonTextOfSize(131072)); }, true,
         Json(std::string(131070, 'a'))},
        {"gzip of 131071 bytes", [] { return BalancedJson::decodeGzipJson(gzipOfSize(131071)); },
         false, Json::array({1})},
        {"gzip of 131072 bytes", [] { return BalancedJson::decodeGzipJson(gzipOfSize(131072)); },
         true, Json::array({1})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QCoro::Task<Json> task = c.decode();
        EXPECT_EQ(task.isReady(), !c.onWorker);
        EXPECT_EQ(BalancedJson::runningWorkers(), c.onWorker ? 1 : 0);
        EXPECT_EQ(QCoro::waitFor(task), c.expected);
    }
}

TEST(BalancedJson, AtMostTwoWorkersRunAndTheRestWaitTheirTurn) {
    std::vector<QCoro::Task<Json>> tasks;
    for (int i = 0; i < 5; ++i) {
        const QString text = QStringLiteral("[%1,%2]").arg(i).arg(jsonTextOfSize(200'000));
        tasks.push_back(BalancedJson::decodeText(text));
    }
    EXPECT_EQ(BalancedJson::runningWorkers(), 2);
    EXPECT_EQ(BalancedJson::waitingJobs(), 3);

    runUntilDone(tasks);

    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(QCoro::waitFor(tasks[size_t(i)]).at(0), i);
    }
}

TEST(BalancedJson, AFailedWorkerJobFreesItsSlot) {
    const QByteArray notGzip(BalancedJson::kInlineLimit, 'x');
    const QByteArray truncated = gzip(jsonTextOfSize(400'000).toUtf8(), 0).left(300'000);
    std::vector<QCoro::Task<std::optional<QString>>> tasks;
    tasks.push_back(failureOf(BalancedJson::decodeGzipJson(notGzip)));
    tasks.push_back(failureOf(BalancedJson::decodeGzipJson(truncated)));
    tasks.push_back(
        failureOf(BalancedJson::decodeText(QStringLiteral("[") + jsonTextOfSize(200'000))));
    tasks.push_back(failureOf(BalancedJson::decodeText(jsonTextOfSize(200'000))));

    runUntilDone(tasks);

    EXPECT_TRUE(QCoro::waitFor(tasks[0]).value_or(QString()).startsWith(QStringLiteral("gzip: ")));
    EXPECT_EQ(QCoro::waitFor(tasks[1]), QStringLiteral("gzip: unexpected end of data"));
    EXPECT_TRUE(QCoro::waitFor(tasks[2]).has_value());
    EXPECT_EQ(QCoro::waitFor(tasks[3]), std::nullopt);
}

// Set in the copy of this program that the test below starts and lets end.
constexpr char kEndingCopy[] = "VARNEK_BALANCED_JSON_ENDING_COPY";

// An application that ends while a worker decodes drops the worker's answer unrun, and
// must still end.
TEST(BalancedJson, TheApplicationEndsWhileAWorkerDecodes) {
    const ::testing::TestInfo& test = *::testing::UnitTest::GetInstance()->current_test_info();
    if (qEnvironmentVariableIsSet(kEndingCopy)) {
        // Not awaited: the program's main ends the application with the decode under way.
        QCoro::Task<Json> underWay = BalancedJson::decodeText(jsonTextOfSize(200'000));
        EXPECT_EQ(BalancedJson::runningWorkers(), 1);
        return;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kEndingCopy), QStringLiteral("1"));
    // The decode's waiter never resumes in an application that has ended: what it holds is
    // left behind on purpose, so the copy does not report it as a leak.
    QString sanitizerOptions = environment.value(QStringLiteral("ASAN_OPTIONS"));
    if (!sanitizerOptions.isEmpty()) {
        sanitizerOptions += QLatin1Char(':');
    }
    environment.insert(QStringLiteral("ASAN_OPTIONS"), sanitizerOptions + "detect_leaks=0");
    QProcess copy;
    copy.setProcessEnvironment(environment);
    copy.setProcessChannelMode(QProcess::MergedChannels);
    const QString thisTest = QStringLiteral("%1.%2").arg(QString::fromUtf8(test.test_suite_name()),
                                                         QString::fromUtf8(test.name()));
    copy.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=" + thisTest});
    // A bound for a hung copy only; ending takes a fraction of it.
    const bool ended = copy.waitForFinished(60'000);
    const std::string output = copy.readAll().toStdString();
    ASSERT_TRUE(ended) << "the application hung on its way out:\n" << output;
    EXPECT_EQ(copy.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(copy.exitCode(), 0) << output;
}

TEST(GzipStream, StopsAtTheStatedLimit) {
    const QByteArray data(100'000, 'x');
    // Two members read as one: the limit counts the whole output.
    const QByteArray twoMembers = gzip(data) + gzip(data);
    EXPECT_EQ(gzip_stream::decompress(twoMembers, 200'000), data + data);
    try {
        gzip_stream::decompress(twoMembers, 199'999);
        ADD_FAILURE() << "an input past the limit was inflated";
    } catch (const FormatError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("gzip: inflates to more than 199999 bytes"));
    }
}

TEST(BalancedJson, SmallInputsAreDecodedAtOnceAndFailAtOnce) {
    EXPECT_EQ(QCoro::waitFor(BalancedJson::decodeGzipJson(gzip(R"({"a":[1,2.5,"東"]})"))),
              Json::parse(R"({"a":[1,2.5,"東"]})"));
    // Concatenated gzip members form one stream.
    EXPECT_EQ(QCoro::waitFor(BalancedJson::decodeGzipJson(gzip("[1,") + gzip("2]"))),
              Json::parse("[1,2]"));
    EXPECT_EQ(QCoro::waitFor(BalancedJson::decodeText(QStringLiteral(" null "))), Json());

    const QByteArray invalidInputs[] = {
        "not gzip",
        gzip("[1,2]").chopped(4),
        gzip("[1,2]") + "trailing",
        gzip("\"\xC0\xAF\""),      // an overlong UTF-8 form
        gzip("\"\xED\xA0\x80\""),  // an encoded surrogate
        gzip("{"),
        gzip("[1e400]"),  // beyond a double
    };
    for (const QByteArray& input : invalidInputs) {
        SCOPED_TRACE(input.toHex().toStdString());
        EXPECT_THROW(BalancedJson::decodeGzipJson(input), FormatError);
    }
    EXPECT_THROW(BalancedJson::decodeText(QStringLiteral("{")), FormatError);
    EXPECT_THROW(BalancedJson::decodeText(QString()), FormatError);
    EXPECT_THROW(BalancedJson::decodeText(QStringLiteral("-1e400")), FormatError);
    EXPECT_EQ(BalancedJson::runningWorkers(), 0);
}

}  // namespace
}  // namespace varnek
