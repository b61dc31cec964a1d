'use strict';
// The demo's catalogue: JMA's intensity database list read strictly, the week before the
// earthquake, and snapshots that keep the events where they were in time.
const test = require('node:test');
const assert = require('node:assert/strict');
const { readList, weekBefore, eventId, snapshotSteps } = require('../scenarios/demo_catalogue');

const HEADER = '地震の発生日,地震の発生時刻,震央地名,緯度,経度,深さ,Ｍ,最大震度';

test('the list reads as events, newest first, without those of unknown size or depth', () => {
  const list = [
    HEADER,
    '2024/01/01,16:10:22.5,石川県能登地方,37°29.7′N,137°16.2′E,16 km,7.6,震度７',
    '2024/01/06,13:00:35.1,石川県能登地方,37°11.0′N,136°40.0′E,10 km,不明,震度１',
    '2024/04/17,23:14:48.7,豊後水道,33°12.0′N,132°24.5′E,39 km,6.6,震度６弱',
    '2024/04/18,00:00:00.0,どこか,1°30.0′S,170°00.0′W,0 km,-0.5,震度５強',
    '',
  ].join('\n');
  const events = readList(list);
  assert.deepEqual(events.map((e) => e.maxIntensity), ['5+', '6-', '7']);
  assert.equal(events[1].originAt, Date.parse('2024-04-17T14:14:48.700Z'), 'JST is UTC+9');
  assert.deepEqual(events[1].epicenter, { name: '豊後水道', latitude: 33.2, longitude: 132.4083, depthKm: 39 });
  assert.deepEqual([events[0].epicenter.latitude, events[0].epicenter.longitude, events[0].magnitude], [-1.5, -170, -0.5]);
  assert.equal(eventId(events[1].originAt), '20240417231448');
});

test('a list that is not the database list, or a line it cannot read, is refused with its line', () => {
  const row = (fields) => `${HEADER}\n${fields}`;
  const cases = [
    ['時刻,場所', /line 1: not the intensity database list/],
    [row('2024/04/17,23:14:48.7,豊後水道,33°12.0′N,132°24.5′E,39 km,6.6'), /line 2: 7 fields/],
    [row('2024/04/17,23:14:48.7,豊後水道,33.2,132°24.5′E,39 km,6.6,震度６弱'), /line 2: not a position: 33.2/],
    [row('2024-04-17,23:14:48.7,豊後水道,33°12.0′N,132°24.5′E,39 km,6.6,震度６弱'), /line 2: not a JST date/],
    [row('2024/04/17,23:14:48.7,豊後水道,33°12.0′N,132°24.5′E,39 km,6.6,震度８'), /line 2: unknown intensity 震度８/],
    [row('2024/04/17,23:14:48.7,豊後水道,33°12.0′N,132°24.5′E,deep,6.6,震度６弱'), /line 2: depth deep/],
  ];
  for (const [text, error] of cases) assert.throws(() => readList(text), error);
});

test('the week before an earthquake ends just before it and spans seven days', () => {
  const at = (iso) => ({ originAt: Date.parse(iso) });
  const quake = Date.parse('2024-04-17T14:14:47Z');
  const events = ['2024-04-17T14:14:48Z', '2024-04-17T14:14:46Z', '2024-04-10T14:14:47Z', '2024-04-10T14:14:46Z'].map(at);
  assert.deepEqual(weekBefore(events, quake).map((e) => new Date(e.originAt).toISOString()), ['2024-04-17T14:14:46.000Z', '2024-04-10T14:14:47.000Z']);
});

test('snapshots come every minute and at a report, each event at the same stream time in all', () => {
  const event = (id, originAt, extra = {}) => ({ id, originAt, epicenter: { name: id }, magnitude: 3, maxIntensity: '1', ...extra });
  const steps = snapshotSteps({
    events: [event('old', -7_200_000), event('older', -9_000_000)],
    reports: [event('quake', -5_000, { reportedAt: 141_000 })],
    everyMs: 60_000,
    sessionMs: 300_000,
  });
  assert.deepEqual(steps.map((s) => s.at), [0, 60_000, 120_000, 141_000, 180_000, 240_000]);
  for (const step of steps) {
    assert.deepEqual([step.type, step.kind, step.source, step.relativeTimes], ['list', 'snapshot', 'jmaList', true]);
    const ids = step.events.map((e) => e.id);
    assert.deepEqual(ids, step.at < 141_000 ? ['old', 'older'] : ['quake', 'old', 'older'], `at ${step.at}`);
    for (const listed of step.events) {
      const origin = { old: -7_200_000, older: -9_000_000, quake: -5_000 }[listed.id];
      assert.equal(listed.originAt + step.at, origin, `${listed.id} at ${step.at}`);
      assert.equal(listed.reportedAt + step.at, listed.id === 'quake' ? 141_000 : origin);
    }
  }
});
