'use strict';
// Live station frames ("stations.live"): a script step
//   {"type": "stations", "frames": {<network>: false | frame}, "relativeTimes"?,
//    "expiresInMs"?, "size"?, "sizeDelta"?, "gzip"?, "everyMs"?, "untilMs"?}
// becomes one resource whose data is {"size", "gzip"}: "gzip" is the standard base64 of the
// gzipped JSON of "frames" and "size" its length in bytes. To make the client refuse it, "size"
// replaces the declared size, "sizeDelta" is added to it, and "gzip" replaces the text.
// With relativeTimes, each frame's "at" and "validUntil" and the rows' reading times (the
// seventh element) are ms after the moment the step is played. With everyMs the step is
// played again every everyMs until untilMs (ms after the answer began) or the session ends.
const zlib = require('node:zlib');

function retimedFrame(frame, now) {
  if (!frame || typeof frame !== 'object') return frame;
  const shifted = { ...frame };
  if (Number.isInteger(frame.at)) shifted.at = now + frame.at;
  if (Number.isInteger(frame.validUntil)) shifted.validUntil = now + frame.validUntil;
  if (Array.isArray(frame.rows)) {
    shifted.rows = frame.rows.map((row) => (Array.isArray(row) && Number.isInteger(row[6]) ? [...row.slice(0, 6), now + row[6], ...row.slice(7)] : row));
  }
  return shifted;
}

// {"size", "gzip"} of a frames object, with the step's lies applied.
function wrap(frames, { size, sizeDelta, gzip } = {}) {
  const json = Buffer.from(JSON.stringify(frames), 'utf8');
  return {
    size: (size ?? json.length) + (sizeDelta ?? 0),
    gzip: gzip ?? zlib.gzipSync(json).toString('base64'),
  };
}

// The resource step a "stations" step plays as.
function resourceStep(step, now) {
  if (!step.frames || typeof step.frames !== 'object') throw new Error('a stations step needs "frames"');
  const frames = step.relativeTimes
    ? Object.fromEntries(Object.entries(step.frames).map(([key, frame]) => [key, retimedFrame(frame, now)]))
    : step.frames;
  return { type: 'resource', data: wrap(frames, step), expiresInMs: step.expiresInMs };
}

// The steps of a connection with every repeating stations step spelled out.
function repeated(steps, sessionMs) {
  return steps.flatMap((step) => {
    if (step.type !== 'stations' || !Number.isInteger(step.everyMs) || step.everyMs < 1) return [step];
    const last = Math.min(step.untilMs ?? sessionMs, sessionMs);
    const copies = [];
    for (let at = step.at ?? 0; at <= last; at += step.everyMs) copies.push({ ...step, at });
    return copies;
  });
}

module.exports = { resourceStep, wrap, repeated };
