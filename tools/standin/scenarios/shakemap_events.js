#!/usr/bin/env node
'use strict';
// Builds the stand-in's products of the ShakeMap events the map page opens from their files in
// ../shared/data/usgs-shakemap (U.S. Geological Survey, public domain). Each event has
// shake.detail.<id> (the event as the search lists it, its ShakeMap product and any PAGER
// product, versioned by their PDL update time, else by the process time), its grid scopes
// shake.grid.<id>.<version>.<metric>.<medium|high> and its secondary block
// shake.secondary.<id>.<version>.<PAGER version or 0>. Nothing public is left out and nothing
// is made up; times are as published.
// - nc73589811 (Nevada, 2021; ShakeMap 4): the product of product.xml; the CoverageJSON MMI
//   grid (rows from the south) as medium, with the contours of cont_mmi.json; the pga and pgv
//   scopes hold only their contours (no grid of theirs is public), and nothing is high. Its
//   secondary block: the 339 stations of stationlist.json (those whose intensity is the text
//   "null" without MMI), the information block of info.json (its ten-entry map history, its
//   peaks in display units) and the point-source rupture, which has no polygons.
// - us10003yr1 (Kuril Islands, 2015; ShakeMap 3.5): grid.xml's six metrics as high and every
//   2nd row and column of them as medium (MMI as is, the others as natural logarithms of g and
//   cm/s; ShakeMap 3.5 has no psa0p6), with contours traced from each grid every 0.5 MMI, else
//   at 1-2-5 steps of the display units (none are public); the secondary block holds info.xml
//   and its empty station list.
// - us10003yjy (Cayman Islands, 2015; ShakeMap 3.5): no grid (grid.xml was not kept); info.xml
//   and the 3 stations of its station list.
// - us10004u1y (southwest of Sumatra, 2016): the ShakeMap and PAGER products of its event-detail
//   GeoJSON; no grid; the secondary block holds PAGER's one published alert level as both
//   alerts and no population (PAGER's exposure file is not public).
//   node shakemap_events.js [--data DIR] [--check]
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const { DEFAULT_DATA, DETAIL, featureEvent, shakemap35Event, shakemap4Event } = require('./shakemap_search');
const { readGridXml, readInfoXml, readStationListXml, grindTime } = require('./shakemap35_files');
const { contourLines } = require('./contour_lines');

const PRODUCTS = path.join(__dirname, '..', 'products');
const NEVADA = 'nc73589811_nevada_2021';
const KURIL = 'us10003yr1_kuril-islands_2015';
const CAYMAN = 'us10003yjy_cayman-islands_2015';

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

// Every product of the Nevada event by scope.
function nevadaProducts(dataDir) {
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

// The grid.xml fields of the metrics by their scope keys, with the unit that turns a display
// value into the grid's (the natural logarithm of g or cm/s); MMI is kept as is.
const GRID_XML_METRICS = [
  ['mmi', 'MMI', null],
  ['pga', 'PGA', 100],
  ['pgv', 'PGV', 1],
  ['psa0p3', 'PSA03', 100],
  ['psa1p0', 'PSA10', 100],
  ['psa3p0', 'PSA30', 100],
];

// The levels a grid's contours are traced at, in display units: every 0.5 MMI, else the 1-2-5
// steps between the smallest and the largest value.
function contourLevels(divisor, displayValues) {
  const finite = displayValues.filter(Number.isFinite);
  const low = Math.min(...finite);
  const high = Math.max(...finite);
  const levels = [];
  if (divisor === null) {
    for (let level = Math.ceil(low * 2) / 2; level <= high; level += 0.5) levels.push(level);
    return levels;
  }
  for (let decade = 10 ** Math.floor(Math.log10(low)); decade <= high; decade *= 10) {
    for (const step of [1, 2, 5]) {
      const level = Number((step * decade).toPrecision(6));
      if (level > low && level <= high) levels.push(level);
    }
  }
  return levels;
}

// A grid scope's data: the grid of every stride-th row and column, and the contours traced on it.
function gridXmlScope(gridXml, field, divisor, stride) {
  const nx = Math.floor((gridXml.nx - 1) / stride) + 1;
  const ny = Math.floor((gridXml.ny - 1) / stride) + 1;
  const [west, south] = gridXml.bounds;
  const dLon = (gridXml.bounds[2] - west) / (gridXml.nx - 1);
  const dLat = (gridXml.bounds[3] - south) / (gridXml.ny - 1);
  const display = new Float64Array(nx * ny);
  for (let row = 0; row < ny; row += 1) {
    for (let column = 0; column < nx; column += 1) display[row * nx + column] = gridXml.fields[field][row * stride * gridXml.nx + column * stride];
  }
  const native = Float32Array.from(display, (value) => (divisor === null ? value : Math.log(value / divisor)));
  const bounds = [west, south, Number((west + (nx - 1) * stride * dLon).toFixed(6)), Number((south + (ny - 1) * stride * dLat).toFixed(6))];
  const traced = contourLevels(divisor, [...display])
    .map((level) => ({ value: level, lines: contourLines({ nx, ny, bounds, values: native }, divisor === null ? level : Math.fround(Math.log(level / divisor))) }))
    .filter((contour) => contour.lines.length > 0);
  return { grid: { nx, ny, bounds, float32Gzip: zlib.gzipSync(Buffer.from(native.buffer)).toString('base64') }, contours: traced };
}

// The ShakeMap product of a ShakeMap 3.5 run: info.xml's map bounds, code version, GMICE and
// process time (its version, there being no PDL update time), the station list's map version
// and, with a grid.xml, its map status and event type.
function shakemap35Product(infoTags, mapVersion, gridRoot) {
  const [west, east, south, north] = infoTags.map_bound.split('/');
  const processed = grindTime(infoTags.grind_time);
  const properties = {
    gmice: infoTags.pgm2mi,
    'maximum-latitude': north,
    'maximum-longitude': east,
    'minimum-latitude': south,
    'minimum-longitude': west,
    'process-timestamp': new Date(processed).toISOString().replace('.000Z', 'Z'),
    'shakemap-code-version': infoTags['ShakeMap revision'],
    version: mapVersion,
  };
  if (gridRoot) {
    properties['event-type'] = gridRoot.shakemap_event_type;
    properties['map-status'] = gridRoot.map_status;
  }
  return { version: processed, properties };
}

// The information block of a ShakeMap 3.5 info.xml: its models and its grid peaks (already in
// display units).
function shakemap35Info(infoTags) {
  const peaks = {};
  for (const [key, tag] of [['mmi', 'mi'], ['pga', 'pga'], ['pgv', 'pgv'], ['psa0p3', 'psa03'], ['psa1p0', 'psa10'], ['psa3p0', 'psa30']]) {
    peaks[key] = Number(infoTags[`${tag}_max_grid`]);
  }
  return { gmpe: infoTags.GMPE, ipe: infoTags.IPE, gmice: infoTags.pgm2mi, peaks };
}

// A ShakeMap 3.5 station: its largest horizontal PGA and PGV; flagged when one of them is.
function shakemap35Station(published) {
  const made = {
    id: published.code,
    point: [Number(published.lon), Number(published.lat)],
    macroseismic: false,
    name: published.name,
    network: published.netid,
  };
  const largest = (name) => Math.max(...published.components.map((component) => Number(component.amplitudes[name]?.value)).filter(Number.isFinite));
  for (const [key, value] of [['mmi', Number(published.intensity)], ['pga', largest('pga')], ['pgv', largest('pgv')], ['distance', Number(published.dist)]]) {
    if (Number.isFinite(value)) made[key] = value;
  }
  made.flagged = published.components.some((component) =>
    ['pga', 'pgv'].some((name) => !['', '0', undefined].includes(component.amplitudes[name]?.flag)));
  return made;
}

// Every product of a ShakeMap 3.5 event by scope; its grid scopes when its grid.xml is public.
function shakemap35Products(dataDir, name) {
  const folder = path.join(dataDir, name);
  const event = shakemap35Event(folder);
  const infoTags = readInfoXml(folder);
  const stationList = readStationListXml(folder);
  const gridXml = fs.existsSync(path.join(folder, 'grid.xml')) ? readGridXml(folder) : null;
  const shakemap = shakemap35Product(infoTags, stationList.mapVersion, gridXml?.root);
  const products = {
    [`shake.detail.${event.id}`]: { data: { event, shakemap } },
    [`shake.secondary.${event.id}.${shakemap.version}.0`]: {
      data: { stations: stationList.stations.map(shakemap35Station), info: shakemap35Info(infoTags), rupture: { polygons: [] } },
    },
  };
  for (const [key, field, divisor] of gridXml ? GRID_XML_METRICS : []) {
    products[`shake.grid.${event.id}.${shakemap.version}.${key}.high`] = { data: gridXmlScope(gridXml, field, divisor, 1) };
    products[`shake.grid.${event.id}.${shakemap.version}.${key}.medium`] = { data: gridXmlScope(gridXml, field, divisor, 2) };
  }
  return products;
}

// The products of an event known only from its event-detail GeoJSON: its ShakeMap and PAGER
// products, and PAGER's alert level as both alerts of the secondary block.
function detailGeojsonProducts(dataDir) {
  const feature = readJson(path.join(dataDir, DETAIL));
  const event = featureEvent(feature);
  const preferred = (type) => {
    const [first] = feature.properties.products[type];
    return { version: first.updateTime, properties: first.properties };
  };
  const shakemap = preferred('shakemap');
  const pager = preferred('losspager');
  const alert = pager.properties.alertlevel;
  return {
    [`shake.detail.${event.id}`]: { data: { event, shakemap, pager } },
    [`shake.secondary.${event.id}.${shakemap.version}.${pager.version}`]: {
      data: { pager: { fatalityAlert: alert, economicAlert: alert, population: [] } },
    },
  };
}

// Every product of the events by scope.
function buildProducts(dataDir) {
  return {
    ...nevadaProducts(dataDir),
    ...shakemap35Products(dataDir, KURIL),
    ...shakemap35Products(dataDir, CAYMAN),
    ...detailGeojsonProducts(dataDir),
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
