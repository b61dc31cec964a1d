'use strict';
// The stand-in's products of the ShakeMap event the map page opens: built from the USGS files as
// published, and the committed products are what the builder makes of them.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const { buildProducts, productText, PRODUCTS } = require('../scenarios/shakemap_events');
const { DEFAULT_DATA } = require('../scenarios/shakemap_search');

const products = buildProducts(DEFAULT_DATA);
const VERSION = Date.parse('2021-07-20T15:13:37.050Z');

test('the committed products are the ones the USGS files build', () => {
  for (const [scope, product] of Object.entries(products)) {
    assert.equal(fs.readFileSync(path.join(PRODUCTS, `${scope}.json`), 'utf8'), productText(product), scope);
  }
});

test('the detail names the product version and its published properties', () => {
  const { event, shakemap } = products['shake.detail.nc73589811'].data;
  assert.equal(event.place, '21 km S of Topaz Ranch Estates, Nevada');
  assert.equal(shakemap.version, VERSION);
  assert.equal(shakemap.properties.version, '10');
  assert.equal(shakemap.properties['maximum-longitude'], '-117.083');
});

test('the MMI grid reads south to north with the published values; pga and pgv have only contours', () => {
  const { grid, contours } = products[`shake.grid.nc73589811.${VERSION}.mmi.medium`].data;
  assert.deepEqual([grid.nx, grid.ny], [139, 109]);
  const values = zlib.gunzipSync(Buffer.from(grid.float32Gzip, 'base64'));
  assert.equal(values.length, 139 * 109 * 4);
  let max = 0;
  for (let i = 0; i < 139 * 109; i += 1) max = Math.max(max, values.readFloatLE(i * 4));
  assert.ok(max > 4 && max < 5, `max ${max}`);
  assert.ok(contours.length > 0 && contours.every((c) => c.lines.length > 0));
  assert.equal(products[`shake.grid.nc73589811.${VERSION}.pga.medium`].data.grid, undefined);
  assert.equal(products[`shake.grid.nc73589811.${VERSION}.mmi.high`], undefined);
});

test('the secondary block: 339 stations, ten without intensity, the ten-entry history, no polygons', () => {
  const { stations, info, rupture } = products[`shake.secondary.nc73589811.${VERSION}.0`].data;
  assert.equal(stations.length, 339);
  assert.equal(stations.filter((s) => s.mmi === undefined).length, 10);
  assert.ok(stations.every((s) => !s.macroseismic));
  assert.equal(info.history.length, 10);
  assert.deepEqual(info.history.at(-1), { time: '2021-07-20T15:09:43Z', version: 10, comment: 'Data association' });
  assert.deepEqual(info.peaks, { mmi: 4.487, pga: 5.1, pgv: 0.931, psa0p3: 9.7, psa1p0: 1.5, psa3p0: 0.1 });
  assert.deepEqual(rupture.polygons, []);
});

const KURIL_VERSION = Date.parse('2015-11-16T18:50:13Z');
const kurilScope = (metric, res) => products[`shake.grid.us10003yr1.${KURIL_VERSION}.${metric}.${res}`]?.data;
const floats = (grid) => {
  const bytes = zlib.gunzipSync(Buffer.from(grid.float32Gzip, 'base64'));
  return Array.from({ length: grid.nx * grid.ny }, (_, i) => bytes.readFloatLE(i * 4));
};

test('the Kuril grid: grid.xml as high, every 2nd row and column as medium, logs beyond MMI, no psa0p6', () => {
  const high = kurilScope('pga', 'high').grid;
  const medium = kurilScope('pga', 'medium').grid;
  assert.deepEqual([high.nx, high.ny, medium.nx, medium.ny], [241, 161, 121, 81]);
  assert.deepEqual(medium.bounds, high.bounds);
  const highValues = floats(high);
  const mediumValues = floats(medium);
  assert.equal(mediumValues[40 * 121 + 60], highValues[80 * 241 + 120]);
  // grid.xml's first point is its north-west corner, 0.45 %g; its largest PGA 5.98 %g.
  assert.ok(Math.abs(highValues[160 * 241] - Math.log(0.0045)) < 1e-6);
  assert.ok(Math.abs(Math.max(...highValues) - Math.log(0.0598)) < 1e-6);
  assert.ok(Math.abs(Math.max(...floats(kurilScope('mmi', 'high').grid)) - 4) < 1e-6);
  for (const res of ['medium', 'high']) {
    assert.deepEqual(['mmi', 'pga', 'pgv', 'psa0p3', 'psa0p6', 'psa1p0', 'psa3p0'].map((m) => kurilScope(m, res) !== undefined),
      [true, true, true, true, false, true, true]);
  }
});

test('the Kuril contours: every 0.5 MMI, else 1-2-5 steps, all within the grid', () => {
  assert.deepEqual(kurilScope('mmi', 'high').contours.map((c) => c.value), [3, 3.5, 4]);
  assert.deepEqual(kurilScope('pga', 'high').contours.map((c) => c.value), [0.5, 1, 2, 5]);
  const [west, south, east, north] = kurilScope('pga', 'high').grid.bounds;
  for (const { lines } of kurilScope('pga', 'medium').contours) {
    for (const [lon, lat] of lines.flat()) assert.ok(lon >= west && lon <= east && lat >= south && lat <= north, `${lon} ${lat}`);
  }
  const { stations, info } = products[`shake.secondary.us10003yr1.${KURIL_VERSION}.0`].data;
  assert.deepEqual(stations, []);
  assert.deepEqual(info.peaks, { mmi: 4, pga: 5.98, pgv: 1.78, psa0p3: 9.59, psa1p0: 1.89, psa3p0: 0.31 });
});

test('Cayman has 3 stations and no grid; Sumatra has PAGER green and no population', () => {
  const cayman = Date.parse('2015-11-16T02:39:59Z');
  assert.equal(products['shake.detail.us10003yjy'].data.shakemap.version, cayman);
  assert.equal(Object.keys(products).filter((scope) => scope.startsWith('shake.grid.us10003yjy')).length, 0);
  const { stations } = products[`shake.secondary.us10003yjy.${cayman}.0`].data;
  assert.deepEqual(stations.map((s) => [s.id, s.mmi, s.pga, s.pgv]), [
    ['CU.MTDJ', 1.1, 0.0129, 0.0282], ['CY.FSCY', 2.5, 0.0717, 0.1728], ['CY.LCCY', 1.8, 0.0198, 0.06]]);
  const { shakemap, pager } = products['shake.detail.us10004u1y'].data;
  assert.deepEqual([shakemap.version, pager.version], [1456937483212, 1456938181480]);
  assert.deepEqual(products['shake.secondary.us10004u1y.1456937483212.1456938181480'].data,
    { pager: { fatalityAlert: 'green', economicAlert: 'green', population: [] } });
});
