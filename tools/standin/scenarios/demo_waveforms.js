'use strict';
// The live waveform frames ("waveform.knet.<code>") of the three K-NET stations nearest to the
// demo's earthquake. A frame is one observed second: log10 of the PGA in gal and of the
// velocity response (cm/s) in the bands of 0.125, 0.25, 0.5, 1, 2 and 4 Hz. The peaks come
// from the attenuation relations of demo_stations.js; the spectrum is that of an
// omega-squared source (Brune 1970, stress drop 3 MPa, shear velocity 3.5 km/s) with a
// high-frequency decay kappa of 0.04 s; in time the shaking starts with the P wave, grows to
// its peak at the S wave and decays over about ten seconds, above a quiet floor. A product
// sends a frame a second for a minute, its "at" relative to the moment it is served, then
// ends, so the client connects again and the trace goes on. The first station sends
// everything, the second no PGA (as a station whose accelerometer is out), the third is
// switched off.
const { nearStations, peakMotion } = require('./demo_stations');

const BANDS_HZ = [0.125, 0.25, 0.5, 1, 2, 4];
const FRAMES = 60;
const FRAME_LIFE_MS = 5_000;
const P_ONSET_S = 5;
const VP_KM_S = 5.71;
const VS_KM_S = 3.4;
const DECAY_S = 10;
const P_SHARE = 0.2;
const QUIET_PGA_GAL = 0.1;
const QUIET_VELOCITY_CM_S = 0.02;
const KAPPA_S = 0.04;
const STRESS_DROP_BAR = 30;
const SHEAR_KM_S = 3.5;

const round3 = (value) => Number(value.toFixed(3));

// Brune's corner frequency (Hz) of a moment magnitude.
function cornerHz(magnitude) {
  const momentDyneCm = 10 ** (1.5 * magnitude + 16.1);
  return 4.9e6 * SHEAR_KM_S * (STRESS_DROP_BAR / momentDyneCm) ** (1 / 3);
}

// The velocity spectrum's shape at the bands, its largest value 1.
function bandShape(magnitude) {
  const fc = cornerHz(magnitude);
  const raw = BANDS_HZ.map((f) => (f / (1 + (f / fc) ** 2)) * Math.exp(-Math.PI * KAPPA_S * f));
  const top = Math.max(...raw);
  return raw.map((value) => value / top);
}

// The share of the peak reached in second t after the product starts.
function envelope(t, hypocentralKm) {
  const sOnset = P_ONSET_S + hypocentralKm * (1 / VS_KM_S - 1 / VP_KM_S);
  if (t < P_ONSET_S) return 0;
  if (t < sOnset) return P_SHARE * (t - P_ONSET_S + 1) / (sOnset - P_ONSET_S + 1);
  return Math.exp(-(t - sOnset) / DECAY_S);
}

function frames(entry, quake, { withPga }) {
  const depthKm = quake.epicenter.depthKm ?? 10;
  const peak = peakMotion(quake.magnitude, depthKm, entry.hypocentral);
  const shape = bandShape(quake.magnitude);
  return Array.from({ length: FRAMES }, (_, i) => {
    const share = envelope(i, entry.hypocentral);
    const pga = Math.max(QUIET_PGA_GAL, peak.pga * share);
    const bands = shape.map((s) => round3(Math.log10(Math.max(QUIET_VELOCITY_CM_S, peak.pgv * share * s))));
    return {
      at: i * 1000,
      expiresInMs: FRAME_LIFE_MS,
      // The second that has just ended when the frame goes out.
      data: { at: (i - 1) * 1000, values: [withPga ? round3(Math.log10(pga)) : null, ...bands] },
    };
  });
}

// {scope: product} for the three stations nearest to the earthquake
// {epicenter: {latitude, longitude, depthKm}, magnitude}.
function waveformProducts(stationsFile, quake) {
  const nearest = nearStations(stationsFile, quake)
    .sort((a, b) => a.surface - b.surface || a.station.code.localeCompare(b.station.code))
    .slice(0, 3);
  if (nearest.length < 3) throw new Error('fewer than three K-NET stations near the demo earthquake');
  const [full, withoutPga, off] = nearest;
  const live = (entry, options) => ({ relativeTimes: true, resources: frames(entry, quake, options), then: 'end' });
  return {
    [`waveform.knet.${full.station.code}`]: live(full, { withPga: true }),
    [`waveform.knet.${withoutPga.station.code}`]: live(withoutPga, { withPga: false }),
    [`waveform.knet.${off.station.code}`]: { disabled: true },
  };
}

module.exports = { waveformProducts };
