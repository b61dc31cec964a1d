'use strict';
// Turns a script step into the plaintexts of the session: signed records,
// resource pieces or media blocks.
const seal = require('../seal');
const stationFrames = require('./station_frames');

const MEDIA_PACKET = 188;
const DEFAULT_RESOURCE_LIFE_MS = 60_000;

// A media block: "T", then whole transport-stream packets, each starting with the sync byte.
function mediaBlock(packets) {
  const block = Buffer.alloc(1 + packets * MEDIA_PACKET, 0xff);
  block[0] = 0x54;
  for (let i = 0; i < packets; i += 1) block[1 + i * MEDIA_PACKET] = 0x47;
  return block;
}

// Event times given as offsets from the moment the list is sent.
function retimed(events, now) {
  return events.map((event) => ({
    ...event,
    originAt: now + event.originAt,
    reportedAt: now + event.reportedAt,
  }));
}

class StepPlayer {
  // context: {state, signingKeyFor(part), scope, now()}
  constructor(context) {
    this.context = context;
    this.lastList = null;
  }

  // The plaintexts of one step (records as objects, media as Buffers).
  plaintexts(step) {
    const { state, signingKeyFor, scope } = this.context;
    const now = this.context.now();
    switch (step.type) {
      case 'directory':
        return [seal.sourcesRecord(signingKeyFor('directory'), { issuedAt: now, sources: step.sources ?? [] })];
      case 'list': {
        this.lastList = seal.listRecord(signingKeyFor('list'), {
          type: step.kind,
          source: step.source,
          sourceAt: now,
          sequence: state.nextListSequence(step.source),
          epoch: step.epoch ?? state.epoch,
          events: step.relativeTimes ? retimed(step.events, now) : step.events,
        });
        state.lastList = this.lastList;
        return [this.lastList];
      }
      case 'replay': {
        const last = this.lastList ?? state.lastList;
        return last ? [last] : [];
      }
      case 'status':
        return [{ type: 'status', source: step.source, status: step.status }];
      case 'resource': {
        const token = seal.resourceToken(signingKeyFor('resource'), {
          scope,
          expiresAt: now + (step.expiresInMs ?? DEFAULT_RESOURCE_LIFE_MS),
          data: step.data ?? null,
          gzip: step.gzip === true,
        });
        return seal.resourceRecords(token, step.pieceChars);
      }
      case 'stations':
        return this.plaintexts(stationFrames.resourceStep(step, now));
      case 'disabled':
        return [{ type: 'resource_status', status: 'disabled' }];
      case 'media':
        return [mediaBlock(step.packets)];
      case 'peer':
        return [step.record];
      case 'heartbeat':
        return [{ type: 'heartbeat' }];
      default:
        return [];
    }
  }
}

module.exports = { StepPlayer, mediaBlock };
