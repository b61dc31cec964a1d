'use strict';
// The stand-in's ShakeMap search answer: built from the USGS files as published, and the
// committed product is what the builder makes of them.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const { buildProduct, productText, DEFAULT_DATA, OUTPUT } = require('../scenarios/shakemap_search');

const product = buildProduct(DEFAULT_DATA);
const events = product.data.events;
const byId = (id) => events.find((event) => event.id === id);

test('the committed product is the one the USGS files build', () => {
  assert.equal(fs.readFileSync(OUTPUT, 'utf8'), productText(product));
  assert.equal(product.inputKeyed, true);
});

test('24 events newest first: the week list with a ShakeMap, Sumatra and the three mapped events', () => {
  assert.equal(events.length, 24);
  for (let i = 1; i < events.length; i += 1) assert.ok(events[i - 1].time > events[i].time, events[i].id);
  assert.deepEqual([events[0].id, events.at(-1).id], ['nc73589811', 'us10003yjy']);
});

test('each event keeps what USGS published', () => {
  assert.deepEqual(byId('us10004u1y'), {
    id: 'us10004u1y', time: Date.parse('2016-03-02T12:49:48.360Z'), point: [94.275, -4.9082], magnitude: 7.8,
    place: 'Southwest of Sumatra, Indonesia', depth: 24, mmi: 3.07, felt: 30, alert: 'green', tsunami: true,
    status: 'reviewed', magnitudeType: 'mww',
  });
  assert.deepEqual(byId('us20005h2l').felt, undefined, 'a felt count USGS left out stays out');
  assert.deepEqual(byId('us20005hiq').alert, undefined, 'no PAGER alert');
  assert.deepEqual(byId('nc73589811'), {
    id: 'nc73589811', time: Date.parse('2021-07-14T03:46:14Z'), point: [-119.4605, 38.5487], magnitude: 3.9,
    place: '21 km S of Topaz Ranch Estates, Nevada', depth: 2, mmi: 4.487, tsunami: false,
  });
  assert.deepEqual([byId('us10003yr1').mmi, byId('us10003yjy').mmi], [4, 6.11]);
  assert.equal(byId('us10003yjy').time, Date.parse('2015-11-16T00:39:34Z'));
});
