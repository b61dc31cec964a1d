#pragma once

#include <QString>

namespace varnek {

class AppVersion {
public:
    // The build number: the makers' service admits builds from its policy's minimum on.
    static constexpr int kBuildNumber = 86;

    // The version label shown to the user and recorded in device.json.
    static QString label() { return QStringLiteral("v2.5.47+86 LTS"); }
    // The bare version number the makers' service is told.
    static QString number() { return QStringLiteral("2.5.47"); }
};

}  // namespace varnek
