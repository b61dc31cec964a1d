#!/usr/bin/env node
'use strict';
// Builds products/shake.search.json, the stand-in's answer to every ShakeMap search (an
// input-keyed product: one answer whatever the query), from the USGS files in
// ../shared/data/usgs-shakemap (U.S. Geological Survey, public domain):
// - the events of the summary feed "M2.5+ Earthquakes, Past Week" of 2016-04-12 whose
//   products include a ShakeMap, with MMI, felt reports, PAGER alert and tsunami flag as
//   published;
// - us10004u1y, the 2016-03-02 M7.8 southwest of Sumatra, from its event-detail GeoJSON;
// - the three events whose ShakeMap files the map page opens: us10003yr1 (Kuril Islands) and
//   us10003yjy (Cayman Islands) of 2015 from their ShakeMap 3.5 station lists and info files,
//   nc73589811 (Nevada, 2021) from its ShakeMap 4 info file. Their MMI is the grid's
//   maximum, as USGS gives it in a summary; they carry no felt count and no PAGER alert.
// Times are as published, newest first; nothing is re-dated.
//   node shakemap_search.js [--data DIR] [--check]
//   (default DIR: ../shared/data/usgs-shakemap beside the repository; --check compares the
//   committed product with a fresh build and fails when they differ)
const fs = require('node:fs');
const path = require('node:path');

const OUTPUT = path.join(__dirname, '..', 'products', 'shake.search.json');
const DEFAULT_DATA = path.join(__dirname, '..', '..', '..', '..', 'shared', 'data', 'usgs-shakemap');
const SUMMARY = path.join('events', 'summary_2.5_week_2016-04-12.geojson');
const DETAIL = path.join('events', 'us10004u1y_detail.geojson');
const INFO_XML_EVENTS = ['us10003yr1_kuril-islands_2015', 'us10003yjy_cayman-islands_2015'];
const INFO_JSON_EVENT = 'nc73589811_nevada_2021';

// One search event from the properties and geometry of a USGS GeoJSON feature.
function featureEvent(feature) {
  const p = feature.properties;
  const [lon, lat, depth] = feature.geometry.coordinates;
  const event = { id: feature.id, time: p.time, point: [lon, lat], magnitude: p.mag, place: p.place ?? '', depth };
  if (p.mmi !== null && p.mmi !== undefined) event.mmi = p.mmi;
  if (p.felt !== null && p.felt !== undefined) event.felt = p.felt;
  if (p.alert) event.alert = p.alert;
  event.tsunami = p.tsunami === 1;
  event.status = p.status;
  event.magnitudeType = p.magType;
  return event;
}

const hasShakemap = (feature) => feature.properties.types.split(',').includes('shakemap');

function attribute(tag, name) {
  const match = new RegExp(`\\s${name}="([^"]*)"`).exec(tag);
  if (!match) throw new Error(`no ${name} in ${tag}`);
  return match[1];
}

function infoXmlTag(info, name) {
  const match = new RegExp(`<tag name="${name}" value="([^"]*)"`).exec(info);
  if (!match) throw new Error(`no tag ${name} in the info file`);
  return Number(match[1]);
}

// A ShakeMap 3.5 event: its station list's <earthquake> element and its info file's grid maximum.
function shakemap35Event(folder) {
  const stations = fs.readFileSync(path.join(folder, 'stationlist.xml'), 'utf8');
  const tag = /<earthquake\s[^>]*>/.exec(stations)?.[0];
  if (!tag || attribute(tag, 'timezone') !== 'GMT') throw new Error(`no GMT earthquake element in ${folder}`);
  const part = (name) => attribute(tag, name).padStart(2, '0');
  const time = Date.parse(`${attribute(tag, 'year')}-${part('month')}-${part('day')}T${part('hour')}:${part('minute')}:${part('second')}Z`);
  const info = fs.readFileSync(path.join(folder, 'info.xml'), 'utf8');
  return {
    id: attribute(tag, 'id'),
    time,
    point: [Number(attribute(tag, 'lon')), Number(attribute(tag, 'lat'))],
    magnitude: Number(attribute(tag, 'mag')),
    place: attribute(tag, 'locstring'),
    depth: Number(attribute(tag, 'depth')),
    mmi: infoXmlTag(info, 'mi_max_grid'),
    tsunami: false,
  };
}

// A ShakeMap 4 event from its info.json.
function shakemap4Event(folder) {
  const info = JSON.parse(fs.readFileSync(path.join(folder, 'info.json'), 'utf8'));
  const e = info.input.event_information;
  return {
    id: e.id,
    time: Date.parse(e.origin_time),
    point: [Number(e.longitude), Number(e.latitude)],
    magnitude: Number(e.magnitude),
    // ShakeMap writes the location with a trailing ", ".
    place: e.location.replace(/,\s*$/, ''),
    depth: Number(e.depth),
    mmi: Number(info.output.ground_motions.MMI.max_grid),
    tsunami: false,
  };
}

function readJson(file) {
  return JSON.parse(fs.readFileSync(file, 'utf8'));
}

// The product: {"inputKeyed": true, "data": {"events": [...]}}, events newest first.
function buildProduct(dataDir) {
  const summary = readJson(path.join(dataDir, SUMMARY)).features.filter(hasShakemap).map(featureEvent);
  const sumatra = featureEvent(readJson(path.join(dataDir, DETAIL)));
  const mapped = [
    ...INFO_XML_EVENTS.map((name) => shakemap35Event(path.join(dataDir, name))),
    shakemap4Event(path.join(dataDir, INFO_JSON_EVENT)),
  ];
  const events = [...summary, sumatra, ...mapped];
  const ids = new Set(events.map((event) => event.id));
  if (ids.size !== events.length) throw new Error('an event is listed twice');
  for (const event of events) {
    if (!Number.isFinite(event.time)) throw new Error(`${event.id}: no origin time`);
  }
  events.sort((a, b) => b.time - a.time);
  return { inputKeyed: true, data: { events } };
}

const productText = (product) => `${JSON.stringify(product, null, 1)}\n`;

if (require.main === module) {
  const argv = process.argv.slice(2);
  const at = argv.indexOf('--data');
  const dataDir = at >= 0 ? path.resolve(argv[at + 1] ?? '') : DEFAULT_DATA;
  if (!fs.existsSync(dataDir)) throw new Error(`no USGS ShakeMap data at ${dataDir}; give --data`);
  const text = productText(buildProduct(dataDir));
  if (argv.includes('--check')) {
    if (fs.readFileSync(OUTPUT, 'utf8') !== text) {
      process.stderr.write(`${OUTPUT} is not what shakemap_search.js builds; run it again\n`);
      process.exit(1);
    }
  } else {
    fs.writeFileSync(OUTPUT, text);
  }
}

module.exports = { buildProduct, productText, featureEvent, shakemap35Event, shakemap4Event, attribute, DEFAULT_DATA, DETAIL, OUTPUT };
