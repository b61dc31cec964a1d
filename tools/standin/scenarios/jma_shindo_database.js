#!/usr/bin/env node
'use strict';
// Builds the stand-in's JMA seismic-intensity database products from the shared JMA files
// (出典：気象庁, 震度データベース; JMA website terms of use):
// - shindo.master: the database period from 1919-01-01 to the newest event of
//   ../shared/data/jma-eqdb/eqdb_2024.csv, the epicentre names of the XML code table
//   (../shared/data/jma-codes, s41), and the cities and stations of
//   ../shared/data/jma-intensity-stations in their list order;
// - shindo.search (input-keyed: one answer whatever the query): the 2024 events of 震度３ or
//   more, newest first, each with the id of its JST time to the second;
// - shindo.count (input-keyed): all 2024 events counted by month and intensity code, then the
//   grand total row "合計";
//   then the events of the JMA XML samples of intensities by station (VXSE53,
//   ../shared/data/jma-xml-samples), newest first, each from the sample with the most stations;
// - shindo.event.<id>: the hypocentre of each listed event, and for the samples' events their
//   stations' intensities, placed by the intensity station list.
// Degree-minute positions are kept as printed and read into degrees; "不明" is no magnitude.
//   node jma_shindo_database.js [--data DIR] [--check]
//   (default DIR: ../shared/data beside the repository; --check compares the committed
//   products with a fresh build and fails when they differ)
const fs = require('node:fs');
const path = require('node:path');

const PRODUCTS = path.join(__dirname, '..', 'products');
const DEFAULT_DATA = path.join(__dirname, '..', '..', '..', '..', 'shared', 'data');
const EQDB = path.join('jma-eqdb', 'eqdb_2024.csv');
const EPICENTERS = path.join('jma-codes', 'EarthquakesVolcanoes', 's41_AreaEpicenter.csv');
const STATIONS = path.join('jma-intensity-stations', 'stations.json');
const SAMPLES = path.join('jma-xml-samples', 'jma-official-samples');
const FIRST_DAY = '1919-01-01T00:00:00';

// The database's printed maximum intensity and its one-character code.
const INTENSITY_CODES = new Map([
  ['震度１', '1'], ['震度２', '2'], ['震度３', '3'], ['震度４', '4'], ['震度５弱', 'A'],
  ['震度５強', 'B'], ['震度６弱', 'C'], ['震度６強', 'D'], ['震度７', '7'],
]);
const CODE_LABELS = new Map([
  ['1', '1'], ['2', '2'], ['3', '3'], ['4', '4'], ['A', '5弱'], ['B', '5強'], ['C', '6弱'], ['D', '6強'], ['7', '7'],
]);
const LISTED_FROM = new Set(['3', '4', 'A', 'B', 'C', 'D', '7']);
// The XML's intensity classes and the database's codes.
const XML_INTENSITY_CODES = new Map([
  ['1', '1'], ['2', '2'], ['3', '3'], ['4', '4'], ['5-', 'A'], ['5+', 'B'], ['6-', 'C'], ['6+', 'D'], ['7', '7'],
]);
// Weakest first: a stronger station is drawn over a weaker one.
const DRAWING_ORDER = ['1', '2', '3', '4', '5', 'A', 'B', '6', 'C', 'D', '7'];

// "37°29.7′N" → 37.495; a printed position the database could not give reads as null.
function degrees(text) {
  const match = /^(\d+)°(\d+(?:\.\d+)?)′([NSEW])$/.exec(text);
  if (!match) return null;
  const value = Number(match[1]) + Number(match[2]) / 60;
  return Math.round((match[3] === 'S' || match[3] === 'W' ? -value : value) * 1e6) / 1e6;
}

// encoding: "utf-8", or "shift_jis" for the code tables (written in the Windows code page).
function csvRows(file, encoding = 'utf-8') {
  const text = new TextDecoder(encoding).decode(fs.readFileSync(file));
  const lines = text.split(/\r?\n/).filter((line) => line.length > 0);
  return lines.slice(1).map((line) => line.split(','));
}

// One event of the database's CSV as the feed writes it.
function eqdbEvent([date, time, name, latText, lonText, depthRaw, magRaw, maxText]) {
  const maxChar = INTENSITY_CODES.get(maxText);
  if (!maxChar) throw new Error(`unknown intensity ${maxText} of ${date} ${time}`);
  const second = time.replace(/\.\d+$/, '');
  const timeJst = `${date.replaceAll('/', '-')}T${second}`;
  const depth = /^(\d+) km$/.exec(depthRaw);
  const magnitude = magRaw === '不明' ? null : Number(magRaw);
  return {
    id: timeJst.replace(/[-T:]/g, ''),
    timeJst,
    name,
    latitude: degrees(latText),
    longitude: degrees(lonText),
    magnitude,
    depthKm: depth ? Number(depth[1]) : null,
    depthRaw,
    magRaw,
    maxChar,
    areaMaxChar: null,
    maxLabel: CODE_LABELS.get(maxChar),
    latText,
    lonText,
  };
}

// 37.495 → "37°29.7′N" as the database prints positions.
function degreeMinutes(value, positive, negative) {
  const tenths = Math.round(Math.abs(value) * 600);
  const minutes = (tenths % 600) / 10;
  return `${Math.floor(tenths / 600)}°${minutes.toFixed(1).padStart(4, '0')}′${value < 0 ? negative : positive}`;
}

const xmlText = (xml, pattern, where) => {
  const match = pattern.exec(xml);
  if (!match) throw new Error(`${where}: no ${pattern}`);
  return match[1];
};

// The database numbers a station by its prefecture in JMA's order (10 Hokkaido, 20 Aomori ...
// 80 Okinawa), where the XML and the station list lead with the JIS number. JMA's forecast area
// codes are numbered in that same order (every Hokkaido area in the 100s), so the area gives the
// prefecture's two digits.
function databaseStationCode(station) {
  const area = Number(station.area.code);
  return (area < 200 ? '10' : station.area.code.slice(0, 2)) + station.code.slice(2);
}

// The event and its stations of one VXSE53 sample, or null for a sample without stations.
// Stations are found by code, else by name (a station re-coded since the sample keeps its
// name; the sample marks non-JMA stations with "＊"). Stations closed since are left out.
function sampleEvent(file, stationList) {
  const xml = fs.readFileSync(file, 'utf8');
  const stations = [...xml.matchAll(/<IntensityStation>([\s\S]*?)<\/IntensityStation>/g)].map(([, body]) => {
    const code = xmlText(body, /<Code>([^<]+)<\/Code>/, file);
    const shindoChar = XML_INTENSITY_CODES.get(xmlText(body, /<Int>([^<]+)<\/Int>/, file));
    const name = xmlText(body, /<Name>([^<]+)<\/Name>/, file);
    const placed = stationList.byCode.get(code) ?? stationList.byName.get(name.replace(/＊$/, ''));
    if (!shindoChar || !placed) return null;
    return {
      code: databaseStationCode(placed),
      name,
      latitude: Number(placed.lat),
      longitude: Number(placed.lon),
      char: shindoChar,
      label: CODE_LABELS.get(shindoChar),
      mark: '',
      zIndex: DRAWING_ORDER.indexOf(shindoChar),
    };
  }).filter((station) => station !== null);
  if (stations.length === 0) return null;
  const earthquake = xmlText(xml, /<Earthquake>([\s\S]*?)<\/Earthquake>/, file);
  const timeJst = xmlText(earthquake, /<OriginTime>(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)\+09:00<\/OriginTime>/, file);
  const coordinate = xmlText(earthquake, /<jmx_eb:Coordinate[^>]*>([^<]+)<\/jmx_eb:Coordinate>/, file);
  const [, lat, lon, depthM] = /^([+-][\d.]+)([+-][\d.]+)([+-]\d+)\/$/.exec(coordinate) ?? [];
  if (lat === undefined) throw new Error(`${file}: unread coordinate ${coordinate}`);
  const magnitudeText = xmlText(earthquake, /<jmx_eb:Magnitude[^>]*>([^<]+)<\/jmx_eb:Magnitude>/, file);
  const magnitude = magnitudeText === 'NaN' ? null : Number(magnitudeText);
  const depthKm = Math.abs(Number(depthM)) / 1000;
  const maxChar = XML_INTENSITY_CODES.get(xmlText(xml, /<Observation>[\s\S]*?<MaxInt>([^<]+)<\/MaxInt>/, file));
  const event = {
    id: timeJst.replace(/[-T:]/g, ''),
    timeJst,
    name: xmlText(earthquake, /<Hypocenter>[\s\S]*?<Name>([^<]+)<\/Name>/, file),
    latitude: Number(lat),
    longitude: Number(lon),
    magnitude,
    depthKm,
    depthRaw: `${depthKm} km`,
    magRaw: magnitude === null ? '不明' : magnitude.toFixed(1),
    maxChar,
    areaMaxChar: null,
    maxLabel: CODE_LABELS.get(maxChar),
    latText: degreeMinutes(Number(lat), 'N', 'S'),
    lonText: degreeMinutes(Number(lon), 'E', 'W'),
  };
  return { event, stations };
}

// One event per origin time, from its sample with the most placed stations; newest first.
function sampleEvents(dataDir, stationList) {
  const folder = path.join(dataDir, SAMPLES);
  const byId = new Map();
  for (const name of fs.readdirSync(folder).filter((file) => file.endsWith('_VXSE53.xml')).sort()) {
    const sample = sampleEvent(path.join(folder, name), stationList);
    if (sample && (byId.get(sample.event.id)?.stations.length ?? -1) < sample.stations.length) {
      byId.set(sample.event.id, sample);
    }
  }
  return [...byId.values()].sort((a, b) => b.event.id.localeCompare(a.event.id));
}

function readStations(dataDir) {
  return JSON.parse(fs.readFileSync(path.join(dataDir, STATIONS), 'utf8'));
}

function master(dataDir, events) {
  const epicenters = csvRows(path.join(dataDir, EPICENTERS), 'shift_jis').map(([, name]) => name);
  const stations = readStations(dataDir);
  const cities = new Map();
  for (const station of stations) {
    if (!cities.has(station.city.code)) cities.set(station.city.code, station.city.name);
  }
  const newest = events.reduce((last, event) => (event.timeJst > last ? event.timeJst : last), FIRST_DAY);
  return {
    periodStart: FIRST_DAY,
    periodEnd: newest,
    epicenters,
    cities: [...cities].map(([code, name]) => ({ code, name })),
    stations: stations.map((station) => ({ code: databaseStationCode(station), name: station.name })),
  };
}

function counts(events) {
  const months = new Map();
  const total = new Map();
  for (const event of events) {
    const month = event.timeJst.slice(0, 7);
    if (!months.has(month)) months.set(month, new Map());
    const row = months.get(month);
    row.set(event.maxChar, (row.get(event.maxChar) ?? 0) + 1);
    total.set(event.maxChar, (total.get(event.maxChar) ?? 0) + 1);
  }
  const rowOf = (label, byCode) => {
    const cells = [...CODE_LABELS.keys()].filter((code) => byCode.has(code));
    return {
      label,
      counts: Object.fromEntries(cells.map((code) => [code, byCode.get(code)])),
      total: cells.reduce((sum, code) => sum + byCode.get(code), 0),
    };
  };
  const rows = [...months.keys()].sort().map((month) => rowOf(month, months.get(month)));
  return [...rows, rowOf('合計', total)];
}

// Every product file this script owns: scope → product.
function buildProducts(dataDir) {
  const events = csvRows(path.join(dataDir, EQDB)).map(eqdbEvent);
  const stations = readStations(dataDir);
  const stationList = {
    byCode: new Map(stations.map((station) => [station.code, station])),
    byName: new Map(stations.map((station) => [station.name, station])),
  };
  const samples = sampleEvents(dataDir, stationList);
  const listed = [...events.filter((event) => LISTED_FROM.has(event.maxChar)), ...samples.map((sample) => sample.event)];
  const ids = new Set(listed.map((event) => event.id));
  if (ids.size !== listed.length) throw new Error('two listed events share a second');
  const products = new Map();
  products.set('shindo.master', { data: master(dataDir, events) });
  products.set('shindo.search', {
    inputKeyed: true,
    data: { events: listed, counts: null, summary: [`${listed.length} 件`], error: null, truncated: false },
  });
  products.set('shindo.count', {
    inputKeyed: true,
    data: { events: null, counts: counts(events), summary: [`${events.length} 件`], error: null, truncated: false },
  });
  for (const event of listed) {
    const sample = samples.find((candidate) => candidate.event === event);
    products.set(`shindo.event.${event.id}`, { data: { hypocenters: [event], stations: sample?.stations ?? [] } });
  }
  return products;
}

const productText = (product) => `${JSON.stringify(product, null, 1)}\n`;

if (require.main === module) {
  const argv = process.argv.slice(2);
  const at = argv.indexOf('--data');
  const dataDir = at >= 0 ? path.resolve(argv[at + 1] ?? '') : DEFAULT_DATA;
  if (!fs.existsSync(path.join(dataDir, EQDB))) throw new Error(`no JMA data at ${dataDir}; give --data`);
  const products = buildProducts(dataDir);
  const stale = [];
  for (const [scope, product] of products) {
    const file = path.join(PRODUCTS, `${scope}.json`);
    const text = productText(product);
    if (argv.includes('--check')) {
      if (!fs.existsSync(file) || fs.readFileSync(file, 'utf8') !== text) stale.push(file);
    } else {
      fs.writeFileSync(file, text);
    }
  }
  if (stale.length > 0) {
    process.stderr.write(`${stale.join('\n')}\nare not what jma_shindo_database.js builds; run it again\n`);
    process.exit(1);
  }
}

module.exports = { buildProducts, productText, degrees, degreeMinutes, DEFAULT_DATA, PRODUCTS };
