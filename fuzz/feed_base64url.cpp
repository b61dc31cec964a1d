// The feed's strict base64url: every text it accepts is the one canonical
// encoding of the bytes it gives, and it refuses with a format error only.

#include "fuzz_promise.h"
#include "io/format_error.h"
#include "services/feed/catalog_encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using varnek::fuzz::promise;
    const QByteArrayView text(data, qsizetype(size));
    QByteArray bytes;
    try {
        bytes = varnek::catalogBytes(text);
    } catch (const varnek::FormatError&) {
        return 0;
    }
    promise(varnek::catalogBase64(bytes).toLatin1() == text, "an accepted text is canonical");
    promise(bytes.size() == qsizetype(size) * 3 / 4, "the bytes fill every full sextet");
    // The length check refuses every other length and takes this one.
    promise(varnek::catalogBytes(text, bytes.size()) == bytes, "the right length is taken");
    try {
        varnek::catalogBytes(text, bytes.size() + 1);
        promise(false, "another length is refused");
    } catch (const varnek::FormatError&) {
    }
    return 0;
}
