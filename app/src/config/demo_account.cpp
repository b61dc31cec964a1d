/*
 * Turns a JSON environment variable into sign-in details. fromEnvironment() tells an unset
 * variable, which passes silently, from an unusable one, which is logged, and parse() accepts only
 * an object whose three fields are all non-empty strings.
 */
#include "config/demo_account.h"

#include <QLoggingCategory>

#include <nlohmann/json.hpp>

namespace varnek {

namespace {

Q_LOGGING_CATEGORY(lcDemo, "varnek.app.demo")

}  // namespace

std::optional<DemoAccount> DemoAccount::fromEnvironment(const QProcessEnvironment& environment) {
    const QString name = QString::fromLatin1(kEnvironmentVariable);
    if (!environment.contains(name)) {
        return std::nullopt;
    }
    std::optional<DemoAccount> account = parse(environment.value(name).toUtf8());
    if (!account) {
        // Names the variable but leaves out its value, which may contain a password.
        qCWarning(lcDemo).noquote() << name
                                    << "is not {\"user\", \"password\", \"captcha\"}; no demo "
                                       "sign-in";
    }
    return account;
}

std::optional<DemoAccount> DemoAccount::parse(const QByteArray& json) {
    // The final false turns exceptions off: malformed text gives a discarded value, which is not
    // an object and so fails the next check.
    const nlohmann::json value = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    if (!value.is_object()) {
        return std::nullopt;
    }
    auto text = [&value](const char* key) -> std::optional<QString> {
        const auto found = value.find(key);
        // The type is checked before get_ref, which throws on a mismatch. A captcha given as the
        // number 1234 is refused, not converted.
        if (found == value.end() || !found->is_string() ||
            found->get_ref<const std::string&>().empty()) {
            return std::nullopt;
        }
        return QString::fromStdString(found->get<std::string>());
    };
    const std::optional<QString> user = text("user");
    const std::optional<QString> password = text("password");
    const std::optional<QString> captcha = text("captcha");
    if (!user || !password || !captcha) {
        return std::nullopt;
    }
    return DemoAccount{*user, *password, *captcha};
}

}  // namespace varnek
