'use strict';
// The weather the stand-ins draw, since no public imagery comes with the repository: a cloud
// field of crossing waves that drifts east-north-east by half a degree every ten minutes, and
// rain under its thickest parts. tools/tile_standin draws its weather tiles by the same rule.
const TAU = 2 * Math.PI;
const CLOUD_EDGE = 0.55;
const RAIN_EDGE = 0.62;

// 0..1 at a place and a time (minutes since the epoch). Every wave's length in longitude
// divides 360 degrees, so the field runs on across the antimeridian.
function cloudAt(lon, lat, minutes) {
  const drift = 0.05 * minutes;
  return 0.5 +
    0.25 * Math.sin((TAU * (lon - drift)) / 24) * Math.sin((TAU * (lat - 0.4 * drift)) / 17) +
    0.15 * Math.sin((TAU * (lon + lat - 1.4 * drift)) / 40) +
    0.15 * Math.sin((TAU * (lon - 2 * drift)) / 72) * Math.cos((TAU * lat) / 30);
}

// [r, g, b, a] of the cloud seen from above: white, clear sky transparent.
function cloudColour(value) {
  const alpha = Math.max(0, Math.min(1, (value - CLOUD_EDGE) / (1 - CLOUD_EDGE)));
  return [255, 255, 255, Math.round(alpha * 255)];
}

// [r, g, b, a] of the rain a radar shows: light green, heavy yellow, violent red.
function rainColour(value) {
  if (value < RAIN_EDGE) return [0, 0, 0, 0];
  if (value < 0.72) return [76, 175, 80, 200];
  if (value < 0.82) return [255, 235, 59, 210];
  return [244, 67, 54, 220];
}

module.exports = { cloudAt, cloudColour, rainColour };
