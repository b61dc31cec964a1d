'use strict';
// Scenario scripts: bad ones are refused with the place of the mistake; scope
// keys find their script entry.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const scripts = require('../server/scripts');

test('a script with a mistake is refused, naming where', () => {
  const cases = [
    [{ streams: { catalog: { steps: [{ type: 'wave' }] } } }, /streams\.catalog\.steps\[0\]: unknown step type "wave"/],
    [{ streams: { catalog: { steps: [{ type: 'list', kind: 'eew', source: 'x', events: [] }] } } }, /a list is "alerts" or "snapshot"/],
    [{ streams: { catalog: { sessionMs: 315_001 } } }, /"sessionMs" must be 1 \.\.\. 315000/],
    [{ streams: { catalog: { steps: [{ type: 'end', at: -1 }] } } }, /"at" must be a whole number/],
    [{ streams: { catalog: { faults: { badSignature: 'tag' } } } }, /unknown signed part "tag"/],
    [{ streams: { x: { connections: [{ steps: 'none' }] } } }, /streams\.x\.connections\[0\]: "steps" must be a list/],
  ];
  for (const [script, error] of cases) assert.throws(() => scripts.checkScript(script), error);
});

test('scope keys find the entry of their scope', () => {
  const script = scripts.checkScript({ streams: { catalog: {}, 'peer.listen': {}, 'shake.search': {}, 'cenc.latest': {} } });
  const digest = 'A'.repeat(42) + 'E';
  const cases = [
    [null, 'catalog'],
    ['cenc.latest', 'cenc.latest'],
    ['peer.listen.p1', 'peer.listen'],
    [`shake.search.${digest}`, 'shake.search'],
    [`shake.search.${digest}.refresh`, 'shake.search'],
    ['typhoon.tracks', null],
  ];
  for (const [key, name] of cases) assert.equal(scripts.streamName(script, key), name, String(key));
});

test('the committed demo scenario is a valid script', () => {
  const demo = scripts.load(path.join(__dirname, '..', 'scenarios', 'demo.json'));
  const lists = demo.streams.catalog.steps.filter((s) => s.type === 'list');
  const alerts = lists.filter((s) => s.kind === 'alerts');
  assert.deepEqual(alerts.map((s) => s.events[0].reportNum), Array.from({ length: 32 }, (_, i) => i + 1));
  assert.equal(alerts.at(-1).events[0].finalMessage, '最終報');
  // The catalogue holds the week before from the start, and the earthquake once reported.
  const snapshots = lists.filter((s) => s.kind === 'snapshot');
  assert.equal(snapshots[0].at, 0);
  assert.ok(snapshots[0].events.length >= 20, `${snapshots[0].events.length} events at the start`);
  assert.ok(snapshots[0].events.every((e) => e.originAt < 0));
  const reported = snapshots.findIndex((s) => s.events.some((e) => e.id === alerts[0].events[0].id));
  assert.ok(reported > 0 && snapshots[reported].at > alerts.at(-1).at);
  assert.ok(snapshots.slice(1).every((s, i) => s.at - snapshots[i].at < 180_000), 'each list is sent again before it expires');
  // No bulletin of another earthquake stands on the map as the latest one.
  assert.deepEqual(demo.streams['bulletins.jma'].steps.map((s) => s.data), [[]]);
  assert.ok(JSON.parse(fs.readFileSync(path.join(__dirname, '..', 'scenarios', 'demo-client-config.json'), 'utf8')).announcement.includes('出典：気象庁'));
});
