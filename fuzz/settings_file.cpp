// The settings file reader: what it takes writes back to a file that reads
// as the same settings, and it refuses with a format error only.

#include "config/settings_json.h"
#include "fuzz_promise.h"
#include "io/format_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace varnek;
    Settings settings;
    try {
        settings =
            settings_json::parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const FormatError&) {
        return 0;
    }
    const QByteArray written = settings_json::serialize(settings);
    QByteArray again;
    try {
        again = settings_json::serialize(settings_json::parse(written));
    } catch (const FormatError& error) {
        std::fprintf(stderr, "%s\n%s\n", written.constData(), error.what());
        fuzz::promise(false, "the written file reads back");
    }
    fuzz::promise(again == written, "the written file reads back as the same settings");
    return 0;
}
