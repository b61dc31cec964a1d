#pragma once

#include <QString>

#include <optional>

#include "texts/localized_text.h"

namespace varnek {

struct CloudPolicy;

// The pages of the home screen by their index in panelProvider, and what the desktop layout
// derives from the index alone.
namespace desktop_pages {

inline constexpr int kMap = 0;
inline constexpr int kEarthquakes = 1;
inline constexpr int kTsunami = 2;
inline constexpr int kSettings = 3;       // never stored: opens the settings overlay
inline constexpr int kNotifications = 4;  // never stored: opens the notification centre
inline constexpr int kLiveVideo = 5;
inline constexpr int kMomentTensor = 6;
inline constexpr int kMenu = 7;

// The rail's destinations, top to bottom.
inline constexpr int kRailMap = 0;
inline constexpr int kRailEarthquake = 1;
inline constexpr int kRailTsunami = 2;
inline constexpr int kRailMenu = 3;
inline constexpr int kRailDestinations = 4;

inline constexpr int kWideWindow = 1240;
inline constexpr int kWideSidebar = 360;
inline constexpr int kNarrowSidebar = 320;

// The policy feature that gates the page; none for pages every policy allows.
std::optional<QString> featureOf(int page);
bool allowed(int page, const CloudPolicy& policy);
// The page laid out for the stored one: the menu while the policy pauses the stored page.
int shownPage(int stored, const CloudPolicy& policy);

int pageOfDestination(int destination);
// Map, Earthquake and Tsunami for their pages; Menu for every other page.
int destinationOf(int page);

// A width that is not a number counts as wide.
int sidebarWidth(double windowWidth);
// Page 6 keeps its panel even while the user has collapsed the sidebar (which acts on the map
// page only).
bool sidebarShown(int page, bool sidebarHidden);

QString title(int page, TextLanguage language);
QString displayName(TextLanguage language);
QString subtitle(TextLanguage language);
QString railLabel(int destination, TextLanguage language);

}  // namespace desktop_pages
}  // namespace varnek
