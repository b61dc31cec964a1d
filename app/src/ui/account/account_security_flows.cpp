/*
 * Runs the account page's security dialogs as coroutines that alternate between asking the user
 * and calling the account service. A flow collects its input with askFields or askChoice, sends a
 * JSON body through call, and then sets the runner's message or reloads the profile. The context
 * is taken by value, so a copy lives in the coroutine frame, and its page pointer is tested after
 * an await before the page, the scope or the runner is used again. A cancelled dialog ends a flow
 * silently, while an exception travels up to whoever awaits it.
 */
#include "ui/account/account_security_flows.h"

#include <QUrl>

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "io/json/json_members.h"
#include "services/account/cloud_preferences.h"
#include "state/settings_provider.h"
#include "state/sources/cloud_providers.h"
#include "ui/account/account_action_runner.h"
#include "ui/account/account_dialogs.h"
#include "ui/account/account_security_texts.h"
#include "ui/account/cloud_center_texts.h"
#include "ui/settings/save_failure_notice.h"

namespace varnek::account_flows {

namespace {

namespace texts = account_security_texts;
using account_dialogs::askChoice;
using account_dialogs::askFields;
using account_dialogs::ChoiceOption;
using account_dialogs::DialogField;
using nlohmann::json;
using nlohmann::ordered_json;

QString text(const FlowContext& context, const LocalizedText& localized) {
    return localized.in(context.language).toString();
}

DialogField passwordField(const FlowContext& context) {
    return {text(context, texts::kPassword), {}, true};
}

// The obscured flag keeps its default of false, so the code stays readable while it is typed.
DialogField codeField(const FlowContext& context) {
    return {text(context, texts::kCode)};
}

// Dereferences the raw scope pointer, so after an await a caller tests the page before coming
// here.
CloudAccount& account(const FlowContext& context) {
    return context.scope->read(cloudAccountProvider);
}

// Not a coroutine: a default argument of a coroutine is destroyed twice by GCC 12. For the same
// compiler the flows below name each braced list before awaiting a call that takes it: inside a
// co_await expression GCC 12 refuses one ("array used as initializer").
QCoro::Task<json> call(const FlowContext& context, QString path, QByteArray method,
                       std::optional<ordered_json> body = std::nullopt) {
    return account(context).authorized(std::move(path),
                                       AccountCall{std::move(method), std::move(body)});
}

// A value as a list line shows it: a text as itself, anything else as its JSON text.
QString shownValue(const json& value) {
    // dump() would put quotes around a text, so texts are unwrapped first: "abc" shows as abc, and
    // the number 7 as 7.
    return value.is_string() ? QString::fromStdString(value.get<std::string>())
                             : QString::fromStdString(value.dump());
}

// True only for the JSON number 1. A missing key, a text "1" and a JSON true all give false, since
// nlohmann does not count a boolean as a number.
bool isOne(const json& entry, const char* key) {
    const auto found = entry.find(key);
    return found != entry.end() && found->is_number() && *found == 1;
}

// Two round trips: the password buys a secret and a challenge, then a code made from the secret is
// sent back with that challenge. The page must be alive on entry, as the first dialog dereferences
// it untested.
QCoro::Task<void> enableTwoStep(FlowContext context) {
    const QString title = text(context, texts::kEnableTwoStep);
    const QList<DialogField> passwordOnly{passwordField(context)};
    const std::optional<QStringList> password =
        co_await askFields(*context.page, title, passwordOnly);
    if (!password || !context.page) {
        co_return;
    }
    ordered_json start{{"password", password->at(0).toStdString()}};
    const json started =
        co_await call(context, QStringLiteral("mfa/start"), "POST", std::move(start));
    const QString secret = json_members::requireText(started, "secret");
    const QString challenge = json_members::requireText(started, "challenge");
    if (!context.page) {
        co_return;
    }
    const QList<DialogField> codeOnly{codeField(context)};
    // The secret goes into the help text because the dialog makes that selectable, so the user can
    // copy the key into an authenticator.
    const std::optional<QStringList> code =
        co_await askFields(*context.page, title, codeOnly,
                           text(context, texts::kAddKeyHelp) + QStringLiteral("\n\n") + secret);
    if (!code || !context.page) {
        co_return;
    }
    // The challenge goes back unchanged, which links this request to the answer of mfa/start.
    ordered_json enable{{"challenge", challenge.toStdString()},
                        {"code", code->at(0).toStdString()}};
    const json enabled =
        co_await call(context, QStringLiteral("mfa/enable"), "POST", std::move(enable));
    const QStringList recoveryCodes = json_members::requireTextList(enabled, "recoveryCodes");
    if (!context.page) {
        co_return;
    }
    // Verification is already on at the service by now. If the page goes while the codes are
    // showing, only the profile reload is skipped.
    co_await account_dialogs::showRecoveryCodes(*context.page, recoveryCodes);
    if (context.page) {
        co_await account(context).refreshProfile();
    }
}

QCoro::Task<void> disableTwoStep(FlowContext context) {
    const QList<DialogField> passwordAndCode{passwordField(context), codeField(context)};
    const std::optional<QStringList> values =
        co_await askFields(*context.page, text(context, texts::kDisableTwoStep), passwordAndCode);
    if (!values || !context.page) {
        co_return;
    }
    // The indices follow the order of passwordAndCode above; reordering the fields means changing
    // both.
    ordered_json disable{{"password", values->at(0).toStdString()},
                         {"code", values->at(1).toStdString()}};
    co_await call(context, QStringLiteral("mfa/disable"), "POST", std::move(disable));
    if (context.page) {
        co_await account(context).refreshProfile();
    }
}

// The state is picked by precedence: current device, then revoked, then the date of the last
// login. An entry with device_id "abc", current true and revoked 1 therefore reads "abc · Current
// device". last_login is required only in the final case, and is taken as milliseconds since the
// epoch.
QString deviceLine(const FlowContext& context, const json& entry) {
    const auto id = entry.find("device_id");
    QString state;
    // Compares with a JSON true, so a number 1 does not count here, unlike the revoked member,
    // which isOne reads as a number.
    if (const auto current = entry.find("current"); current != entry.end() && *current == true) {
        state = text(context, texts::kCurrentDevice);
    } else if (isOne(entry, "revoked")) {
        state = text(context, cloud_center_texts::kDisabled);
    } else {
        state = account_dialogs::mediumDate(json_members::requireInteger(entry, "last_login"),
                                            context.language);
    }
    return (id != entry.end() ? shownValue(*id) : QString()) + QStringLiteral(" · ") + state;
}

QString backupLine(const FlowContext& context, const json& entry) {
    const auto label = entry.find("label");
    // The automatic mark wins over the label: an entry with automatic 1 and label "x" shows the
    // automatic backups text. With neither, the name is empty and only the separator and date
    // remain.
    const QString name = isOne(entry, "automatic")
                             ? text(context, cloud_center_texts::kAutomaticBackups)
                         : label != entry.end() ? shownValue(*label)
                                                : QString();
    return name + QStringLiteral("  ·  ") +
           account_dialogs::mediumDate(json_members::requireInteger(entry, "created_at"),
                                       context.language);
}

// A backup's id, a text or a whole number, as the service names it in a path.
QString backupId(const json& entry) {
    const auto id = entry.find("id");
    // An id of 12 becomes "12". Whatever is not a whole number goes on to requireText, so 12.5 is
    // not formatted here.
    if (id != entry.end() && id->is_number_integer()) {
        return QString::number(id->get<qint64>());
    }
    return json_members::requireText(entry, "id");
}

// Turns the enum into the code that saveFailureNoticeTexts takes; the arguments stand in the order
// Chinese, English, Japanese, Korean.
QString languageCode(TextLanguage language) {
    return inLanguage<QString>(language, QStringLiteral("zh"), QStringLiteral("en"),
                               QStringLiteral("ja"), QStringLiteral("ko"));
}

QCoro::Task<void> createBackup(FlowContext context) {
    const QString title = text(context, texts::kCreateBackup);
    const QList<DialogField> nameOnly{{text(context, texts::kBackupName)}};
    const std::optional<QStringList> name = co_await askFields(*context.page, title, nameOnly);
    if (!name || !context.page) {
        co_return;
    }
    // Read after the dialog, so the backup holds the settings in force when the user confirmed,
    // not those from when the dialog opened. The shared pointer keeps that state alive while it is
    // encoded.
    const std::shared_ptr<const Settings> settings = context.scope->read(settingsProvider).state();
    ordered_json backup{{"label", name->at(0).toStdString()},
                        {"settings", CloudPreferences::encode(*settings)}};
    co_await call(context, QStringLiteral("backups"), "POST", std::move(backup));
    if (context.page) {
        context.runner->setMessage(text(context, texts::kDone));
    }
}

// Takes its own copy of the entry, so nothing here depends on the list of the caller. Choice 0
// restores and choice 1 deletes, matching the order of the choices list.
QCoro::Task<void> restoreOrDelete(FlowContext context, json entry) {
    const QString label = json_members::requireText(entry, "label");
    const QString path = QStringLiteral("backups/") + pathSegment(backupId(entry));
    const QStringList choices{text(context, texts::kRestoreHere),
                              text(context, texts::kDeleteBackup)};
    const std::optional<int> chosen = co_await askChoice(*context.page, label, choices);
    if (!chosen || !context.page) {
        co_return;
    }
    if (*chosen == 1) {
        co_await call(context, path, "DELETE");
        if (context.page) {
            context.runner->setMessage(text(context, texts::kDone));
        }
        co_return;
    }
    const json backup = co_await call(context, path, "GET");
    if (!context.page) {
        co_return;
    }
    // A missing settings member becomes null here and fails the object test, so the flow throws
    // before anything is applied.
    const json settings = backup.value("settings", json());
    if (!settings.is_object()) {
        throw std::runtime_error("a backup without settings");
    }
    const SettingsService::SaveFailure failure =
        co_await context.scope->read(cloudPreferencesImportProvider).apply(settings);
    if (!context.page) {
        co_return;
    }
    // The restored values are in force either way; the user should know they were not kept.
    context.runner->setMessage(
        failure ? saveFailureNoticeTexts(languageCode(context.language), *failure).message
                : text(context, texts::kDone));
}

}  // namespace

// Percent-encoding yields plain ASCII bytes, so reading them as Latin-1 loses nothing; "a/b"
// becomes "a%2Fb".
QString pathSegment(const QString& id) {
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

// twoStep is the present state, not the wanted one: true leads to switching off, false to
// switching on.
QCoro::Task<void> configureMfa(FlowContext context, bool twoStep) {
    if (twoStep) {
        co_await disableTwoStep(std::move(context));
    } else {
        co_await enableTwoStep(std::move(context));
    }
}

QCoro::Task<void> devices(FlowContext context) {
    const json answer = co_await call(context, QStringLiteral("devices"), "GET");
    const json& list = json_members::requireArray(answer, "devices");
    if (!context.page) {
        co_return;
    }
    QList<ChoiceOption> options;
    // One option is added per entry, in order, so the chosen index can address the list directly.
    // The current device is shown disabled and cannot be revoked from itself; an entry without the
    // member stays selectable.
    for (const json& entry : list) {
        const auto current = entry.find("current");
        options.append(
            ChoiceOption{deviceLine(context, entry), current == entry.end() || *current != true});
    }
    const std::optional<int> chosen =
        co_await askChoice(*context.page, text(context, cloud_center_texts::kDevices), options);
    if (!chosen || !context.page) {
        co_return;
    }
    const json& entry = list.at(*chosen);
    const QString deviceId = json_members::requireText(entry, "device_id");
    const bool revoked = isOne(entry, "revoked");
    // The second dialog has a single button and doubles as the confirmation, since closing it
    // leaves the device as it was.
    const QStringList actions{
        text(context, revoked ? texts::kRestoreDevice : texts::kRevokeDevice)};
    const std::optional<int> action = co_await askChoice(*context.page, deviceId, actions);
    if (!action || !context.page) {
        co_return;
    }
    // Sends the opposite of the state just read: a device with revoked 1 is offered the restore
    // action and gets false, any other gets true.
    ordered_json revocation{{"revoked", !revoked}};
    co_await call(context, QStringLiteral("devices/") + pathSegment(deviceId), "PUT",
                  std::move(revocation));
    if (context.page) {
        context.runner->setMessage(text(context, texts::kDone));
    }
}

QCoro::Task<void> backups(FlowContext context) {
    const json answer = co_await call(context, QStringLiteral("backups"), "GET");
    const json list = json_members::requireArray(answer, "backups");
    if (!context.page) {
        co_return;
    }
    // Creating a backup takes index 0, which shifts the entries by one: choosing 3 means
    // list.at(2).
    QStringList options{text(context, texts::kCreateBackup)};
    for (const json& entry : list) {
        options.append(backupLine(context, entry));
    }
    const std::optional<int> chosen = co_await askChoice(
        *context.page, text(context, cloud_center_texts::kCloudBackups), options);
    if (!chosen || !context.page) {
        co_return;
    }
    if (*chosen == 0) {
        co_await createBackup(std::move(context));
    } else {
        co_await restoreOrDelete(std::move(context), list.at(*chosen - 1));
    }
}

// The code field exists only with two-step verification, so the second value may be read only
// under the same flag; otherwise an empty code is passed on.
QCoro::Task<void> deleteAccount(FlowContext context, bool twoStep) {
    QList<DialogField> fields{passwordField(context)};
    if (twoStep) {
        fields.append(codeField(context));
    }
    const std::optional<QStringList> values =
        co_await askFields(*context.page, text(context, cloud_center_texts::kDeleteAccount), fields,
                           text(context, texts::kDeleteAccountHelp));
    if (!values || !context.page) {
        co_return;
    }
    co_await account(context).deleteAccount(values->at(0), twoStep ? values->at(1) : QString());
}

}  // namespace varnek::account_flows
