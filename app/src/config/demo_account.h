#pragma once

#include <QProcessEnvironment>
#include <QString>

#include <optional>

namespace varnek {

// The account a demo run signs in with, from VARNEK_DEMO_ACCOUNT: compact JSON
// {"user", "password", "captcha"}, the captcha being the fixed code that a stand-in of the
// service accepts for every captcha.
struct DemoAccount {
    static constexpr auto kEnvironmentVariable = "VARNEK_DEMO_ACCOUNT";

    QString user;
    QString password;
    QString captcha;

    // None when the variable is unset; a value that is not such an object is logged and
    // gives none, so a broken demo set-up shows the ordinary sign-in page.
    static std::optional<DemoAccount> fromEnvironment(const QProcessEnvironment& environment);
    static std::optional<DemoAccount> parse(const QByteArray& json);
};

}  // namespace varnek
