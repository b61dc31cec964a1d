// What plugins hand over: payloads from any server or program, and the plugin.json of a
// downloaded package. The bytes are read both ways. A payload never fails to read: what does
// not read is told in warnings of the three documented forms. A manifest reads or fails with a
// format error; one that reads writes back to a manifest that reads the same and checks the same.

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include "fuzz_promise.h"
#include "io/format_error.h"
#include "plugins/manifest/plugin_manifest.h"
#include "plugins/protocol/plugin_message.h"

namespace {

using namespace varnek;
using fuzz::promise;

bool isDocumentedWarning(const QString& warning) {
    static const QStringList kKinds{QStringLiteral("events"),   QStringLiteral("stations"),
                                    QStringLiteral("overlays"), QStringLiteral("cards"),
                                    QStringLiteral("metrics"),  QStringLiteral("tiles"),
                                    QStringLiteral("actions"),  QStringLiteral("notifications"),
                                    QStringLiteral("rules"),    QStringLiteral("logs")};
    if (warning.startsWith(QStringLiteral("跳过无法解析的一行："))) {
        return true;
    }
    for (const QString& kind : kKinds) {
        if (warning.startsWith(kind + QStringLiteral(" 条目解析失败：")) ||
            warning.startsWith(kind + QStringLiteral(" 跳过非对象条目："))) {
            return true;
        }
    }
    return false;
}

void readPayload(QByteArrayView text) {
    QStringList warnings;
    PluginMessage::parseText(text, warnings);
    for (const QString& warning : warnings) {
        promise(isDocumentedWarning(warning), "every warning has a documented form");
    }
}

void readManifest(QByteArrayView text) {
    try {
        const auto [manifest, validation] = PluginManifest::parse(text);
        const auto [again, checked] = PluginManifest::parse(manifest.toJson().dump());
        promise(again == manifest, "a manifest written back reads the same");
        promise(checked.errors == validation.errors, "and checks the same");
    } catch (const FormatError&) {
        // The documented refusal of text that is no JSON or has a non-text where a text must be.
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView text(data, qsizetype(size));
    readPayload(text);
    readManifest(text);
    return 0;
}
