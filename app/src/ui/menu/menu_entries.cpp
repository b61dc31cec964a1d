/*
 * Decides which entries the menu lists, and gives entries and groups their fixed text keys.
 * menuGroups() works from the policy and the localStations flag alone and keeps no state, so a
 * caller has to ask again when the policy changes.
 */
#include "ui/menu/menu_entries.h"

#include "services/cloud/cloud_policy.h"

namespace varnek {

QString menuKey(MenuEntry entry) {
    // Indexed by the enum's value, so the order must match MenuEntry exactly: drill has value 7
    // and finds the eighth string. A new entry needs its key at the same position, or the keys
    // after it shift.
    static const char* const kKeys[] = {"settings",      "notifications", "mapInfo",     "terms",
                                        "sourceStatus",  "plugins",       "dmdata",      "drill",
                                        "cencIntensity", "jmaShindo",     "shakeMap",    "typhoon",
                                        "localStations", "live",          "momentTensor"};
    return QString::fromLatin1(kKeys[static_cast<int>(entry)]);
}

QString menuKey(MenuGroup group) {
    // Same rule as above, in the order of MenuGroup.
    static const char* const kKeys[] = {"frequentlyUsed", "dataAndTools", "liveAndAdvanced"};
    return QString::fromLatin1(kKeys[static_cast<int>(group)]);
}

QList<MenuGroupEntries> menuGroups(const CloudPolicy& policy, bool localStations) {
    auto allows = [&policy](const char* feature) {
        return policy.allows(QString::fromLatin1(feature));
    };
    auto source = [&policy](const char* id) { return policy.source(QString::fromLatin1(id)); };
    // Appends, so the order of the calls below is the order in the menu.
    auto shown = [](QList<MenuEntry>& list, bool when, MenuEntry entry) {
        if (when) {
            list.append(entry);
        }
    };

    MenuGroupEntries frequent{MenuGroup::frequentlyUsed, {}};
    shown(frequent.entries, true, MenuEntry::settings);
    shown(frequent.entries, allows("notifications"), MenuEntry::notifications);
    shown(frequent.entries, allows("map"), MenuEntry::mapInfo);
    shown(frequent.entries, true, MenuEntry::terms);

    MenuGroupEntries tools{MenuGroup::dataAndTools, {}};
    shown(tools.entries, allows("sourceStatus"), MenuEntry::sourceStatus);
    shown(tools.entries, allows("plugins"), MenuEntry::plugins);
    shown(tools.entries, allows("dmdata") && source("dmdata"), MenuEntry::dmdata);
    // The policy's feature name can differ from the entry's key: drill follows "training" and
    // jmaShindo follows "jmaIntensity".
    shown(tools.entries, allows("training"), MenuEntry::drill);
    shown(tools.entries, allows("cencIntensity") && source("cencList"), MenuEntry::cencIntensity);
    shown(tools.entries, allows("jmaIntensity"), MenuEntry::jmaShindo);
    shown(tools.entries, allows("shakeMap"), MenuEntry::shakeMap);
    shown(tools.entries, allows("typhoon"), MenuEntry::typhoon);
    // Needs the caller's flag, two features and the source together; one missing hides the entry.
    shown(tools.entries,
          localStations && allows("localStation") && source("localStation") && allows("stations"),
          MenuEntry::localStations);

    MenuGroupEntries live{MenuGroup::liveAndAdvanced, {}};
    shown(live.entries, allows("live"), MenuEntry::live);
    shown(live.entries, allows("momentTensor"), MenuEntry::momentTensor);

    QList<MenuGroupEntries> groups{frequent, tools};
    if (!live.entries.isEmpty()) {
        groups.append(live);
    }
    return groups;
}

}  // namespace varnek
