'use strict';
// The live K-NET frames of the demo: the strong-motion stations of NIED (防災科学技術研究所)
// within reach of the demo's earthquake, at their published positions (JMA's list of
// seismic-intensity stations, 出典：気象庁). Twenty seconds of quiet frames come first, so that
// the program learns each station's calm level; then the shaking sets in station by station as
// the waves travel out from the epicentre: the P wave at its JMA2001 travel time (出典：気象庁,
// the table the program itself uses), a level below the peak until the S wave, the peak, and a
// slow fade. The peak intensity is the program's own amplitude law (the Si & Midorikawa 1999
// PGV relation, intensity = 2.68 + 1.72 log10(PGV) after Midorikawa et al. 1999, with 0.4 of
// site amplification and a correction below M5.8). After a minute the frames are quiet again.
const fs = require('node:fs');
const path = require('node:path');

const NIED = '防災科学技術研究所';
const REACH_KM = 200;
const ORIGIN_AT_MS = 20_000;
const SHAKING_FOR_MS = 60_000;
const SITE_AMPLIFICATION = 1.4;
// The P phase shakes about this much less than the S phase, in intensity units; the peak
// lasts this long after the S arrival and then fades at FADE_PER_S.
const P_BELOW_S = 1.0;
const STRONG_S = 15;
const FADE_PER_S = 0.05;
const DATA = path.join(__dirname, '..', '..', '..', '..', 'shared', 'data');

function surfaceKm(a, b) {
  const rad = Math.PI / 180;
  const dLat = (b.latitude - a.latitude) * rad;
  const dLon = (b.longitude - a.longitude) * rad;
  const h = Math.sin(dLat / 2) ** 2 + Math.cos(a.latitude * rad) * Math.cos(b.latitude * rad) * Math.sin(dLon / 2) ** 2;
  return 2 * 6371 * Math.asin(Math.sqrt(h));
}

const round = (value, digits) => Number(value.toFixed(digits));

// PGV (cm/s) and PGA (gal) at the surface, at a hypocentral distance.
function peakMotion(magnitude, depthKm, distanceKm) {
  const pgv = 10 ** (0.58 * magnitude + 0.0038 * depthKm - 1.29 - Math.log10(distanceKm + 0.0028 * 10 ** (0.5 * magnitude)) - 0.002 * distanceKm);
  const pga = 10 ** (0.5 * magnitude + 0.0043 * depthKm + 0.61 - Math.log10(distanceKm + 0.0055 * 10 ** (0.5 * magnitude)) - 0.003 * distanceKm);
  return { pgv: pgv * SITE_AMPLIFICATION, pga: pga * SITE_AMPLIFICATION };
}

// The instrumental intensity the program's amplitude law expects at a hypocentral distance.
function modelIntensity(magnitude, depthKm, distanceKm) {
  const x = Math.max(distanceKm, 3);
  const correction = magnitude >= 5.8 ? 0 : -0.11 * (5.8 - magnitude) ** 2;
  const log10Pgv = 0.58 * magnitude + 0.0038 * depthKm - 1.29 - Math.log10(x + 0.0028 * 10 ** (0.5 * magnitude)) - 0.002 * x + correction;
  return 1.72 * log10Pgv + 2.68 + 0.4;
}

// The JMA2001 table ("P <s> S <s> <depth km> <distance km>" lines): P and S seconds,
// bilinear between its nodes as the program reads it.
function readTravelTable(file) {
  const rows = new Map();
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    const fields = line.trim().split(/\s+/);
    if (fields.length < 6) continue;
    const [p, s, depth, distance] = [fields[1], fields[3], fields[4], fields[5]].map(Number);
    if (!rows.has(depth)) rows.set(depth, new Map());
    rows.get(depth).set(distance, [p, s]);
  }
  const depths = [...rows.keys()].sort((a, b) => a - b);
  const distances = [...rows.get(depths[0]).keys()].sort((a, b) => a - b);
  const around = (axis, x) => {
    const above = axis.findIndex((node) => node > x);
    const upper = Math.max(1, above < 0 ? axis.length - 1 : above);
    return [upper - 1, upper, (x - axis[upper - 1]) / (axis[upper] - axis[upper - 1])];
  };
  return (depthKm, distanceKm, phase) => {
    const [d0, d1, df] = around(depths, depthKm);
    const [x0, x1, xf] = around(distances, distanceKm);
    const at = (d, x) => rows.get(depths[d]).get(distances[x])[phase];
    const shallow = at(d0, x0) + (at(d0, x1) - at(d0, x0)) * xf;
    const deep = at(d1, x0) + (at(d1, x1) - at(d1, x0)) * xf;
    return shallow + (deep - shallow) * df;
  };
}

// The NIED stations within reach of the earthquake, by code, with their place and their
// surface and hypocentral distances in km.
function nearStations(stationsFile, quake) {
  const all = JSON.parse(fs.readFileSync(stationsFile, 'utf8'));
  const depthKm = quake.epicenter.depthKm ?? 10;
  return all
    .filter((station) => station.affi === NIED)
    .map((station) => ({ station, place: { latitude: Number(station.lat), longitude: Number(station.lon) } }))
    .map((entry) => ({ ...entry, surface: surfaceKm(quake.epicenter, entry.place) }))
    .filter((entry) => entry.surface <= REACH_KM)
    .map((entry) => ({ ...entry, hypocentral: Math.hypot(entry.surface, depthKm) }))
    .sort((a, b) => a.station.code.localeCompare(b.station.code));
}

// A station's calm level, from its code: between -1.5 and -0.5, the same in every build.
function calmLevel(code) {
  let hash = 0;
  for (const char of code) hash = (hash * 31 + char.charCodeAt(0)) % 1000;
  return -1.5 + hash / 1000;
}

// The intensity at a station t seconds after the origin.
function intensityAt(entry, arrivals, peak, t) {
  if (t < arrivals.p) return entry.calm;
  if (t < arrivals.s) return Math.max(entry.calm, peak - P_BELOW_S);
  return Math.max(entry.calm, peak - FADE_PER_S * Math.max(0, t - arrivals.s - STRONG_S));
}

function frameOf(rows) {
  return { at: 0, stationCount: rows.length, onlineCount: rows.length, lagSeconds: 1, rows };
}

// The "stations.live" stream of the demo for an earthquake {epicenter: {latitude, longitude,
// depthKm}, magnitude}: quiet until ORIGIN_AT_MS (ms after the answer began), a frame a second
// of the shaking for SHAKING_FOR_MS from the origin, then quiet.
function liveStationStream(stationsFile, travelFile, quake) {
  const depthKm = quake.epicenter.depthKm ?? 10;
  const travel = readTravelTable(travelFile);
  const near = nearStations(stationsFile, quake).map((entry) => ({ ...entry, calm: calmLevel(entry.station.code) }));
  const row = (entry, shindo) => [entry.station.code, entry.station.name, entry.place.latitude, entry.place.longitude, round(shindo, 1), round(10 ** ((shindo - 0.94) / 2), 1)];
  const quiet = frameOf(near.map((entry) => row(entry, entry.calm)));
  const shaking = near.map((entry) => ({
    entry,
    arrivals: { p: travel(depthKm, entry.surface, 0), s: travel(depthKm, entry.surface, 1) },
    peak: modelIntensity(quake.magnitude, depthKm, entry.hypocentral),
  }));
  const second = (t) => ({
    at: ORIGIN_AT_MS + t * 1_000,
    type: 'stations',
    relativeTimes: true,
    frames: { knet: frameOf(shaking.map(({ entry, arrivals, peak }) => row(entry, intensityAt(entry, arrivals, peak, t)))) },
  });
  const every = (at, untilMs, frame) => ({ at, type: 'stations', everyMs: 1_000, untilMs, relativeTimes: true, frames: { knet: frame } });
  return {
    steps: [
      every(0, ORIGIN_AT_MS - 1, quiet),
      ...Array.from({ length: SHAKING_FOR_MS / 1_000 }, (_, t) => second(t)),
      every(ORIGIN_AT_MS + SHAKING_FOR_MS, undefined, quiet),
    ],
  };
}

module.exports = {
  ORIGIN_AT_MS,
  liveStationStream,
  nearStations,
  peakMotion,
  defaultStationsFile: path.join(DATA, 'jma-intensity-stations', 'stations.json'),
  defaultTravelFile: path.join(DATA, 'jma2001', 'tjma2001.txt'),
};
