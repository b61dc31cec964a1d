'use strict';
// The CENC products of the stand-in, from public data in ../shared/data:
// - "cenc.catalog.world": the hypocentres of the Global CMT quick-CMT file (the agency's
//   line: Ms, else mb) and the four USGS events below, newest first; ".cn" those of them in
//   15–55°N, 70–140°E;
// - "cenc.report.<id>" of the four USGS events, Modified Mercalli intensity read as degree:
//   degree d's rings are the closed MMI d − 0.5 contour lines (Nevada 2021: its published
//   contour file; Kuril Islands 2015: traced on its grid, at the levels the grid crosses),
//   the stations with their MMI (Nevada: 329 of 339, ten have none; Cayman Islands 2015: 3);
//   the 2016 Sumatra event has no ShakeMap here and its report is empty;
// - "cenc.latest", the latest-report stream: no report yet, then the newest of the four with its
//   report (Nevada 2021), then the connection drops so that clients show they reconnect.
// An NDK event's id is its place in the file (1 = oldest), as its moment tensor's mtId.
// USGS data: U.S. Geological Survey, public domain.
const fs = require('node:fs');
const path = require('node:path');
const { readCatalogue, hypocentreMagnitude } = require('./gcmt_products');
const { rings, ringAreaKm2 } = require('./mmi_rings');
const { attribute, shakemap35Event, shakemap4Event } = require('./shakemap_search');

const USGS = 'usgs-shakemap';
const NEVADA = path.join(USGS, 'nc73589811_nevada_2021');
const KURIL = path.join(USGS, 'us10003yr1_kuril-islands_2015');
const CAYMAN = path.join(USGS, 'us10003yjy_cayman-islands_2015');
const SUMATRA = path.join(USGS, 'events', 'us10004u1y_detail.geojson');
const CHINA = { south: 15, north: 55, west: 70, east: 140 };
const USGS_IDS = { cayman: 901, kuril: 902, sumatra: 903, nevada: 904 };

const round = (value, digits) => Number(value.toFixed(digits));
const readJson = (file) => JSON.parse(fs.readFileSync(file, 'utf8'));

function ndkEvent(record) {
  const { hypocentre } = record;
  const { magnitude, type } = hypocentreMagnitude(hypocentre);
  return {
    id: record.mtId,
    originAt: hypocentre.time,
    location: hypocentre.region,
    latitude: hypocentre.latitude,
    longitude: hypocentre.longitude,
    depthKm: hypocentre.depth,
    magnitude,
    magType: type,
  };
}

function report(eventId, description, productId, publishedAt, polygons, stations) {
  return { eventId, description, productId, publishedAt, polygons, stations };
}

function polygon(degree, ring) {
  return { degree, threshold: degree - 0.5, areaKm2: Math.round(ringAreaKm2(ring)), ring };
}

// A catalogue event from an event of the ShakeMap search's builder.
function catalogueEvent(id, searchEvent) {
  const { time, point, magnitude, place, depth } = searchEvent;
  return { id, originAt: time, location: place, latitude: point[1], longitude: point[0], depthKm: depth, magnitude, magType: 'M' };
}

function describe(event, version, processed) {
  const when = new Date(event.originAt).toISOString().replace('T', ' ').replace(/\.\d+Z$/, ' UTC');
  return `USGS ShakeMap of the M${event.magnitude} earthquake ${event.location}, ${when}: map version ${version}, ` +
    `processed ${processed.replace('T', ' ').replace('Z', ' UTC')}. Degrees are Modified Mercalli intensities.`;
}

function nevada(dataDir) {
  const info = readJson(path.join(dataDir, NEVADA, 'info.json'));
  const event = catalogueEvent(USGS_IDS.nevada, shakemap4Event(path.join(dataDir, NEVADA)));
  const polygons = [];
  for (const feature of readJson(path.join(dataDir, NEVADA, 'cont_mmi.json')).features) {
    const degree = feature.properties.value + 0.5;
    if (!Number.isInteger(degree)) continue;
    for (const line of feature.geometry.coordinates) {
      const [first, last] = [line[0], line.at(-1)];
      if (first[0] === last[0] && first[1] === last[1]) polygons.push(polygon(degree, line));
    }
  }
  const stations = readJson(path.join(dataDir, NEVADA, 'stationlist.json')).features
    .filter((feature) => typeof feature.properties.intensity === 'number')
    .map((feature) => {
      const p = feature.properties;
      const [longitude, latitude] = feature.geometry.coordinates;
      const station = { station: `${p.network}.${p.code}`, longitude, latitude, intensity: p.intensity, town: p.name, distanceKm: p.distance };
      // USGS writes a missing value as the string "null".
      if (typeof p.pga === 'number') station.pga = p.pga;
      if (typeof p.pgv === 'number') station.pgv = p.pgv;
      return station;
    });
  const processed = info.processing.shakemap_versions.process_time;
  const version = info.processing.shakemap_versions.map_version;
  return { event, report: report(event.id, describe(event, version, processed), version, Date.parse(processed), polygons, stations) };
}

function gridOf(text) {
  const gridShape = /<grid_specification\s[^>]*>/.exec(text)[0];
  const columns = Number(attribute(gridShape, 'nlon'));
  const rows = Number(attribute(gridShape, 'nlat'));
  const fields = [...text.matchAll(/<grid_field index="(\d+)" name="(\w+)"/g)];
  const mmiAt = Number(fields.find((field) => field[2] === 'MMI')[1]) - 1;
  const lines = /<grid_data>\s*([\s\S]*?)\s*<\/grid_data>/.exec(text)[1].split('\n');
  if (lines.length !== columns * rows) throw new Error(`grid of ${lines.length} points, not ${columns} × ${rows}`);
  const rowsOfValues = lines.map((line) => line.trim().split(/\s+/).map(Number));
  return {
    columns,
    rows,
    // Rows run from north to south.
    value: (c, r) => (c < 0 || r < 0 || c >= columns || r >= rows ? Number.NaN : rowsOfValues[r * columns + c][mmiAt]),
    position: (c, r) => {
      const at = rowsOfValues[r * columns + c];
      return [round(at[0], 4), round(at[1], 4)];
    },
  };
}

function kuril(dataDir) {
  const text = fs.readFileSync(path.join(dataDir, KURIL, 'grid.xml'), 'utf8');
  const event = catalogueEvent(USGS_IDS.kuril, shakemap35Event(path.join(dataDir, KURIL)));
  const grid = gridOf(text);
  const interpolated = { ...grid, position: (c, r) => lerpPosition(grid, c, r) };
  const values = [];
  for (let r = 0; r < grid.rows; r += 1) for (let c = 0; c < grid.columns; c += 1) values.push(grid.value(c, r));
  const [weakest, strongest] = [Math.min(...values), Math.max(...values)];
  const polygons = [];
  // Only the levels the grid crosses: the ones below it would trace its edge.
  for (let degree = Math.ceil(weakest + 0.5); degree - 0.5 < strongest; degree += 1) {
    for (const ring of rings(interpolated, degree - 0.5)) {
      if (ring.length >= 4) polygons.push(polygon(degree, ring));
    }
  }
  const root = /<shakemap_grid\s[^>]*>/.exec(text)[0];
  const version = Number(attribute(root, 'shakemap_version'));
  const processed = attribute(root, 'process_timestamp');
  return { event, report: report(event.id, describe(event, version, processed), version, Date.parse(processed), polygons, []) };
}

// The position between grid nodes, where a ring crosses an edge.
function lerpPosition(grid, c, r) {
  const c0 = Math.min(Math.floor(c), grid.columns - 2);
  const r0 = Math.min(Math.floor(r), grid.rows - 2);
  const [lon0, lat0] = grid.position(c0, r0);
  const [lon1, lat1] = grid.position(c0 + 1, r0 + 1);
  return [round(lon0 + (c - c0) * (lon1 - lon0), 4), round(lat0 + (r - r0) * (lat1 - lat0), 4)];
}

function cayman(dataDir) {
  const text = fs.readFileSync(path.join(dataDir, CAYMAN, 'stationlist.xml'), 'utf8');
  const event = catalogueEvent(USGS_IDS.cayman, shakemap35Event(path.join(dataDir, CAYMAN)));
  const stations = [...text.matchAll(/<station\s[^>]*>/g)].map(([tag]) => ({
    station: attribute(tag, 'code'),
    longitude: Number(attribute(tag, 'lon')),
    latitude: Number(attribute(tag, 'lat')),
    intensity: Number(attribute(tag, 'intensity')),
    town: attribute(tag, 'name'),
    distanceKm: Number(attribute(tag, 'dist')),
  }));
  const root = /<shakemap-data\s[^>]*>/.exec(text)[0];
  const version = Number(attribute(root, 'map_version'));
  const info = fs.readFileSync(path.join(dataDir, CAYMAN, 'info.xml'), 'utf8');
  const grindTime = /<tag name="grind_time" value="([^"]*)"/.exec(info)[1];
  const processed = new Date(Date.parse(grindTime)).toISOString().replace('.000Z', 'Z');
  return { event, report: report(event.id, describe(event, version, processed), version, Date.parse(processed), [], stations) };
}

function sumatra(dataDir) {
  const feature = readJson(path.join(dataDir, SUMATRA));
  const p = feature.properties;
  const [longitude, latitude, depthKm] = feature.geometry.coordinates;
  const event = { id: USGS_IDS.sumatra, originAt: p.time, location: p.place, latitude, longitude, depthKm, magnitude: p.mag, magType: p.magType };
  return { event, report: report(event.id, '', 0, p.updated, [], []) };
}

const inChina = (event) =>
  event.latitude >= CHINA.south && event.latitude <= CHINA.north && event.longitude >= CHINA.west && event.longitude <= CHINA.east;

// When the stream sends its report: soon after the start, so a client sees the empty element first.
const LATEST_REPORT_AT_MS = 200;

function latestStream(mapped) {
  const newest = mapped.reduce((a, b) => (b.event.originAt > a.event.originAt ? b : a));
  return {
    resources: [
      { at: 0, data: { event: null } },
      { at: LATEST_REPORT_AT_MS, data: { event: newest.event, report: newest.report } },
    ],
    then: 'drop',
  };
}

// {scope: product} of every CENC product.
function buildCencProducts(dataDir) {
  const mapped = [nevada, kuril, cayman, sumatra].map((read) => read(dataDir));
  const events = [...readCatalogue(dataDir).map(ndkEvent), ...mapped.map((m) => m.event)];
  events.sort((a, b) => b.originAt - a.originAt);
  const products = {
    'cenc.catalog.world': { data: events },
    'cenc.catalog.cn': { data: events.filter(inChina) },
  };
  for (const { event, report: shown } of mapped) products[`cenc.report.${event.id}`] = { data: shown };
  products['cenc.latest'] = latestStream(mapped);
  return products;
}

module.exports = { buildCencProducts, USGS_IDS };
