'use strict';
// Reader of the Global CMT catalogue's NDK format: five 80-column lines per solution (the
// hypocentre of the reporting agency, the CMT id with the data used, the centroid, the moment
// tensor with its exponent, the principal axes with the scalar moment and both nodal planes).
// A damaged record is rejected on its own with the reason; the rest of the file is read.
// Format: https://www.ldeo.columbia.edu/~gcmt/projects/CMT/catalog/allorder.ndk_explained

const NUMBER = String.raw`([-+]?\d+(?:\.\d*)?|[-+]?\.\d+)`;
const HYPOCENTRE = new RegExp(
  String.raw`^([A-Z]{4}) (\d{4})/(\d{2})/(\d{2}) (\d{2}):(\d{2}):(\d{2}(?:\.\d*)?)\s+` +
    `${NUMBER}\\s+${NUMBER}\\s+${NUMBER}\\s+${NUMBER}\\s+${NUMBER}\\s*(.*)$`,
);
const DATA_USED = new RegExp(
  String.raw`^([A-Z]\d{12}[A-Z])\s+B:\s*(\d+)\s+(\d+)\s+(\d+)\s+S:\s*(\d+)\s+(\d+)\s+(\d+)\s+` +
    String.raw`M:\s*(\d+)\s+(\d+)\s+(\d+)\s+CMT:\s*(\d+)\s+(BOXHD|TRIHD):\s*` + `${NUMBER}\\s*$`,
);
const CENTROID = new RegExp(`^CENTROID:${`\\s+${NUMBER}`.repeat(8)}\\s+(FREE|FIX|BDY)\\s+([A-Z]-\\d+)\\s*$`);
const TENSOR = new RegExp(`^(\\d+)${`\\s+${NUMBER}`.repeat(12)}\\s*$`);
const AXES = new RegExp(`^(V\\d+)${`\\s+${NUMBER}`.repeat(10)}${`\\s+${NUMBER}`.repeat(6)}\\s*$`);

class NdkError extends Error {}

function match(pattern, line, what) {
  const found = pattern.exec(line);
  if (!found) throw new NdkError(`unreadable ${what} line: ${JSON.stringify(line)}`);
  return found.slice(1);
}

function daysIn(year, month) {
  return new Date(Date.UTC(year, month, 0)).getUTCDate();
}

// Milliseconds since the epoch of a calendar time, or an error naming the bad part.
function utcTime(year, month, day, hour, minute, second) {
  if (month < 1 || month > 12) throw new NdkError(`month ${month}`);
  if (day < 1 || day > daysIn(year, month)) throw new NdkError(`day ${day} of ${year}-${month}`);
  if (hour > 23 || minute > 59 || second >= 61) throw new NdkError(`time ${hour}:${minute}:${second}`);
  return Date.UTC(year, month - 1, day, hour, minute) + Math.round(second * 1000);
}

function coordinate(value, limit, what) {
  const number = Number(value);
  if (!Number.isFinite(number) || Math.abs(number) > limit) throw new NdkError(`${what} ${value}`);
  return number;
}

function readHypocentre(line) {
  const [source, year, month, day, hour, minute, second, lat, lon, depth, mb, ms, region] = match(HYPOCENTRE, line, 'hypocentre');
  return {
    source,
    time: utcTime(Number(year), Number(month), Number(day), Number(hour), Number(minute), Number(second)),
    latitude: coordinate(lat, 90, 'latitude'),
    longitude: coordinate(lon, 180, 'longitude'),
    depth: Number(depth),
    mb: Number(mb),
    ms: Number(ms),
    region: region.trim(),
  };
}

// The id carries the event's date and minute; one more than a day away from the hypocentre
// belongs to another record.
function checkId(id, hypocentreTime) {
  const digits = id.slice(1, 13);
  const part = (from, to) => Number(digits.slice(from, to));
  const named = utcTime(part(0, 4), part(4, 6), part(6, 8), part(8, 10), part(10, 12), 0);
  if (Math.abs(named - hypocentreTime) > 86_400_000) throw new NdkError(`id ${id} names another day`);
}

function readDataUsed(line) {
  const f = match(DATA_USED, line, 'CMT id');
  const cmtType = Number(f[10]);
  if (cmtType > 2) throw new NdkError(`CMT type ${cmtType}`);
  const counts = (at) => ({ stations: Number(f[at]), components: Number(f[at + 1]), shortestPeriod: Number(f[at + 2]) });
  return {
    id: f[0],
    bodyWaves: counts(1),
    surfaceWaves: counts(4),
    mantleWaves: counts(7),
    cmtType,
    sourceFunction: f[11],
    halfDuration: Number(f[12]),
  };
}

function readCentroid(line) {
  const f = match(CENTROID, line, 'centroid');
  return {
    timeShift: Number(f[0]),
    timeShiftError: Number(f[1]),
    latitude: coordinate(f[2], 90, 'centroid latitude'),
    latitudeError: Number(f[3]),
    longitude: coordinate(f[4], 180, 'centroid longitude'),
    longitudeError: Number(f[5]),
    depth: Number(f[6]),
    depthError: Number(f[7]),
    depthType: f[8],
    timestamp: f[9],
  };
}

function readTensor(line) {
  const f = match(TENSOR, line, 'moment tensor').map(Number);
  const names = ['mrr', 'mtt', 'mpp', 'mrt', 'mrp', 'mtp'];
  const tensor = { exponent: f[0] };
  names.forEach((name, i) => {
    tensor[name] = f[1 + 2 * i];
    tensor[`${name}Error`] = f[2 + 2 * i];
  });
  return tensor;
}

function readAxes(line) {
  const [version, ...rest] = match(AXES, line, 'principal axes');
  const f = rest.map(Number);
  const axis = (at) => ({ value: f[at], plunge: f[at + 1], azimuth: f[at + 2] });
  const plane = (at) => ({ strike: f[at], dip: f[at + 1], rake: f[at + 2] });
  return { version, t: axis(0), n: axis(3), p: axis(6), scalarMoment: f[9], plane1: plane(10), plane2: plane(13) };
}

function readRecord(lines) {
  const hypocentre = readHypocentre(lines[0]);
  const dataUsed = readDataUsed(lines[1]);
  checkId(dataUsed.id, hypocentre.time);
  return { hypocentre, ...dataUsed, centroid: readCentroid(lines[2]), tensor: readTensor(lines[3]), axes: readAxes(lines[4]) };
}

// {records, rejected: [{line, reason}]}: the records in file order; line is the first line
// (1-based) of a rejected record.
function readNdk(text) {
  const lines = text.split(/\r?\n/);
  while (lines.length > 0 && lines.at(-1).trim() === '') lines.pop();
  const records = [];
  const rejected = [];
  for (let at = 0; at < lines.length; at += 5) {
    const group = lines.slice(at, at + 5);
    try {
      if (group.length < 5) throw new NdkError(`a record of ${group.length} lines`);
      records.push(readRecord(group));
    } catch (error) {
      if (!(error instanceof NdkError)) throw error;
      rejected.push({ line: at + 1, reason: error.message });
    }
  }
  return { records, rejected };
}

module.exports = { readNdk };
