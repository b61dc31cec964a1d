#!/usr/bin/env node
'use strict';
// Builds demo.json, the scenario of `make run`, from JMA's official sample
// telegrams (出典：気象庁): the early warnings of the 豊後水道 earthquake
// (EventID 20240417231454, VXSE45 serials 1 to 32) retimed onto the catalog
// stream as "wolfxEew" alerts, the last one final; "jmaList" snapshots of the week
// before it from JMA's seismic intensity database (demo_catalogue.js), which the
// final hypocentre joins after the warnings; and live K-NET frames of its shaking
// (demo_stations.js), quiet for the first 20 s, so that the program's own estimate of the
// earthquake appears beside JMA's warnings: both streams put the origin at 20 s. Beside it,
// the waveform products of three stations near it (demo_waveforms.js, products/waveform.knet.*).
// The NOAA product of the demo holds only the stand-in's ended messages: a current
// Pacific threat would colour the whole coast of Japan through a demo about Shikoku.
// Its JMA bulletins are none: the stand-in's own is the report of 11 March 2011, whose
// intensity 7 over Tohoku would stand on the map as the latest earthquake's.
//   node build_demo.js [--samples DIR] [--stations FILE] [--list FILE] [--travel FILE]
//   (defaults ../shared/data/jma-xml-samples, jma-intensity-stations/stations.json,
//   jma-eqdb/eqdb_2024.csv and jma2001/tjma2001.txt beside the repository)
const fs = require('node:fs');
const path = require('node:path');
const { ORIGIN_AT_MS, liveStationStream, defaultStationsFile, defaultTravelFile } = require('./demo_stations');
const { waveformProducts } = require('./demo_waveforms');
const { snapshotSteps, weekInStreamTime, defaultListFile } = require('./demo_catalogue');

const EVENT_ID = '20240417231454';
const SNAPSHOT_AFTER_MS = 15_000;
// One answer of the catalog stream; the catalogue is sent again well within a snapshot's life.
const SESSION_MS = 300_000;
const CATALOGUE_EVERY_MS = 60_000;
const OUTPUT = path.join(__dirname, 'demo.json');
const PRODUCTS = path.join(__dirname, '..', 'products');
const NOAA_PRODUCT = path.join(PRODUCTS, 'tsunami.noaa.json');
const DEFAULT_SAMPLES = path.join(__dirname, '..', '..', '..', '..', 'shared', 'data', 'jma-xml-samples');

// The input named by `option` on the command line, else its default; it must exist.
function input(argv, option, fallback, what) {
  const index = argv.indexOf(option);
  const place = index >= 0 ? path.resolve(argv[index + 1] ?? '') : fallback;
  if (!fs.existsSync(place)) throw new Error(`no ${what} at ${place}; give ${option}`);
  return place;
}

// The stand-in's NOAA product with only its cancelled messages.
function endedNoaaProduct() {
  const { data } = JSON.parse(fs.readFileSync(NOAA_PRODUCT, 'utf8'));
  return { ...data, messages: data.messages.filter((message) => message.cancelled === true) };
}

function listXml(folder) {
  return fs.readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const full = path.join(folder, entry.name);
    if (entry.isDirectory()) return listXml(full);
    return entry.name.endsWith('.xml') ? [full] : [];
  });
}

const first = (text, pattern) => pattern.exec(text)?.[1];

// The members of one VXSE45 telegram that the feed's alert events carry.
function readTelegram(text) {
  const coordinate = first(text, /<jmx_eb:Coordinate[^>]*>([^<]+)</);
  const [, latitude, longitude, depthM] = /^([+-][\d.]+)([+-][\d.]+)([+-]\d+)?\/$/.exec(coordinate);
  const body = text.slice(text.indexOf('<Body'));
  return {
    serial: Number(first(text, /<Serial>(\d+)<\/Serial>/)),
    reportedAt: Date.parse(first(text, /<ReportDateTime>([^<]+)</)),
    originAt: Date.parse(first(body, /<OriginTime>([^<]+)</)),
    name: first(body, /<Hypocenter><Area><Name>([^<]+)</),
    latitude: Number(latitude),
    longitude: Number(longitude),
    depthKm: depthM ? Math.abs(Number(depthM)) / 1000 : null,
    magnitude: Number(first(body, /<jmx_eb:Magnitude[^>]*>([^<]+)</)),
    maxIntensity: first(body, /<Forecast>(?:<CodeDefine>.*?<\/CodeDefine>)?<ForecastInt><From>([^<]+)</s) ?? null,
    // An assumed hypocentre is marked inside the earthquake element; the forecast
    // areas have conditions of their own.
    condition: first(first(body, /<Earthquake>(.*?)<\/Earthquake>/s) ?? '', /<Condition>([^<]+)<\/Condition>/) ?? null,
    warning: text.includes('<Name>緊急地震速報（警報）</Name>'),
  };
}

function eventOf(telegram, { final }) {
  return {
    id: EVENT_ID,
    originAt: telegram.originAt - telegram.reportedAt,
    reportedAt: 0,
    epicenter: { name: telegram.name, latitude: telegram.latitude, longitude: telegram.longitude, depthKm: telegram.depthKm },
    magnitude: telegram.magnitude,
    maxIntensity: telegram.maxIntensity,
    condition: telegram.condition,
    reportNum: telegram.serial,
    cancel: false,
    finalMessage: final ? '最終報' : null,
    kind: telegram.warning ? '警報' : '予報',
  };
}

function build(argv) {
  const folder = input(argv, '--samples', DEFAULT_SAMPLES, 'samples');
  // JMA names the telegram type in the sample's file name.
  const telegrams = listXml(folder)
    .filter((file) => path.basename(file).endsWith('_VXSE45.xml'))
    .map((file) => fs.readFileSync(file, 'utf8'))
    .filter((text) => text.includes(`<EventID>${EVENT_ID}</EventID>`) && text.includes('<InfoType>発表</InfoType>'))
    .map(readTelegram)
    .sort((a, b) => a.serial - b.serial);
  const serials = telegrams.map((t) => t.serial);
  if (serials.length !== 32 || serials.some((serial, i) => serial !== i + 1)) {
    throw new Error(`expected serials 1 ... 32 of ${EVENT_ID}, found ${serials.join(', ')}`);
  }
  // Stream time: ms after the catalog answer began; the origin at the same moment as in the
  // station frames.
  const streamTime = (epochMs) => ORIGIN_AT_MS + epochMs - telegrams[0].originAt;
  const alerts = telegrams.map((telegram, index) => ({
    at: streamTime(telegram.reportedAt),
    type: 'list',
    kind: 'alerts',
    source: 'wolfxEew',
    relativeTimes: true,
    events: [eventOf(telegram, { final: index === telegrams.length - 1 })],
  }));
  const last = telegrams.at(-1);
  const final = eventOf(last, { final: true });
  const report = {
    id: final.id,
    originAt: streamTime(last.originAt),
    reportedAt: alerts.at(-1).at + SNAPSHOT_AFTER_MS,
    epicenter: final.epicenter,
    magnitude: final.magnitude,
    maxIntensity: final.maxIntensity,
  };
  const week = weekInStreamTime(input(argv, '--list', defaultListFile, 'intensity database list'), last.originAt, report.originAt);
  const catalogue = snapshotSteps({ events: week, reports: [report], everyMs: CATALOGUE_EVERY_MS, sessionMs: SESSION_MS });
  const steps = [
    { at: 0, type: 'directory', sources: [{ id: 'wolfxEew', label: 'JMA', kind: 'alert' }, { id: 'jmaList', label: 'JMA', kind: 'catalog' }] },
    ...[...catalogue, ...alerts].sort((a, b) => a.at - b.at),
  ];
  const scenario = {
    description: `Demo: JMA sample early warnings ${EVENT_ID} (豊後水道), retimed, after the week before it in JMA's intensity database (${week.length} earthquakes). 出典：気象庁`,
    streams: {
      catalog: { sessionMs: SESSION_MS, steps },
      'stations.live': liveStationStream(
        input(argv, '--stations', defaultStationsFile, 'station list'),
        input(argv, '--travel', defaultTravelFile, 'JMA2001 travel-time table'),
        report,
      ),
      'tsunami.noaa': { steps: [{ at: 0, type: 'resource', data: endedNoaaProduct() }] },
      'bulletins.jma': { steps: [{ at: 0, type: 'resource', data: [] }] },
      // NHK Live on page 5 plays the test film as live television.
      'media.nhk': { steps: [{ at: 0, type: 'live' }] },
    },
  };
  return { scenario, waveforms: waveformProducts(input(argv, '--stations', defaultStationsFile, 'station list'), report) };
}

const { scenario, waveforms } = build(process.argv.slice(2));
// Lists of plain values stand on one line: a station frame is a table, not a column.
const text = JSON.stringify(scenario, null, 1).replace(/\[\n\s*([^[\]{}]*?)\n\s*\]/g, (_, inner) => `[${inner.split(/,\n\s*/).join(', ')}]`);
fs.writeFileSync(OUTPUT, `${text}\n`);
console.log(`wrote ${OUTPUT}: ${scenario.streams.catalog.steps.length} steps`);
for (const [scope, product] of Object.entries(waveforms)) {
  const file = path.join(PRODUCTS, `${scope}.json`);
  fs.writeFileSync(file, `${JSON.stringify(product, null, 1)}\n`);
  console.log(`wrote ${file}`);
}
