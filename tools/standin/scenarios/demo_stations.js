'use strict';
// The live K-NET frames of the demo: the strong-motion stations of NIED (防災科学技術研究所)
// within reach of the demo's earthquake, at their published positions (JMA's list of
// seismic-intensity stations, 出典：気象庁), with readings from the attenuation relations
// of Si & Midorikawa (1999) for PGV and PGA and intensity = 2.68 + 1.72 log10(PGV)
// (Midorikawa et al. 1999): the shaking from the first warning on for a minute, then quiet
// frames.
const fs = require('node:fs');
const path = require('node:path');

const NIED = '防災科学技術研究所';
const REACH_KM = 200;
const SHAKING_AT_MS = 5_000;
const SHAKING_FOR_MS = 60_000;
const SITE_AMPLIFICATION = 1.4;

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

// Intensity and PGA (gal) at a hypocentral distance.
function readings(magnitude, depthKm, distanceKm) {
  const { pgv, pga } = peakMotion(magnitude, depthKm, distanceKm);
  return { shindo: round(2.68 + 1.72 * Math.log10(pgv), 1), pga: round(pga, 1) };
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

function frameOf(rows) {
  return { at: 0, stationCount: rows.length, onlineCount: rows.length, lagSeconds: 1, rows };
}

// The "stations.live" stream of the demo for an earthquake {epicenter: {latitude, longitude, depthKm}, magnitude}.
function liveStationStream(stationsFile, quake) {
  const near = nearStations(stationsFile, quake);
  const row = (entry, reading) => [entry.station.code, entry.station.name, entry.place.latitude, entry.place.longitude, reading.shindo, reading.pga];
  const quiet = near.map((entry) => row(entry, { shindo: -1.5, pga: 0.1 }));
  const shaking = near.map((entry) => row(entry, readings(quake.magnitude, quake.epicenter.depthKm ?? 10, entry.hypocentral)));
  const every = (at, untilMs, rows) => ({ at, type: 'stations', everyMs: 1_000, untilMs, relativeTimes: true, frames: { knet: frameOf(rows) } });
  return {
    steps: [
      every(SHAKING_AT_MS, SHAKING_AT_MS + SHAKING_FOR_MS - 1, shaking),
      every(SHAKING_AT_MS + SHAKING_FOR_MS, undefined, quiet),
    ],
  };
}

module.exports = { liveStationStream, nearStations, peakMotion, defaultStationsFile: path.join(__dirname, '..', '..', '..', '..', 'shared', 'data', 'jma-intensity-stations', 'stations.json') };
