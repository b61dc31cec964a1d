// varnek_jmaxml_dump FILE...: reads each JMA XML telegram with the tsunami and
// the earthquake/volcano parsers and prints one compact JSON line per file:
// {"file", "parser", "record"} with the record of the first parser that takes
// it ("tsunami" before "geophysical", null when neither does), or
// {"file", "parser": null, "error"} when the file does not read: unreadable,
// larger than a telegram may be, not UTF-8, malformed or holding a value out
// of its range. Exits 1 when any file gave an error.

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <variant>

#include <nlohmann/json.hpp>

#include "clock/clock.h"
#include "io/format_error.h"
#include "record_json.h"
#include "services/bulletins/jma/jma_xml_dom.h"
#include "services/bulletins/jma/jma_xml_geophysical_parser.h"
#include "services/bulletins/jma/jma_xml_tsunami_parser.h"

namespace {

using Json = nlohmann::ordered_json;
using namespace varnek;

struct Parsers {
    JmaXmlTsunamiParser tsunami{Clock::system()};
    JmaXmlGeophysicalParser geophysical;
};

// Throws FormatError for a document that does not read.
Json dumpLine(const Parsers& parsers, const QString& path, const QByteArray& text) {
    Json line{{"file", path.toStdString()}};
    if (const std::optional<TsunamiAlert> alert = parsers.tsunami.parse(text)) {
        line["parser"] = "tsunami";
        line["record"] = jmaxml_dump::alertJson(*alert);
    } else if (const std::optional<JmaXmlReport> report = parsers.geophysical.parseReport(text)) {
        line["parser"] = "geophysical";
        line["record"] = jmaxml_dump::reportJson(*report);
    } else {
        line["parser"] = nullptr;
    }
    return line;
}

// The whole file, or the reason it is not read: larger than a telegram may be (its size
// is checked first, and then at most one byte past the limit is read, so a device that
// never ends, such as /dev/zero, ends with this error too) or unreadable.
std::variant<QByteArray, QString> readTelegramFile(const QString& path) {
    constexpr qint64 kLimit = jma_xml_dom::Document::kMaxBytes;
    constexpr qint64 kBlock = 64 * 1024;
    const QString tooLarge = QStringLiteral("larger than %1 bytes").arg(kLimit);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("cannot read: ") + file.errorString();
    }
    if (file.size() > kLimit) {
        return tooLarge;
    }
    QByteArray text;
    while (true) {
        const QByteArray block = file.read(std::min(kBlock, kLimit + 1 - text.size()));
        if (block.isEmpty()) {
            if (file.error() != QFileDevice::NoError) {
                return QStringLiteral("cannot read: ") + file.errorString();
            }
            return text;
        }
        text += block;
        if (text.size() > kLimit) {
            return tooLarge;
        }
    }
}

Json errorLine(const QString& path, const QString& error) {
    return Json{{"file", path.toStdString()}, {"parser", nullptr}, {"error", error.toStdString()}};
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList files = QCoreApplication::arguments().mid(1);
    if (files.isEmpty()) {
        std::fputs("usage: varnek_jmaxml_dump FILE...\n", stderr);
        return 2;
    }
    const Parsers parsers;
    bool failed = false;
    for (const QString& path : files) {
        const std::variant<QByteArray, QString> read = readTelegramFile(path);
        Json line;
        if (const QString* failure = std::get_if<QString>(&read)) {
            line = errorLine(path, *failure);
        } else {
            try {
                line = dumpLine(parsers, path, std::get<QByteArray>(read));
            } catch (const FormatError& error) {
                line = errorLine(path, error.message());
            }
        }
        failed = failed || line.contains("error");
        const std::string text = line.dump(-1, ' ', false, Json::error_handler_t::replace) + '\n';
        std::fwrite(text.data(), 1, text.size(), stdout);
    }
    return failed ? 1 : 0;
}
