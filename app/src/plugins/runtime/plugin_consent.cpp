/*
 * Ties the user's agreement to a hash of what a manifest asks for, so a later manifest with
 * another ask no longer matches the kept hash. The record behaves as a value: granting, revoking
 * and pruning each return a changed copy, and nothing takes effect until the caller keeps and
 * writes that copy. Decoding and encoding carry the same id-to-hash map through JSON text.
 */
#include "plugins/runtime/plugin_consent.h"

#include <QCryptographicHash>

#include <string_view>

#include "io/json/ordered_json_reader.h"
#include "plugins/protocol/plugin_protocol.h"

namespace varnek {

bool PluginConsentData::isNeeded(const PluginManifest& manifest) {
    return manifest.permissions.process || manifest.permissions.alerts ||
           manifest.transport.type == PluginTransportType::process;
}

QString PluginConsentData::fingerprintOf(const PluginManifest& manifest) {
    // Only what decides what runs and what alerts: a new version, name or description of the
    // same program keeps the agreement.
    const nlohmann::ordered_json transport = manifest.transport.toJson();
    // The hash covers the dumped text itself, so renaming a key here or changing the dump's
    // arguments makes the kept fingerprints mismatch, and users have to agree again.
    PluginJson ask = PluginJson::object();
    ask["id"] = manifest.id.toStdString();
    ask["type"] = transport.at("type");
    // A transport without a command is hashed with null, which differs from an empty command
    // string.
    ask["command"] = transport.contains("command") ? transport.at("command") : PluginJson();
    ask["args"] = transport.at("args");
    ask["permissions"] = manifest.permissions.toJson();
    const std::string canonical = ask.dump(-1, ' ', true);
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArrayView(canonical.data(), qsizetype(canonical.size())),
                                 QCryptographicHash::Sha256)
            .toHex());
}

bool PluginConsentData::allows(const PluginManifest& manifest) const {
    // An id with no kept fingerprint yields none, which equals no hash, so an unknown plugin that
    // needs consent is refused.
    return !isNeeded(manifest) || fingerprints.valueAt(manifest.id) == fingerprintOf(manifest);
}

PluginConsentData PluginConsentData::granting(const PluginManifest& manifest) const {
    PluginConsentData granted = *this;
    granted.fingerprints.insert(manifest.id, fingerprintOf(manifest));
    return granted;
}

PluginConsentData PluginConsentData::revoking(const QString& id) const {
    PluginConsentData revoked = *this;
    revoked.fingerprints.remove(id);
    return revoked;
}

PluginConsentData PluginConsentData::keepingOnly(const QStringList& ids) const {
    PluginConsentData kept;
    // Walks the record, not ids, so the kept consents stay in their old order and ids without a
    // consent add nothing.
    for (const QString& id : fingerprints.order) {
        if (ids.contains(id)) {
            kept.fingerprints.insert(id, fingerprints.values.value(id));
        }
    }
    return kept;
}

PluginConsentData PluginConsentData::decode(QByteArrayView text) {
    if (text.trimmed().isEmpty()) {
        return {};
    }
    const ordered_json_reader::Reading reading =
        ordered_json_reader::read(std::string_view(text.data(), std::size_t(text.size())));
    if (!reading.value) {
        return {};
    }
    PluginConsentData consent;
    if (const PluginJson& consents = plugin_protocol::member(*reading.value, "consents");
        consents.is_object()) {
        // Entries are judged one by one: a value of 63 characters is dropped while its neighbours
        // stay.
        for (const auto& [id, value] : consents.items()) {
            // A fingerprint is what fingerprintOf writes; anything else agrees to nothing.
            if (value.is_string() && value.get_ref<const std::string&>().size() == 64) {
                consent.fingerprints.insert(QString::fromStdString(id),
                                            QString::fromStdString(value.get<std::string>()));
            }
        }
    }
    return consent;
}

QByteArray PluginConsentData::encode() const {
    PluginJson json = PluginJson::object();
    json["version"] = 1;
    PluginJson& consents = json["consents"] = PluginJson::object();
    for (const QString& id : fingerprints.order) {
        consents[id.toStdString()] = fingerprints.values.value(id).toStdString();
    }
    // With replace, invalid UTF-8 in an id becomes a replacement character; the default handler
    // would throw.
    return QByteArray::fromStdString(
        json.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

}  // namespace varnek
