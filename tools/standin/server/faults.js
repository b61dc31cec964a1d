'use strict';
// Faults the stand-in can play: armed once through POST /_standin/arm (used by
// the first request they match), or given to every connection of a stream by
// the script. A fault is a JSON object:
//   on            "challenge", "stream" or "api" (any other request); armed faults only
//   scope         the scope key it is for ("catalog" for the catalog); any when absent
//   path          the request path it is for (armed "api" faults); any when absent
//   status, code  answer with this status and {"error": code}; retryAfter adds Retry-After
//   contentType   answer the stream with 200 and this content type
//   delayMs       wait this long before answering
//   hold          true: keep the answer back until POST /_standin/release
//   challenge     "expired", "farFuture", "otherBuild", "otherPlatform", "otherDevice",
//                 "otherKey", "otherScope" or "reusedNonce": a challenge the client must refuse
//   dropAfterFrames, stallAfterFrames   cut or silence the answer after n data frames
//   badSignature  "handshake", "directory", "list" or "resource": signed by another key
//   badTagAt, badSequenceAt, replayFrameAt   data frame n gets a wrong tag, a wrong
//                 number, or is sent twice

const CHALLENGE_FAULTS = new Set(['expired', 'farFuture', 'otherBuild', 'otherPlatform', 'otherDevice', 'otherKey', 'otherScope', 'reusedNonce']);
const SIGNED_PARTS = new Set(['handshake', 'directory', 'list', 'resource']);
const NUMBER_MEMBERS = ['status', 'retryAfter', 'delayMs', 'dropAfterFrames', 'stallAfterFrames', 'badTagAt', 'badSequenceAt', 'replayFrameAt'];

// Throws with a readable reason when the fault cannot be played.
function validate(fault, { armed }) {
  if (fault === null || typeof fault !== 'object' || Array.isArray(fault)) throw new Error('a fault is a JSON object');
  if (armed && !['challenge', 'stream', 'api'].includes(fault.on)) throw new Error('"on" must be "challenge", "stream" or "api"');
  for (const name of NUMBER_MEMBERS) {
    if (name in fault && (!Number.isInteger(fault[name]) || fault[name] < 0)) throw new Error(`"${name}" must be a whole number`);
  }
  if ('challenge' in fault && !CHALLENGE_FAULTS.has(fault.challenge)) throw new Error(`unknown challenge fault "${fault.challenge}"`);
  if ('badSignature' in fault && !SIGNED_PARTS.has(fault.badSignature)) throw new Error(`unknown signed part "${fault.badSignature}"`);
  if ('path' in fault && (typeof fault.path !== 'string' || !fault.path.startsWith('/'))) throw new Error('"path" must be a request path');
  if ('status' in fault && (fault.status < 100 || fault.status > 599)) throw new Error('"status" must be an HTTP status');
  if ('hold' in fault && typeof fault.hold !== 'boolean') throw new Error('"hold" must be true or false');
  return fault;
}

class FaultBook {
  constructor() {
    this.armed = [];
    // What lets each held request go on.
    this.holds = [];
  }

  // Settles once release() is called.
  held() {
    return new Promise((resolve) => this.holds.push(resolve));
  }

  // Lets every held request go on; answers how many there were.
  release() {
    const held = this.holds.splice(0);
    for (const resolve of held) resolve();
    return held.length;
  }

  arm(fault) {
    this.armed.push(validate(fault, { armed: true }));
  }

  // The first armed fault for this request, removed from the book, or null.
  take(on, scopeKey, pathname) {
    const index = this.armed.findIndex((f) => f.on === on && (f.scope === undefined || f.scope === (scopeKey ?? 'catalog')) &&
      (f.path === undefined || f.path === pathname));
    if (index < 0) return null;
    return this.armed.splice(index, 1)[0];
  }

  clear() {
    this.armed = [];
    this.release();
  }
}

module.exports = { FaultBook, validate };
