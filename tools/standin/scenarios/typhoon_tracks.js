'use strict';
// Typhoon lists and tracks for the stand-in's typhoon.* products, from public best tracks:
// JMA's RSMC Tokyo best track (出典：気象庁) with its 30- and 50-kt radii and "#" landfalls,
// and NOAA NCEI's IBTrACS ("IBTrACS, NOAA NCEI") for storms JMA's excerpts lack and for the
// storms active when the ACTIVE file was cut. The feed's own rules are kept:
// - grade and wind force from the wind in m/s on the Chinese scale; no wind is a tropical
//   depression, an extratropical point has no grade;
// - radii in km per quadrant in the order NE, SE, NW, SW: JMA's 30 and 50 kt as force 7 and
//   10 with the long radius in the quadrant(s) of its direction code, IBTrACS R34/R50/R64 as
//   force 7, 10 and 12;
// - movement from the point before; no agency forecast is public, so each point carries the
//   track's own positions 24, 48 and 72 hours on as the forecast of 日本 (美国 for JTWC);
// - landfalls where JMA marks "#" or IBTrACS gives LANDFALL 0, named by the nearest city.
const KT_TO_MS = 0.514444;
const NM_TO_KM = 1.852;
const HOUR_MS = 3_600_000;
const FORECAST_HOURS = [24, 48, 72];
const DEPRESSION = '热带低压';
const GALE_STATUSES = new Set(['TS', 'TY', 'ST', 'HU']);

// Lower bounds in m/s of wind forces 1 to 17 (the Beaufort scale as China extends it).
const FORCE_FLOORS = [0.3, 1.6, 3.4, 5.5, 8.0, 10.8, 13.9, 17.2, 20.8, 24.5, 28.5, 32.7, 37.0, 41.5, 46.2, 51.0, 56.1];
const GRADES = [[51.0, 'superTy'], [41.5, 'sty'], [32.7, 'ty'], [24.5, 'sts'], [17.2, 'ts']];
const DIRECTIONS = ['北', '北北东', '东北', '东北东', '东', '东南东', '东南', '南南东', '南', '南南西', '西南', '西南西', '西', '西北西', '西北', '北北西'];

function windForce(ms) {
  let force = 0;
  FORCE_FLOORS.forEach((floor, index) => {
    if (ms >= floor) force = index + 1;
  });
  return force;
}

// {grade, power, speed}: speed in m/s to one decimal, or none for a point without wind.
function strength(windKt, extratropical) {
  if (extratropical) return { grade: 'unknown', power: null, speed: null };
  if (!(windKt > 0)) return { grade: 'td', power: null, speed: null };
  const ms = windKt * KT_TO_MS;
  const grade = GRADES.find(([floor]) => ms >= floor)?.[1] ?? 'td';
  return { grade, power: windForce(ms), speed: Math.round(ms * 10) / 10 };
}

const km = (nm) => Math.round(nm * NM_TO_KM);

// JMA's radius of one wind speed: direction code 1 NE .. 8 N clockwise, 9 a circle; the long
// radius lies in the quadrant of the code, or in both quadrants beside a cardinal point.
const LONG_QUADRANTS = { 1: ['ne'], 2: ['ne', 'se'], 3: ['se'], 4: ['se', 'sw'], 5: ['sw'], 6: ['sw', 'nw'], 7: ['nw'], 8: ['nw', 'ne'], 9: ['ne', 'se', 'nw', 'sw'] };
function jmaRadii(code, longNm, shortNm) {
  const quadrants = LONG_QUADRANTS[code];
  if (!quadrants || !(longNm > 0)) return null;
  const radius = (q) => km(quadrants.includes(q) ? longNm : shortNm);
  return [radius('ne'), radius('se'), radius('nw'), radius('sw')];
}

// IBTrACS gives NE, SE, SW, NW; the feed wants NE, SE, NW, SW. A radius needs all four.
function ibtracsRadii(ne, se, sw, nw) {
  const values = [ne, se, nw, sw];
  if (values.some((v) => !Number.isFinite(v)) || values.every((v) => v === 0)) return null;
  return values.map(km);
}

const utcMs = (year, month, day, hour, minute = 0) => Date.UTC(year, month - 1, day, hour, minute);
const numberOr = (text) => {
  const trimmed = (text ?? '').trim();
  return trimmed === '' ? null : Number(trimmed);
};
const lines = (text) => text.split(/\r?\n/).map((line) => line.replace(/\s+$/, ''));

// JMA's bst_all text: storms of {number "1821", name, points}; every field read by column, so
// trailing blanks and CRLF line ends do not matter.
function readJmaBestTrack(text) {
  const storms = [];
  let storm = null;
  lines(text).forEach((line, index) => {
    if (line === '') return;
    if (line.startsWith('66666')) {
      storm = { number: line.slice(6, 10), name: line.slice(30, 50).trim(), points: [] };
      storms.push(storm);
      return;
    }
    if (!storm || line.length < 36) throw new Error(`best track line ${index + 1}: not a data line`);
    const yy = Number(line.slice(0, 2));
    const point = {
      at: utcMs(2000 + yy, Number(line.slice(2, 4)), Number(line.slice(4, 6)), Number(line.slice(6, 8))),
      grade: Number(line.slice(13, 14)),
      lat: Number(line.slice(15, 18)) / 10,
      lon: Number(line.slice(19, 23)) / 10,
      pressure: numberOr(line.slice(24, 28)),
      windKt: numberOr(line.slice(33, 36)) ?? 0,
      radius10: jmaRadii(Number(line.slice(41, 42)), numberOr(line.slice(42, 46)), numberOr(line.slice(47, 51))),
      radius7: jmaRadii(Number(line.slice(52, 53)), numberOr(line.slice(53, 57)), numberOr(line.slice(58, 62))),
      landfall: line.slice(71, 72) === '#',
    };
    if ([point.at, point.lat, point.lon].some(Number.isNaN)) throw new Error(`best track line ${index + 1}: unreadable`);
    storm.points.push(point);
  });
  return storms;
}

// A CSV of IBTrACS's layout: a header row, a units row, cells of a single blank for nothing.
function readCsv(text) {
  const rows = lines(text).filter((line) => line !== '').map((line) => line.split(','));
  const header = rows[0];
  return rows.slice(2).map((cells) => Object.fromEntries(header.map((key, i) => [key, (cells[i] ?? '').trim()])));
}

const isoMs = (text) => Date.parse(`${text.replace(' ', 'T')}Z`);

// The third party's column subset of IBTrACS's last three years: rows of one storm follow each
// other, so a storm ends where the name changes or time goes back.
function readIbtracsClean(text) {
  const storms = [];
  let storm = null;
  for (const row of readCsv(text)) {
    const at = isoMs(row.time);
    if (!storm || storm.name !== row.name || at <= storm.points.at(-1).at) {
      storm = { name: row.name, basin: row.basin, points: [] };
      storms.push(storm);
    }
    storm.points.push({
      at,
      lat: Number(row.latitude),
      lon: Number(row.longitude),
      windKt: numberOr(row.wind) ?? 0,
      pressure: numberOr(row.pressure),
      extratropical: row.status === 'EX',
      // JTWC's status says 34 kt was reached where WMO's wind is not given yet.
      gale: numberOr(row.wind) >= 34 || GALE_STATUSES.has(row.status),
      radius7: null,
      radius10: null,
      radius12: null,
      landfall: false,
    });
  }
  return storms;
}

// NOAA's ACTIVE list file: JTWC's (USA_*) winds and radii, storms keyed by SID.
function readIbtracsActive(text) {
  const storms = new Map();
  for (const row of readCsv(text)) {
    if (!storms.has(row.SID)) storms.set(row.SID, { sid: row.SID, name: row.NAME, basin: row.BASIN, points: [] });
    const radius = (wind) => ibtracsRadii(...['NE', 'SE', 'SW', 'NW'].map((q) => numberOr(row[`USA_R${wind}_${q}`])));
    storms.get(row.SID).points.push({
      at: isoMs(row.ISO_TIME),
      lat: Number(row.LAT),
      lon: Number(row.LON),
      windKt: numberOr(row.USA_WIND) ?? 0,
      pressure: numberOr(row.USA_PRES),
      extratropical: row.NATURE === 'ET' || row.USA_STATUS === 'EX',
      radius7: radius(34),
      radius10: radius(50),
      radius12: radius(64),
      landfall: row.LANDFALL === '0',
    });
  }
  // LANDFALL is 0 at every point over land: the storm lands where a run of them begins.
  for (const storm of storms.values()) {
    storm.points = storm.points.map((p, i) => ({ ...p, landfall: p.landfall && !storm.points[i - 1]?.landfall }));
  }
  return [...storms.values()];
}

function distanceKm(a, b) {
  const rad = Math.PI / 180;
  const dLat = (b.lat - a.lat) * rad;
  const dLon = (b.lon - a.lon) * rad;
  const h = Math.sin(dLat / 2) ** 2 + Math.cos(a.lat * rad) * Math.cos(b.lat * rad) * Math.sin(dLon / 2) ** 2;
  return 2 * 6371 * Math.asin(Math.min(1, Math.sqrt(h)));
}

function directionWord(a, b) {
  const rad = Math.PI / 180;
  const y = Math.sin((b.lon - a.lon) * rad) * Math.cos(b.lat * rad);
  const x = Math.cos(a.lat * rad) * Math.sin(b.lat * rad) - Math.sin(a.lat * rad) * Math.cos(b.lat * rad) * Math.cos((b.lon - a.lon) * rad);
  const bearing = (Math.atan2(y, x) / rad + 360) % 360;
  return DIRECTIONS[Math.round(bearing / 22.5) % 16];
}

// The nearest place of the app's city list: [name, lat, lon, ...] rows.
function nearestPlace(cities, point) {
  let best = null;
  for (const [name, lat, lon] of cities) {
    const d = distanceKm(point, { lat, lon });
    if (!best || d < best.d) best = { name, d };
  }
  return best?.name ?? null;
}

function feedPoint(point, extratropicalGrade) {
  const { grade, power, speed } = strength(point.windKt, point.extratropical || point.grade === extratropicalGrade);
  return { at: point.at, lat: point.lat, lon: point.lon, grade, power, speed, pressure: point.pressure };
}

// One track of the feed from read points: movement, forecasts and landfalls added.
function feedTrack({ id, name, isActive, points, agency, cities, extratropicalGrade = null }) {
  const byTime = new Map(points.map((p) => [p.at, p]));
  const track = points.map((point, index) => {
    const before = points[index - 1];
    const hours = before ? (point.at - before.at) / HOUR_MS : 0;
    const ahead = FORECAST_HOURS.map((h) => byTime.get(point.at + h * HOUR_MS)).filter(Boolean);
    return {
      ...feedPoint(point, extratropicalGrade),
      moveSpeed: hours > 0 ? Math.round(distanceKm(before, point) / hours) : null,
      moveDirection: hours > 0 ? directionWord(before, point) : null,
      radius7: point.radius7,
      radius10: point.radius10,
      radius12: point.radius12 ?? null,
      forecasts: ahead.length === 0 ? [] : [{ agency, issuedAt: point.at, points: ahead.map((p) => feedPoint(p, extratropicalGrade)) }],
    };
  });
  const landings = points.filter((p) => p.landfall).map((p) => ({
    lat: p.lat, lon: p.lon, at: p.at, address: nearestPlace(cities, p), info: null,
  }));
  const brief = {
    id, name, enName: null, start: points[0].at, end: isActive ? null : points.at(-1).at, isActive,
  };
  return { brief, track: { ...brief, points: track, landings } };
}

// The year's storms of one basin from IBTrACS, numbered in the order they reach 34 kt; the
// others are depressions with letter ids.
function numberIbtracs(storms, year) {
  const ofYear = storms.filter((s) => s.basin === 'WP' && new Date(s.points[0].at).getUTCFullYear() === year);
  // Provisional rows carry no wind yet; JMA names a storm when it reaches 34 kt.
  const reached = (s) => s.points.find((p) => p.gale)?.at ??
    (s.points.every((p) => p.windKt === 0) && s.name !== 'UNNAMED' ? s.points[0].at : null);
  const numbered = ofYear.filter((s) => reached(s) !== null).sort((a, b) => reached(a) - reached(b));
  const ids = new Map();
  numbered.forEach((s, i) => ids.set(s, `${year}${String(i + 1).padStart(2, '0')}`));
  let letter = 0;
  for (const s of ofYear) {
    if (ids.has(s)) continue;
    ids.set(s, `${year}${String.fromCharCode(65 + Math.floor(letter / 26), 65 + (letter % 26))}`);
    letter += 1;
  }
  return ofYear.map((s) => ({ storm: s, id: ids.get(s), named: numbered.includes(s) && s.name !== 'UNNAMED' }));
}

module.exports = {
  DEPRESSION, strength, windForce, jmaRadii, ibtracsRadii, readJmaBestTrack, readIbtracsClean,
  readIbtracsActive, feedTrack, numberIbtracs, nearestPlace, directionWord,
};
