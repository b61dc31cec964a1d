'use strict';
// The demo's JMA catalogue ("jmaList" snapshots on the catalog stream): the earthquakes of the
// week before the demo's earthquake as JMA's seismic intensity database lists them
// (震度データベース, 出典：気象庁), at their real distances in time from it, so that the list
// a user opens already holds what happened before the warning. The database gives no report
// time; an event counts as reported at its origin time.
const fs = require('node:fs');
const path = require('node:path');

const WEEK_MS = 7 * 24 * 3600 * 1000;
const JST_MS = 9 * 3600 * 1000;
const HEADER = '地震の発生日,地震の発生時刻,震央地名,緯度,経度,深さ,Ｍ,最大震度';
// JMA's labels as the feed writes the classes.
const INTENSITIES = new Map([
  ['震度１', '1'], ['震度２', '2'], ['震度３', '3'], ['震度４', '4'], ['震度５弱', '5-'],
  ['震度５強', '5+'], ['震度６弱', '6-'], ['震度６強', '6+'], ['震度７', '7'],
]);

const defaultListFile = path.join(__dirname, '..', '..', '..', '..', 'shared', 'data', 'jma-eqdb', 'eqdb_2024.csv');

function fail(line, why) {
  throw new Error(`intensity database line ${line}: ${why}`);
}

// "37°29.7′N" -> 37.495; south and west are negative.
function degrees(text, line) {
  const match = /^(\d{1,3})°(\d{1,2}(?:\.\d+)?)′([NSEW])$/.exec(text);
  if (!match) fail(line, `not a position: ${text}`);
  const value = Number(match[1]) + Number(match[2]) / 60;
  return Number((match[3] === 'S' || match[3] === 'W' ? -value : value).toFixed(4));
}

// "2024/04/17", "23:14:48.7" in JST -> epoch ms.
function originAt(date, time, line) {
  const d = /^(\d{4})\/(\d{2})\/(\d{2})$/.exec(date);
  const t = /^(\d{2}):(\d{2}):(\d{2}(?:\.\d+)?)$/.exec(time);
  if (!d || !t) fail(line, `not a JST date and time: ${date} ${time}`);
  return Date.UTC(Number(d[1]), Number(d[2]) - 1, Number(d[3]), Number(t[1]), Number(t[2])) +
    Math.round(Number(t[3]) * 1000) - JST_MS;
}

// JMA's event ids: the origin time in JST to the second.
function eventId(epochMs) {
  return new Date(epochMs + JST_MS).toISOString().slice(0, 19).replace(/\D/g, '');
}

// The events of the database's CSV list, newest first; rows whose magnitude or depth the
// database does not know ("不明") are left out, since a catalogue record needs both.
function readList(text) {
  const lines = text.split('\n').filter((row) => row !== '');
  if (lines[0] !== HEADER) fail(1, 'not the intensity database list');
  const events = [];
  lines.slice(1).forEach((row, index) => {
    const line = index + 2;
    const fields = row.split(',');
    if (fields.length !== 8) fail(line, `${fields.length} fields`);
    const [date, time, name, latitude, longitude, depth, magnitude, intensity] = fields;
    if (magnitude === '不明' || depth === '不明') return;
    const depthKm = /^(\d+) km$/.exec(depth);
    if (!depthKm || !/^-?\d+(\.\d+)?$/.test(magnitude)) fail(line, `depth ${depth}, magnitude ${magnitude}`);
    if (!INTENSITIES.has(intensity)) fail(line, `unknown intensity ${intensity}`);
    events.push({
      originAt: originAt(date, time, line),
      epicenter: { name, latitude: degrees(latitude, line), longitude: degrees(longitude, line), depthKm: Number(depthKm[1]) },
      magnitude: Number(magnitude),
      maxIntensity: INTENSITIES.get(intensity),
    });
  });
  return events.sort((a, b) => b.originAt - a.originAt);
}

// The events of the seven days before `beforeMs`, newest first.
function weekBefore(events, beforeMs) {
  return events.filter((event) => event.originAt < beforeMs && event.originAt >= beforeMs - WEEK_MS);
}

// One snapshot's record of an event at stream time `originAt` (ms after the answer began),
// for a list sent at stream time `sentAt`: times are offsets from the send.
function listed(event, sentAt) {
  const reportedAt = event.reportedAt ?? event.originAt;
  return {
    id: event.id,
    originAt: event.originAt - sentAt,
    reportedAt: reportedAt - sentAt,
    epicenter: event.epicenter,
    magnitude: event.magnitude,
    maxIntensity: event.maxIntensity,
  };
}

// The "jmaList" snapshots of one answer: the list at its start, again every `everyMs` (a
// snapshot lives 180 s) until `sessionMs`, and at each report's time with it joined.
// events and reports: {id, originAt, reportedAt?, epicenter, magnitude, maxIntensity} with
// times in stream ms; a report joins at its reportedAt.
function snapshotSteps({ events, reports = [], everyMs, sessionMs }) {
  const times = new Set(reports.map((report) => report.reportedAt));
  for (let at = 0; at < sessionMs; at += everyMs) times.add(at);
  return [...times].sort((a, b) => a - b).map((at) => ({
    at,
    type: 'list',
    kind: 'snapshot',
    source: 'jmaList',
    relativeTimes: true,
    events: [...events, ...reports.filter((report) => report.reportedAt <= at)]
      .sort((a, b) => b.originAt - a.originAt)
      .map((event) => listed(event, at)),
  }));
}

// The week before the earthquake of `quakeOriginMs` (epoch ms) from the list file, each event
// placed in stream time by its distance from that origin, which lies at stream time `quakeAt`.
function weekInStreamTime(listFile, quakeOriginMs, quakeAt) {
  const week = weekBefore(readList(fs.readFileSync(listFile, 'utf8')), quakeOriginMs).map((event) => ({
    ...event,
    id: eventId(event.originAt),
    originAt: quakeAt + event.originAt - quakeOriginMs,
  }));
  const ids = new Set(week.map((event) => event.id));
  if (ids.size !== week.length) throw new Error('two events of the week share an origin second');
  return week;
}

module.exports = { readList, weekBefore, eventId, snapshotSteps, weekInStreamTime, defaultListFile };
