#pragma once

#include <qcoro/qcorotask.h>

#include "services/account/cloud_profile.h"
#include "ui/account/account_security_flows.h"

// The account panel's profile editing: the avatar (a picture from disk, or none), then the
// nickname, the bio and the profile colour, saved in one request.
namespace varnek::profile_edit {

// Nothing is saved when the user cancels the texts' dialog; a picked picture is dropped then.
QCoro::Task<void> editProfile(account_flows::FlowContext context, CloudProfile profile);

}  // namespace varnek::profile_edit
