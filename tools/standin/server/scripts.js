'use strict';
// Scenario scripts: JSON that says what each feed stream sends and when.
//   {
//     "accounts": [{"username", "password", "nickname"?, "twoStepCode"?, "awards"?}],
//     "streams": {
//       "catalog" | <scope>: {
//         "sessionMs"?: life of one answer (default 300000, at most 315000),
//         "heartbeatMs"?: gap between heartbeats (default 10000),
//         "faults"?: a fault (faults.js) for every connection,
//         "steps": [{"at": ms after the answer began, "type": ..., ...}],
//         "connections"?: [{"faults"?, "steps"}]  per connection, the last one repeating
//       }
//     }
//   }
// Step types: directory {sources}, list {kind "alerts"|"snapshot", source, events,
// epoch?, relativeTimes?}, status {source, status}, replay (the last list again, also
// one sent on an earlier connection),
// resource {data, gzip?, pieceChars?, expiresInMs?}, stations (station_frames.js), disabled,
// media {packets} (one block of garbage packets), live (the test video as live television, in
// blocks, until the answer ends; live_media.js),
// peer {record}, heartbeat, stall {ms}, end, drop (a broken stream), cut (the whole connection
// broken, every stream on it included, so that the client must connect anew).
const fs = require('node:fs');
const { validate } = require('./faults');
const stationFrames = require('./station_frames');

const STEP_TYPES = new Set(['directory', 'list', 'status', 'replay', 'resource', 'stations', 'disabled', 'media', 'live', 'peer', 'heartbeat', 'stall', 'end', 'drop', 'cut']);
const DEFAULT_SESSION_MS = 300_000;
const DEFAULT_HEARTBEAT_MS = 10_000;
const MAX_SESSION_MS = 315_000;
const DIGEST_SUFFIX = /\.[A-Za-z0-9_-]{43}(\.refresh)?$/;

function fail(where, why) {
  throw new Error(`script ${where}: ${why}`);
}

function checkSteps(steps, where) {
  if (!Array.isArray(steps)) fail(where, '"steps" must be a list');
  steps.forEach((step, index) => {
    const at = `${where}.steps[${index}]`;
    if (!step || !STEP_TYPES.has(step.type)) fail(at, `unknown step type ${JSON.stringify(step?.type)}`);
    if (step.at !== undefined && (!Number.isInteger(step.at) || step.at < 0)) fail(at, '"at" must be a whole number of ms');
    if (step.type === 'list' && !['alerts', 'snapshot'].includes(step.kind)) fail(at, 'a list is "alerts" or "snapshot"');
    if (step.type === 'list' && (typeof step.source !== 'string' || !Array.isArray(step.events))) fail(at, 'a list needs "source" and "events"');
    if (step.type === 'media' && (!Number.isInteger(step.packets) || step.packets < 0)) fail(at, '"packets" must be a whole number');
  });
}

function checkScript(script) {
  if (!script || typeof script !== 'object') fail('', 'must be a JSON object');
  const streams = script.streams ?? {};
  for (const [name, stream] of Object.entries(streams)) {
    const where = `streams.${name}`;
    const sessionMs = stream.sessionMs ?? DEFAULT_SESSION_MS;
    if (!Number.isInteger(sessionMs) || sessionMs < 1 || sessionMs > MAX_SESSION_MS) fail(where, '"sessionMs" must be 1 ... 315000');
    const heartbeatMs = stream.heartbeatMs ?? DEFAULT_HEARTBEAT_MS;
    if (!Number.isInteger(heartbeatMs) || heartbeatMs < 10) fail(where, '"heartbeatMs" must be at least 10');
    if (stream.faults) validate(stream.faults, { armed: false });
    checkSteps(stream.steps ?? [], where);
    (stream.connections ?? []).forEach((connection, index) => {
      if (connection.faults) validate(connection.faults, { armed: false });
      checkSteps(connection.steps ?? [], `${where}.connections[${index}]`);
    });
  }
  return { accounts: script.accounts ?? [], streams };
}

function load(file) {
  if (!file) return checkScript({ streams: { catalog: { steps: [] } } });
  return checkScript(JSON.parse(fs.readFileSync(file, 'utf8')));
}

// The script entry of a scope key: the key itself, without its input digest,
// then its shorter dotted prefixes ("peer.listen.ab12" -> "peer.listen").
function streamName(script, scopeKey) {
  if (scopeKey === null) return script.streams.catalog ? 'catalog' : null;
  const candidates = [scopeKey, scopeKey.replace(DIGEST_SUFFIX, '')];
  const parts = candidates[1].split('.');
  for (let n = parts.length - 1; n >= 1; n -= 1) candidates.push(parts.slice(0, n).join('.'));
  return candidates.find((name) => script.streams[name]) ?? null;
}

// What connection number `index` (0-based) of a stream plays.
function connectionPlan(script, name, index) {
  const stream = script.streams[name];
  const perConnection = stream.connections ?? [];
  const chosen = perConnection.length ? perConnection[Math.min(index, perConnection.length - 1)] : {};
  return {
    sessionMs: stream.sessionMs ?? DEFAULT_SESSION_MS,
    heartbeatMs: stream.heartbeatMs ?? DEFAULT_HEARTBEAT_MS,
    faults: { ...(stream.faults ?? {}), ...(chosen.faults ?? {}) },
    steps: stationFrames.repeated(chosen.steps ?? stream.steps ?? [], stream.sessionMs ?? DEFAULT_SESSION_MS),
  };
}

module.exports = { load, checkScript, streamName, connectionPlan };
