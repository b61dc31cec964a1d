/*
 * Replaces "${name}" placeholders in transport texts with values from the configuration, the
 * environment, the plugin folder and the clock. expandTemplate and environmentNames share one
 * pattern and trim names alike, so the variables listed are those that expansion looks up.
 */
#include "plugins/runtime/plugin_template.h"

#include <QRegularExpression>

#include <nlohmann/json.hpp>

#include "clock/iso_time.h"
#include "io/number_text.h"

namespace varnek::plugin_template {

namespace {

QString textForm(const nlohmann::ordered_json& value) {
    if (value.is_string()) {
        return QString::fromStdString(value.get<std::string>());
    }
    if (value.is_boolean()) {
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    }
    if (value.is_number()) {
        return numberText(value.get<double>());
    }
    // Null, arrays and objects have no text form and expand to nothing.
    return {};
}

QString valueOf(const QString& name, const nlohmann::ordered_json& config, const QString& pluginDir,
                qint64 nowMs) {
    static const QString kConfig = QStringLiteral("config.");
    static const QString kEnv = QStringLiteral("env.");
    if (name.startsWith(kConfig)) {
        // The rest of the name is one top-level key, dots included: "config.a.b" looks up "a.b",
        // not "b" inside "a".
        const std::string key = name.mid(kConfig.size()).toStdString();
        const auto found = config.is_object() ? config.find(key) : config.end();
        return found == config.end() ? QString() : textForm(*found);
    }
    if (name.startsWith(kEnv)) {
        return qEnvironmentVariable(name.mid(kEnv.size()).toLocal8Bit().constData());
    }
    if (name == QStringLiteral("plugin.dir")) {
        return pluginDir;
    }
    if (name == QStringLiteral("now")) {
        return QString::number(nowMs);
    }
    if (name == QStringLiteral("now.iso")) {
        return iso_time::format(nowMs);
    }
    return {};
}

// A name needs at least one character and a closing brace, so "${}" and an unclosed "${now" stay
// in the text as written.
const QRegularExpression& placeholderPattern() {
    static const QRegularExpression kPlaceholder(QStringLiteral(R"(\$\{([^}]+)\})"));
    return kPlaceholder;
}

}  // namespace

// Works in one pass, so a "${...}" inside an inserted value is not expanded again. With nowMs 7,
// "a${now}b" matches from 1 to 7: "a" is copied, "7" is added, copied becomes 7, and the remaining
// "b" gives "a7b".
QString expandTemplate(const QString& text, const nlohmann::ordered_json& config,
                       const QString& pluginDir, qint64 nowMs) {
    QString expanded;
    qsizetype copied = 0;
    QRegularExpressionMatchIterator matches = placeholderPattern().globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        expanded += QStringView(text).mid(copied, match.capturedStart() - copied);
        expanded += valueOf(match.captured(1).trimmed(), config, pluginDir, nowMs);
        copied = match.capturedEnd();
    }
    expanded += QStringView(text).mid(copied);
    return expanded;
}

QStringList environmentNames(const PluginTransport& transport) {
    static const QString kEnv = QStringLiteral("env.");
    // The order of these texts sets the order of the result; a missing url, body or command adds
    // an empty text, which matches nothing.
    QStringList texts{transport.url.value_or(QString())};
    texts.append(transport.headers.values());
    texts.append(transport.body.value_or(QString()));
    texts.append(transport.command.value_or(QString()));
    texts.append(transport.args);
    QStringList names;
    for (const QString& text : texts) {
        QRegularExpressionMatchIterator matches = placeholderPattern().globalMatch(text);
        while (matches.hasNext()) {
            const QString name = matches.next().captured(1).trimmed();
            // Names are kept without the "env." prefix, so the duplicate check must compare them
            // without it too.
            if (name.startsWith(kEnv) && !names.contains(name.mid(kEnv.size()))) {
                names.append(name.mid(kEnv.size()));
            }
        }
    }
    return names;
}

}  // namespace varnek::plugin_template
