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
