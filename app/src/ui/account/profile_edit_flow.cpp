/*
 * Runs the profile edit as one coroutine: choose what to do with the avatar, edit the text fields,
 * then save everything in one call. Nothing is stored before that last step, so leaving earlier
 * changes nothing.
 */
#include "ui/account/profile_edit_flow.h"

#include "services/account/cloud_avatar_picker.h"
#include "state/sources/cloud_providers.h"
#include "ui/account/account_dialogs.h"
#include "ui/account/account_security_texts.h"
#include "ui/account/cloud_center_texts.h"

namespace varnek::profile_edit {

namespace texts = account_security_texts;

// Both arguments are taken by value, so the coroutine's own copies last through its suspensions.
QCoro::Task<void> editProfile(account_flows::FlowContext context, CloudProfile profile) {
    const auto text = [&context](const LocalizedText& localized) {
        return localized.in(context.language).toString();
    };
    const QStringList avatarChoices{text(texts::kChooseImage), text(texts::kRemoveAvatar)};
    const std::optional<int> choice =
        co_await account_dialogs::askChoice(*context.page, text(texts::kAvatar), avatarChoices);
    // The page can be destroyed while a dialog is awaited, so it is tested again after a wait
    // before being dereferenced.
    if (!context.page) {
        co_return;
    }
    QString avatar = profile.avatar;
    // The numbers are positions in avatarChoices. A dismissed dialog gives no value, matches
    // neither and goes on with the current avatar.
    if (choice == 0) {
        const std::optional<QString> picked =
            co_await cloud_avatar_picker::pickCloudAvatar(*context.page, text(texts::kChooseImage));
        // Cancelling the image picker also keeps the current avatar.
        avatar = picked.value_or(profile.avatar);
    } else if (choice == 1) {
        avatar.clear();
    }
    if (!context.page) {
        co_return;
    }
    const QList<account_dialogs::DialogField> fields{{text(texts::kNickname), profile.nickname},
                                                     {text(texts::kBio), profile.bio},
                                                     {text(texts::kProfileColor), profile.accent}};
    const std::optional<QStringList> values = co_await account_dialogs::askFields(
        *context.page, text(cloud_center_texts::kEditProfile), fields);
    if (!values || !context.page) {
        co_return;
    }
    // The values come back in the order of fields: nickname, bio, colour. Only the colour is
    // trimmed.
    co_await context.scope->read(cloudAccountProvider)
        .saveProfile(values->at(0), values->at(1), values->at(2).trimmed(), avatar);
}

}  // namespace varnek::profile_edit
