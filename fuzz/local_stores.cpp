// The records the program keeps on the user's machine: device.json in the data folder, and the
// account session and DMDATA credentials in the secure store (or the older credentials file),
// and plugins_state.json in the plugin folder. Another program, a full disk or an older version
// can leave any bytes there. The first byte picks the record: 0 device.json, 1 the session, 2 the
// credentials, 3 the plugin store. A record that reads writes back to one that reads the same;
// one that does not read gives none (the credentials: an unbound record; the plugin store: the
// empty store), and never an error.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include "config/device_record.h"
#include "fuzz_promise.h"
#include "plugins/state/plugin_store_data.h"
#include "services/account/cloud_session_record.h"
#include "services/dmdata/auth/dmdata_credentials.h"

namespace {

using namespace varnek;
using fuzz::promise;

// The years ISO 8601 writes with four digits; the program only ever stores the present.
bool writableInstant(qint64 ms) {
    const QDateTime instant = QDateTime::fromMSecsSinceEpoch(ms);
    return instant.date().year() >= 1 && instant.date().year() <= 9999;
}

void readDevice(const QByteArray& content) {
    const std::optional<DeviceIdentity> identity = device_record::parse(content);
    if (!identity) {
        return;
    }
    promise(device_record::isValidId(identity->deviceId), "a stored identity has a valid id");
    DeviceIdentity kept = *identity;
    kept.host = identity->host.value_or(QString());
    kept.createdAt = identity->createdAt.value_or(0);
    if (writableInstant(*kept.createdAt)) {
        promise(device_record::parse(device_record::encode(kept)) == kept,
                "an identity written back reads the same");
    }
}

void readSession(const QByteArray& content) {
    const std::optional<CloudSessionRecord> session =
        CloudSessionRecord::parse(QString::fromUtf8(content));
    promise(!session || CloudSessionRecord::parse(session->toText()) == session,
            "a session written back reads the same");
}

void readCredentials(const QByteArray& content) {
    const DmdataCredentials record = DmdataCredentials::fromStoredText(content);
    const QByteArray written = QByteArray::fromStdString(record.toJson().dump());
    promise(DmdataCredentials::fromStoredText(written) == record,
            "credentials written back read the same");
}

void readPluginStore(const QByteArray& content) {
    const PluginStoreData store = PluginStoreData::decode(content);
    for (const PluginState& state : store.states.values) {
        if (state.lastUpdate && !writableInstant(state.lastUpdate->toMSecsSinceEpoch())) {
            return;
        }
    }
    promise(PluginStoreData::decode(store.encode()) == store,
            "a plugin store written back reads the same");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const QByteArray content(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    switch (data[0] % 4) {
        case 0:
            readDevice(content);
            break;
        case 1:
            readSession(content);
            break;
        case 2:
            readCredentials(content);
            break;
        default:
            readPluginStore(content);
            break;
    }
    return 0;
}
