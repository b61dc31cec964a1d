#pragma once

namespace varnek {

struct EarthquakeEvent;

namespace intensity_estimates {

// The event with its estimated maximum intensity on the Chinese scale, and with
// the JMA class the source gave or else the estimated one; from the native
// core when it is loaded, else from the app's own formulas. A floor of 1 keeps
// a drill visible whatever its size.
EarthquakeEvent withEstimates(const EarthquakeEvent& event, bool atLeastOne = false);

}  // namespace intensity_estimates
}  // namespace varnek
