/*
 * Derives from a page index what the desktop layout needs to know about it: the gating policy
 * feature, the rail destination, the sidebar and the title. The functions keep no state, so the
 * same arguments give the same answer. Page indexes and rail destinations are separate numberings,
 * and pageOfDestination and destinationOf translate between them.
 */
#include "ui/layout/desktop_pages.h"

#include <cmath>

#include "services/cloud/cloud_policy.h"

namespace varnek::desktop_pages {

namespace {

constexpr LocalizedText kDisplayName{u"Dovran防灾", u"Dovran Razaze", u"Dovran防災",
                                     u"Dovran 방재"};
constexpr LocalizedText kMapTitle{u"地图", u"Map", u"地図", u"지도"};
constexpr LocalizedText kEarthquakeTitle{u"地震", u"Earthquake", u"地震", u"지진"};
constexpr LocalizedText kTsunamiTitle{u"海啸", u"Tsunami", u"津波", u"쓰나미"};
constexpr LocalizedText kMenuTitle{u"菜单", u"Menu", u"メニュー", u"메뉴"};
constexpr LocalizedText kLiveTitle{u"NHK 直播", u"NHK Live", u"NHK ライブ", u"NHK 라이브"};
constexpr LocalizedText kMomentTensorTitle{u"矩张量 CMT", u"Moment tensor", u"メカニズム解 CMT",
                                           u"모멘트 텐서 CMT"};
constexpr LocalizedText kSubtitle{u"地震监测", u"Earthquake monitoring", u"地震監視",
                                  u"지진 모니터링"};

}  // namespace

std::optional<QString> featureOf(int page) {
    switch (page) {
        case kEarthquakes:
            return QStringLiteral("earthquakes");
        case kTsunami:
            return QStringLiteral("tsunami");
        case kNotifications:
            return QStringLiteral("notifications");
        case kLiveVideo:
            return QStringLiteral("live");
        case kMomentTensor:
            return QStringLiteral("momentTensor");
        default:
            return std::nullopt;
    }
}

// A page without a feature is allowed without asking the policy.
bool allowed(int page, const CloudPolicy& policy) {
    const std::optional<QString> feature = featureOf(page);
    return !feature || policy.allows(*feature);
}

// The menu has no feature in featureOf, so the fallback needs no check of its own.
int shownPage(int stored, const CloudPolicy& policy) {
    return allowed(stored, policy) ? stored : kMenu;
}

int pageOfDestination(int destination) {
    switch (destination) {
        case kRailEarthquake:
            return kEarthquakes;
        case kRailTsunami:
            return kTsunami;
        case kRailMenu:
            return kMenu;
        default:
            return kMap;
    }
}

// Not a full inverse of pageOfDestination: the menu goes from 7 to 3 and back to 7, but the live
// video page 5 also gives 3, which leads back to 7.
int destinationOf(int page) {
    switch (page) {
        case kMap:
            return kRailMap;
        case kEarthquakes:
            return kRailEarthquake;
        case kTsunami:
            return kRailTsunami;
        default:
            return kRailMenu;
    }
}

int sidebarWidth(double windowWidth) {
    // NaN needs its own test because every ordered comparison with it is false, which would choose
    // the narrow sidebar. A width of 1239.5 gives 320, 1240 gives 360.
    return std::isnan(windowWidth) || windowWidth >= kWideWindow ? kWideSidebar : kNarrowSidebar;
}

bool sidebarShown(int page, bool sidebarHidden) {
    return (page == kMap && !sidebarHidden) || page == kMomentTensor;
}

QString title(int page, TextLanguage language) {
    switch (page) {
        case kMap:
            return kMapTitle.in(language).toString();
        case kEarthquakes:
            return kEarthquakeTitle.in(language).toString();
        case kTsunami:
            return kTsunamiTitle.in(language).toString();
        case kLiveVideo:
            return kLiveTitle.in(language).toString();
        case kMomentTensor:
            return kMomentTensorTitle.in(language).toString();
        case kMenu:
            return kMenuTitle.in(language).toString();
        // Settings, notifications and unknown indexes have no title here and get the application's
        // name.
        default:
            return displayName(language);
    }
}

QString displayName(TextLanguage language) {
    return kDisplayName.in(language).toString();
}

QString subtitle(TextLanguage language) {
    return kSubtitle.in(language).toString();
}

// Going through the page keeps a rail label identical to the title of the page it opens.
QString railLabel(int destination, TextLanguage language) {
    return title(pageOfDestination(destination), language);
}

}  // namespace varnek::desktop_pages
