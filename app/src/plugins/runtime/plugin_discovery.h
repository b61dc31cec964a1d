#pragma once

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include "plugins/state/installed_plugin.h"
#include "plugins/state/plugin_store_data.h"

// Finding the installed plugins in the plugin root: its folders that hold a plugin.json, and
// its .vke packages, each extracted into <root>/<id> first.
namespace varnek::plugin_discovery {

// A plugin.json that was read but failed its checks.
struct RejectedManifest {
    QString stateKey{};  // the manifest's id, or the folder's path when the id is empty
    QString errors{};    // the check's messages joined by "；"

    bool operator==(const RejectedManifest&) const = default;
};

struct Discovery {
    QList<InstalledPlugin> plugins{};  // in root order; the first entry with an id wins
    QList<RejectedManifest> rejected{};
};

// Creates the root (with its parents) and looks at its entries one level deep, in the order of
// their paths compared code unit by code unit. Links, and names starting with "." (a staging
// folder a crash left behind, the user's .git), are passed over. A package is extracted over
// <root>/<id> only when that folder is missing or came from another package (its marker holds
// another hash): a folder the user made is never overwritten, and the package is then skipped.
// A package that cannot be opened or extracted and a plugin.json that cannot be read or is no
// JSON are skipped. Configurations come from the store. Fails with
// std::filesystem::filesystem_error when the root cannot be created or listed.
QCoro::Task<Discovery> discover(QString root, PluginStoreData store);

}  // namespace varnek::plugin_discovery
