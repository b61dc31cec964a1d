#pragma once

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "texts/localized_text.h"

namespace varnek {

class AccountActionRunner;
class ProviderScope;

// The account panel's dialog flows that talk to the account service: two-step verification,
// devices, cloud backups and deletion. Each is one action of the page's runner, which shows its
// failure; the dialogs open over the page, and once the page is gone a flow takes no further
// step. Passwords and codes typed here go into the request only.
namespace account_flows {

struct FlowContext {
    QPointer<QWidget> page;
    ProviderScope* scope = nullptr;
    AccountActionRunner* runner = nullptr;
    TextLanguage language = TextLanguage::en;
};

// Switches two-step verification on (password, the new key, a code, the recovery codes) or,
// when it is on, off (password and code); then reloads the profile.
QCoro::Task<void> configureMfa(FlowContext context, bool twoStep);
// Lists the signed-in devices; revokes one or lets a revoked one in again.
QCoro::Task<void> devices(FlowContext context);
// Lists the cloud backups; creates one of the current settings, restores or deletes one.
QCoro::Task<void> backups(FlowContext context);
// Deletes the account after the password (and a code with two-step verification); the
// account signs out only once the service agreed.
QCoro::Task<void> deleteAccount(FlowContext context, bool twoStep);

// An id from the service as one path segment: every reserved character percent-encoded, so
// that "a/../me" stays one segment.
QString pathSegment(const QString& id);

}  // namespace account_flows

}  // namespace varnek
