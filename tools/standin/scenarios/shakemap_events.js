#!/usr/bin/env node
'use strict';
// Builds the stand-in's products of the ShakeMap event the map page opens, nc73589811 (Nevada,
// 2021-07-14, M3.9), from its ShakeMap 4 files in ../shared/data/usgs-shakemap (U.S. Geological
// Survey, public domain):
// - shake.detail.nc73589811: the event as the search lists it, and its ShakeMap product with
//   the properties of product.xml; its version is the PDL update time of product.xml;
// - shake.grid.nc73589811.<version>.mmi.medium: the CoverageJSON MMI grid (rows from the south)
//   and the MMI contours of cont_mmi.json; the pga and pgv scopes hold only their contours (no
//   grid of theirs is public), and no scope exists at high resolution;
// - shake.secondary.nc73589811.<version>.0: the 339 stations of stationlist.json (those whose
//   intensity is the text "null" without MMI), the information block of info.json (its ten-entry
//   map history and its peaks in display units) and the point-source rupture, which has no
//   polygons. The event has no PAGER product.
// Times are as published.
//   node shakemap_events.js [--data DIR] [--check]
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const { DEFAULT_DATA, shakemap4Event } = require('./shakemap_search');

const PRODUCTS = path.join(__dirname, '..', 'products');
const NEVADA = 'nc73589811_nevada_2021';

function readJson(file) {
  return JSON.parse(fs.readFileSync(file, 'utf8'));
}

// The <property> elements and the update time of a PDL product.xml.
function pdlProduct(xml) {
  const properties = {};
  for (const match of xml.matchAll(/<property name="([^"]*)" value="([^"]*)"/g)) properties[match[1]] = match[2];
  const updated = /updateTime="([^"]*)"/.exec(xml);
  if (!updated) throw new Error('no updateTime in product.xml');
  return { version: Date.parse(updated[1]), properties };
}

// The CoverageJSON MMI grid as the feed's grid object: float32 values, rows from the south.
function coverageGrid(coverage) {
  const { x, y } = coverage.domain.axes;
  const range = coverage.ranges.MMI;
  if (range.axisNames.join() !== 'y,x' || y.start > y.stop) throw new Error('unexpected grid layout');
  const values = Buffer.alloc(x.num * y.num * 4);
  range.values.forEach((value, i) => values.writeFloatLE(value === null ? Number.NaN : value, i * 4));
  return { nx: x.num, ny: y.num, bounds: [x.start, y.start, x.stop, y.stop], float32Gzip: zlib.gzipSync(values).toString('base64') };
}

// The feed's contours of a cont_*.json FeatureCollection of MultiLineStrings.
function contours(collection) {
  return collection.features.map((feature) => ({
    value: feature.properties.value,
    color: feature.properties.color,
    weight: feature.properties.weight,
    lines: feature.geometry.coordinates.map((line) => line.map(([lon, lat]) => [lon, lat])),
  }));
}

const number = (value) => (typeof value === 'number' && Number.isFinite(value) ? value : undefined);

// A station of stationlist.json: flagged when ShakeMap flagged one of its PGA or PGV amplitudes.
function station(feature) {
  const p = feature.properties;
  const made = { id: feature.id, point: feature.geometry.coordinates.slice(0, 2), macroseismic: p.station_type !== 'seismic' };
  if (p.name) made.name = p.name;
  if (p.network) made.network = p.network;
  for (const [key, value] of [['mmi', p.intensity], ['pga', p.pga], ['pgv', p.pgv], ['distance', p.distance]]) {
    if (number(value) !== undefined) made[key] = value;
  }
  if (Number.isInteger(p.nresp)) made.responses = p.nresp;
  const flags = (p.channels ?? []).flatMap((channel) =>
    channel.amplitudes.filter((amplitude) => amplitude.name === 'pga' || amplitude.name === 'pgv').map((amplitude) => amplitude.flag));
  made.flagged = flags.some((flag) => flag !== '0' && flag !== '');
  return made;
}

// The information block of a ShakeMap 4 info.json; peaks in display units (%g, cm/s).
function info(source) {
  const processing = source.processing;
  const motions = source.output.ground_motions;
  const events = source.input.event_information;
  const unquote = (text) => text.replace(/^"|"$/g, '');
  const peaks = {};
  for (const [name, key, scale] of [['MMI', 'mmi', 1], ['PGA', 'pga', 100], ['PGV', 'pgv', 1], ['SA(0.3)', 'psa0p3', 100],
    ['SA(1.0)', 'psa1p0', 100], ['SA(3.0)', 'psa3p0', 100]]) {
    if (motions[name]) peaks[key] = Number((Number(motions[name].max) * scale).toPrecision(6));
  }
  return {
    tectonicRegion: source.strec.TectonicRegion,
    focalMechanism: source.strec.FocalMechanism,
    gmpe: processing.ground_motion_modules.gmpe.module,
    ipe: processing.ground_motion_modules.ipe.module,
    gmice: processing.ground_motion_modules.gmice.module,
    seismicStations: Number(events.seismic_stations),
    intensityObservations: Number(events.intensity_observations),
    mapComment: unquote(processing.shakemap_versions.map_comment),
    history: processing.shakemap_versions.map_data_history.map(([time, , version, comment]) => ({ time, version, comment: unquote(comment) })),
    peaks,
  };
}

// Every product of the event by scope.
function buildProducts(dataDir) {
  const folder = path.join(dataDir, NEVADA);
  const read = (name) => readJson(path.join(folder, name));
  const event = shakemap4Event(folder);
  const shakemap = pdlProduct(fs.readFileSync(path.join(folder, 'product.xml'), 'utf8'));
  const grid = (metric) => `shake.grid.${event.id}.${shakemap.version}.${metric}.medium`;
  const rupture = read('rupture.json');
  return {
    [`shake.detail.${event.id}`]: { data: { event, shakemap } },
    [grid('mmi')]: { data: { grid: coverageGrid(read('coverage_mmi_low_res.covjson')), contours: contours(read('cont_mmi.json')) } },
    [grid('pga')]: { data: { contours: contours(read('cont_pga.json')) } },
    [grid('pgv')]: { data: { contours: contours(read('cont_pgv.json')) } },
    [`shake.secondary.${event.id}.${shakemap.version}.0`]: {
      data: {
        stations: read('stationlist.json').features.map(station),
        info: info(read('info.json')),
        rupture: { polygons: [], reference: rupture.metadata.reference },
      },
    },
  };
}

const productText = (product) => `${JSON.stringify(product)}\n`;

if (require.main === module) {
  const argv = process.argv.slice(2);
  const at = argv.indexOf('--data');
  const dataDir = at >= 0 ? path.resolve(argv[at + 1] ?? '') : DEFAULT_DATA;
  if (!fs.existsSync(dataDir)) throw new Error(`no USGS ShakeMap data at ${dataDir}; give --data`);
  for (const [scope, product] of Object.entries(buildProducts(dataDir))) {
    const file = path.join(PRODUCTS, `${scope}.json`);
    if (!argv.includes('--check')) {
      fs.writeFileSync(file, productText(product));
    } else if (fs.readFileSync(file, 'utf8') !== productText(product)) {
      process.stderr.write(`${file} is not what shakemap_events.js builds; run it again\n`);
      process.exit(1);
    }
  }
}

module.exports = { buildProducts, productText, PRODUCTS };
