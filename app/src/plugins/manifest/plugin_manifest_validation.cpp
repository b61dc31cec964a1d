// PluginManifest::validate: the checks a manifest must pass before its plugin runs.

#include <QUrl>

#include "plugins/manifest/plugin_manifest.h"

namespace varnek {

namespace {

// "^[a-z0-9][a-z0-9._-]{1,63}$", the whole id as read, untrimmed.
bool isPluginId(const QString& id) {
    // Compares with ASCII ranges, so a lower-case letter such as "é" is refused, which
    // QChar::isLower would accept.
    const auto isLowerOrDigit = [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
    };
    // The size test comes first because front() must not be called on an empty string. The limits
    // 2 and 64 are the first character plus the pattern's 1 to 63 others.
    if (id.size() < 2 || id.size() > 64 || !isLowerOrDigit(id.front())) {
        return false;
    }
    // The first character is already checked and follows a stricter rule: "a-" passes, "-a" does
    // not.
    for (const QChar c : QStringView(id).sliced(1)) {
        if (!isLowerOrDigit(c) && c != u'.' && c != u'_' && c != u'-') {
            return false;
        }
    }
    return true;
}

void checkFileTransport(const PluginTransport& transport, QStringList& errors) {
    // A missing or blank file gives this message alone; the path check runs only when there is a
    // text to look at.
    if (!transport.file || transport.file->trimmed().isEmpty()) {
        errors.append(QStringLiteral("transport.type=file 时必须提供 transport.file。"));
    } else if (PluginManifest::isUnsafeRelativePath(*transport.file)) {
        errors.append(QStringLiteral("transport.file 不能包含 .. 或绝对路径。"));
    }
}

// Both URL transports take any of the four schemes.
void checkUrlTransport(const PluginManifest& manifest, QStringList& errors) {
    const std::optional<QString>& url = manifest.transport.url;
    // A missing url is parsed as an empty text, which has no scheme and so fails the next test;
    // the message then shows "null".
    const QUrl parsed(url.value_or(QString()), QUrl::TolerantMode);
    // The host test also catches an address written without its scheme: in "localhost:8080/x" the
    // part before the colon is taken as the scheme, and no host is left.
    if (!parsed.isValid() || parsed.scheme().isEmpty() || parsed.host().isEmpty()) {
        errors.append(QStringLiteral("transport.url 不是合法 URL：") +
                      url.value_or(QStringLiteral("null")));
        // Each later check relies on the earlier one, so a URL adds at most one message.
        return;
    }
    static const QStringList kSchemes{QStringLiteral("http"), QStringLiteral("https"),
                                      QStringLiteral("ws"), QStringLiteral("wss")};
    if (!kSchemes.contains(parsed.scheme().toLower())) {
        errors.append(QStringLiteral("transport.url 只支持 http/https/ws/wss。"));
        return;
    }
    const QString host = parsed.host().toLower();
    if (!manifest.permissions.allowsHost(host)) {
        errors.append(QStringLiteral("主机 ") + host +
                      QStringLiteral(" 不在 permissions.hosts 白名单内。"));
    }
}

// These checks do not stop one another: with no command and no process permission, two messages
// are added.
void checkProcessTransport(const PluginManifest& manifest, QStringList& errors) {
    const std::optional<QString>& command = manifest.transport.command;
    if (!command || command->trimmed().isEmpty()) {
        errors.append(QStringLiteral("transport.type=process 时必须提供 transport.command。"));
    }
    if (!manifest.permissions.process) {
        errors.append(
            QStringLiteral("使用 process 通道必须在 permissions.process 显式设为 true。"));
    }
    // A missing command becomes an empty text here, which passes, so it is not reported a second
    // time.
    if (PluginManifest::isUnsafeRelativePath(command.value_or(QString()))) {
        errors.append(QStringLiteral("transport.command 不能带路径穿越。"));
    }
}

}  // namespace

ManifestValidation PluginManifest::validate() const {
    QStringList errors;
    if (schema != 1) {
        errors.append(
            QStringLiteral("schema 必须是 1（当前 %1），版本不匹配无法加载。").arg(schema));
    }
    if (!isPluginId(id)) {
        errors.append(QStringLiteral(
            "id 非法：只允许小写字母/数字/点/下划线/连字符，长度 2-64，且以字母数字开头。"));
    }
    if (name.trimmed().isEmpty()) {
        errors.append(QStringLiteral("name 不能为空。"));
    }
    if (version.trimmed().isEmpty()) {
        errors.append(QStringLiteral("version 不能为空。"));
    }
    // Only the fields of the chosen transport are checked. A url left in a file transport, for
    // example, is not looked at.
    switch (transport.type) {
        case PluginTransportType::file:
            checkFileTransport(transport, errors);
            break;
        case PluginTransportType::http:
        case PluginTransportType::websocket:
            checkUrlTransport(*this, errors);
            break;
        case PluginTransportType::process:
            checkProcessTransport(*this, errors);
            break;
    }
    QStringList seenKeys;
    for (const PluginSettingDef& setting : settings) {
        // The first use of a key passes and each repeat is reported, so a key given three times
        // adds two messages. The comparison is case-sensitive: "Token" and "token" are different
        // keys.
        if (setting.key.isEmpty() || seenKeys.contains(setting.key)) {
            errors.append(QStringLiteral("settings 里存在空 key 或重复 key：") + setting.key);
        }
        seenKeys.append(setting.key);
    }
    return {errors};
}

}  // namespace varnek
