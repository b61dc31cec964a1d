#!/usr/bin/env node
'use strict';
// Builds demo.json, the scenario of `make run`, from JMA's official sample
// telegrams (出典：気象庁): the early warnings of the 豊後水道 earthquake
// (EventID 20240417231454, VXSE45 serials 1 to 32) retimed onto the catalog
// stream as "wolfxEew" alerts, the last one final, then a "jmaList" snapshot
// of the final hypocentre, and live K-NET frames of its shaking (demo_stations.js); beside it,
// the waveform products of three stations near it (demo_waveforms.js, products/waveform.knet.*).
// The NOAA product of the demo holds only the stand-in's ended messages: a current
// Pacific threat would colour the whole coast of Japan through a demo about Shikoku.
//   node build_demo.js [--samples DIR] [--stations FILE]
//   (defaults ../shared/data/jma-xml-samples and jma-intensity-stations/stations.json beside the repository)
const fs = require('node:fs');
const path = require('node:path');
const { liveStationStream, defaultStationsFile } = require('./demo_stations');
const { waveformProducts } = require('./demo_waveforms');

const EVENT_ID = '20240417231454';
const LEAD_IN_MS = 5_000;
const SNAPSHOT_AFTER_MS = 15_000;
const OUTPUT = path.join(__dirname, 'demo.json');
const PRODUCTS = path.join(__dirname, '..', 'products');
const NOAA_PRODUCT = path.join(PRODUCTS, 'tsunami.noaa.json');
const DEFAULT_SAMPLES = path.join(__dirname, '..', '..', '..', '..', 'shared', 'data', 'jma-xml-samples');

function samplesFolder(argv) {
  const index = argv.indexOf('--samples');
  const folder = index >= 0 ? path.resolve(argv[index + 1] ?? '') : DEFAULT_SAMPLES;
  if (!fs.existsSync(folder)) throw new Error(`no samples at ${folder}; give --samples DIR`);
  return folder;
}

function stationsFile(argv) {
  const index = argv.indexOf('--stations');
  const file = index >= 0 ? path.resolve(argv[index + 1] ?? '') : defaultStationsFile;
  if (!fs.existsSync(file)) throw new Error(`no station list at ${file}; give --stations FILE`);
  return file;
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

function build(folder) {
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
  const start = telegrams[0].reportedAt;
  const steps = [
    { at: 0, type: 'directory', sources: [{ id: 'wolfxEew', label: 'JMA', kind: 'alert' }, { id: 'jmaList', label: 'JMA', kind: 'catalog' }] },
    ...telegrams.map((telegram, index) => ({
      at: LEAD_IN_MS + telegram.reportedAt - start,
      type: 'list',
      kind: 'alerts',
      source: 'wolfxEew',
      relativeTimes: true,
      events: [eventOf(telegram, { final: index === telegrams.length - 1 })],
    })),
  ];
  const last = telegrams.at(-1);
  const snapshotAt = steps.at(-1).at + SNAPSHOT_AFTER_MS;
  const snapshot = eventOf(last, { final: true });
  steps.push({
    at: snapshotAt,
    type: 'list',
    kind: 'snapshot',
    source: 'jmaList',
    relativeTimes: true,
    events: [{
      id: snapshot.id,
      originAt: snapshot.originAt - SNAPSHOT_AFTER_MS,
      reportedAt: 0,
      epicenter: snapshot.epicenter,
      magnitude: snapshot.magnitude,
      maxIntensity: snapshot.maxIntensity,
    }],
  });
  return {
    description: `Demo: JMA sample early warnings ${EVENT_ID} (豊後水道), retimed. 出典：気象庁`,
    streams: {
      catalog: { steps },
      'stations.live': liveStationStream(stationsFile(process.argv.slice(2)), snapshot),
      'tsunami.noaa': { steps: [{ at: 0, type: 'resource', data: endedNoaaProduct() }] },
    },
  };
}

const scenario = build(samplesFolder(process.argv.slice(2)));
fs.writeFileSync(OUTPUT, `${JSON.stringify(scenario, null, 1)}\n`);
console.log(`wrote ${OUTPUT}: ${scenario.streams.catalog.steps.length} steps`);
const snapshotEvent = scenario.streams.catalog.steps.at(-1).events[0];
for (const [scope, product] of Object.entries(waveformProducts(stationsFile(process.argv.slice(2)), snapshotEvent))) {
  const file = path.join(PRODUCTS, `${scope}.json`);
  fs.writeFileSync(file, `${JSON.stringify(product, null, 1)}\n`);
  console.log(`wrote ${file}`);
}
