'use strict';
// The stand-in's JMA intensity database: built from JMA's files as published, and the committed
// products are what the builder makes of them.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { buildProducts, productText, degrees, degreeMinutes, DEFAULT_DATA, PRODUCTS } = require('../scenarios/jma_shindo_database');

const products = buildProducts(DEFAULT_DATA);
const search = products.get('shindo.search').data;

test('the committed products are the ones the JMA files build', () => {
  for (const [scope, product] of products) {
    assert.equal(fs.readFileSync(path.join(PRODUCTS, `${scope}.json`), 'utf8'), productText(product), scope);
  }
  const committed = fs.readdirSync(PRODUCTS).filter((name) => name.startsWith('shindo.')).map((name) => name.slice(0, -5));
  assert.deepEqual(committed.sort(), [...products.keys()].sort());
});

test('the 431 events of 震度３ or more of 2024, then the samples, each with its hypocentre', () => {
  const of2024 = search.events.filter((event) => event.timeJst.startsWith('2024-'));
  assert.equal(of2024.length, 431);
  assert.ok(of2024.every((event) => ['3', '4', 'A', 'B', 'C', 'D', '7'].includes(event.maxChar)));
  const noto = of2024.find((event) => event.maxChar === '7');
  assert.deepEqual(noto, {
    id: '20240101161022', timeJst: '2024-01-01T16:10:22', name: '石川県能登地方', latitude: 37.495, longitude: 137.27,
    magnitude: 7.6, depthKm: 16, depthRaw: '16 km', magRaw: '7.6', maxChar: '7', areaMaxChar: null, maxLabel: '7',
    latText: '37°29.7′N', lonText: '137°16.2′E',
  });
  assert.deepEqual(search.events.slice(431).map((event) => event.id),
    ['20110311144600', '20100705065500', '20100125161500', '20091001134500', '20090811050700', '20080614084300']);
  assert.equal(products.get(`shindo.event.${noto.id}`).data.hypocenters[0], noto);
  assert.deepEqual(products.get(`shindo.event.${noto.id}`).data.stations, []);
});

test('an unknown magnitude reads as none, and positions read both ways', () => {
  assert.equal(search.events.find((event) => event.id === '20110311144600').magRaw, '不明');
  assert.equal(products.get('shindo.event.20110311144600').data.hypocenters[0].magnitude, null);
  assert.equal(degrees('37°29.7′N'), 37.495);
  assert.equal(degrees('不明'), null);
  assert.equal(degreeMinutes(-0.5, 'N', 'S'), '0°30.0′S');
});

test('the counts hold every 2024 event by month, then the total', () => {
  const rows = products.get('shindo.count').data.counts;
  assert.equal(rows.length, 13);
  assert.deepEqual(rows.at(-1), { label: '合計', counts: { 1: 2342, 2: 905, 3: 318, 4: 85, 7: 1, A: 14, B: 9, C: 4 }, total: 3678 });
  assert.equal(rows.slice(0, 12).reduce((sum, row) => sum + row.total, 0), 3678);
});

test('the master spans 1919 to the newest event with the code table and station list', () => {
  const master = products.get('shindo.master').data;
  assert.equal(master.periodStart, '1919-01-01T00:00:00');
  assert.equal(master.periodEnd, '2024-12-31T11:01:07');
  assert.equal(master.stations.length, 4372);
  // Station codes lead with the database's prefecture number, not the JIS one of the XML.
  const codeOf = (name) => master.stations.find((station) => station.name === name).code;
  assert.equal(codeOf('石狩市花川'), '1023500');
  assert.equal(codeOf('宇都宮市中岡本町'), '3120133');
  assert.match(codeOf('萩市土原'), /^70/);
  assert.ok(master.epicenters.includes('石川県能登地方'));
});

test('a sample\'s stations carry their intensities at the listed positions', () => {
  const stations = products.get('shindo.event.20110311144600').data.stations;
  assert.equal(stations.length, 2180);
  const kurihara = stations.find((station) => station.code === '2221300');
  assert.deepEqual(kurihara, {
    code: '2221300', name: '栗原市栗駒', latitude: 38.83, longitude: 140.99, char: 'C', label: '6弱', mark: '', zIndex: 8,
  });
});
