// varnek_jmaxml_dump FILE...: reads each JMA XML telegram with the tsunami and
// the earthquake/volcano parsers and prints one compact JSON line per file:
// {"file", "parser", "record"} with the record of the first parser that takes
// it ("tsunami" before "geophysical", null when neither does), or
// {"file", "parser": null, "error"} when the file does not read. Exits 1 when
// any file gave an error.

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <optional>

#include <nlohmann/json.hpp>

#include "clock/clock.h"
#include "io/format_error.h"
#include "record_json.h"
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
        QFile file(path);
        Json line;
        if (!file.open(QIODevice::ReadOnly)) {
            line = errorLine(path, QStringLiteral("cannot read: ") + file.errorString());
        } else {
            try {
                line = dumpLine(parsers, path, file.readAll());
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
