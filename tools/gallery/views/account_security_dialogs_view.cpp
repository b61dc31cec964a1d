// The account panel's dialogs as the flows open them: the authenticator key with its code field,
// the recovery codes, the devices with the current one disabled, and the deletion with two-step
// verification on.

#include "dialog_shot.h"
#include "gallery_registry.h"
#include "ui/account/account_dialogs.h"
#include "ui/account/account_security_texts.h"
#include "ui/account/cloud_center_texts.h"

namespace varnek::gallery {
namespace {

namespace security_texts = account_security_texts;

// Registers four account dialogs as gallery views, each opened with fixed sample content. Every
// factory returns a DialogShot holding a function that, given an owner widget, opens the dialog
// and returns its task. Titles and labels go through shotText to get the context's language, while
// codes and device names are literals. The dialogs that would answer with a value are wrapped in
// ignoreAnswer or ignoreChoice, so that each function hands back a plain task.
QString shotText(const GalleryContext& context, const LocalizedText& text) {
    return text.in(context.language).toString();
}

// Turns a task with a result into one without, dropping the answer. The task is taken by value so
// that it lives in this coroutine's frame until it completes; a reference could outlast its
// temporary.
QCoro::Task<void> ignoreAnswer(QCoro::Task<std::optional<QStringList>> answer) {
    co_await std::move(answer);
}
// The same adapter for dialogs that answer with an index instead of texts.
QCoro::Task<void> ignoreChoice(QCoro::Task<std::optional<int>> answer) {
    co_await std::move(answer);
}

const GalleryRegistration kTwoStepKey{
    QStringLiteral("account_two_step_key"), QSize(420, 300), [](const GalleryContext& context) {
        // The context is captured by value because the factory's own parameter is gone once the
        // factory has returned.
        return std::make_unique<DialogShot>([context](QWidget& owner) {
            return ignoreAnswer(account_dialogs::askFields(
                owner, shotText(context, security_texts::kEnableTwoStep),
                {{shotText(context, security_texts::kCode)}},
                shotText(context, security_texts::kAddKeyHelp) +
                    QStringLiteral("\n\nJBSWY3DPEHPK3PXPJBSWY3DPEHPK3PXP")));
        });
    }};

const GalleryRegistration kRecoveryCodes{
    QStringLiteral("account_recovery_codes"), QSize(420, 380), [](const GalleryContext&) {
        // Nothing here depends on the language, so no context is captured, and the task is
        // returned as it is, without an adapter.
        return std::make_unique<DialogShot>([](QWidget& owner) {
            return account_dialogs::showRecoveryCodes(
                owner, {QStringLiteral("k7m2q-x4b9t"), QStringLiteral("pz3ve-9wq6h"),
                        QStringLiteral("a2c4e-6g8j0"), QStringLiteral("rt5yu-1io3p"),
                        QStringLiteral("lk9jh-7gf5d"), QStringLiteral("mn2bv-4cx6z"),
                        QStringLiteral("qw8er-0ty2u"), QStringLiteral("as4df-6gh8j"),
                        QStringLiteral("zx1cv-3bn5m"), QStringLiteral("po7iu-9yt1r")});
        });
    }};

const GalleryRegistration kDevices{
    QStringLiteral("account_devices"), QSize(420, 260), [](const GalleryContext& context) {
        return std::make_unique<DialogShot>([context](QWidget& owner) {
            // Formatted from the fixed gallery instant and not from today's date, so the picture
            // stays the same from run to run.
            const QString date = account_dialogs::mediumDate(kGalleryInstantMs, context.language);
            // Only the first option, the current device, passes false as its second member; the
            // other two leave that member at its default, the disabled tablet included, which
            // differs by its text alone.
            return ignoreChoice(account_dialogs::askChoice(
                owner, shotText(context, cloud_center_texts::kDevices),
                QList<account_dialogs::ChoiceOption>{
                    {QStringLiteral("7c1e0b5a9d · ") +
                         shotText(context, security_texts::kCurrentDevice),
                     false},
                    {QStringLiteral("office-laptop · ") + date},
                    {QStringLiteral("old-tablet · ") +
                     shotText(context, cloud_center_texts::kDisabled)}}));
        });
    }};

const GalleryRegistration kDeleteAccount{
    QStringLiteral("account_delete"), QSize(420, 300), [](const GalleryContext& context) {
        return std::make_unique<DialogShot>([context](QWidget& owner) {
            // The password field sets its third member to true and has an empty second one; the
            // code field below it gives just a label.
            return ignoreAnswer(account_dialogs::askFields(
                owner, shotText(context, cloud_center_texts::kDeleteAccount),
                {{shotText(context, security_texts::kPassword), {}, true},
                 {shotText(context, security_texts::kCode)}},
                shotText(context, security_texts::kDeleteAccountHelp)));
        });
    }};

}  // namespace
}  // namespace varnek::gallery
