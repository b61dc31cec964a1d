'use strict';
// The feed server's side of peer sharing. Scopes given a peer script answer a
// stream request that carries a `peer` announcement with what the script says:
// the product itself, or a peer-cache descriptor whose payload is inline, held
// by another announced installation on its LAN server (with a ticket signed by
// the feed key), or offered by a holder over WebRTC. "peer.listen.<id>" streams
// stay open and carry "peer_offer" records; "peer.signal" messages are brokered
// between the requester and the holder of an offer.
//
// POST /_standin/peers {scope: script or null}; a script:
//   {"data": product JSON, "answers": [answer, ...]}   one answer per request with
//                                                        a peer announcement, the last repeating
//   answer: "product" | {"source": "inline" | "endpoint" | "offer" | "keys",
//                        "local"?: bool, "override"?: {descriptor keys}, "cipherDelta"?: ±n,
//                        "withOffer"?: bool}
//   "keys" sends neither payload nor holder: only a held copy can serve it; an
//   "endpoint" answer withOffer also names a WebRTC offer of a listening holder.
// A request without a peer announcement always gets the product.
// GET /_standin/peers: {requests: [{scope, peer}], signals: [message], announced: {id: location},
// listening: [peer id], offers: [offer id]}.
const crypto = require('node:crypto');
const zlib = require('node:zlib');
const base64url = require('../wire/base64url');
const token = require('../wire/token');

const DESCRIPTOR_TYPE = 'varnek.peer-cache.v1';
const TICKET_TYPE = 'varnek-peer+jwt';
const TICKET_LIFE_MS = 20_000;
const OFFER_LIFE_MS = 30_000;
const SESSION_MS = 300_000;
const HEARTBEAT_MS = 10_000;
const LISTEN_PREFIX = 'peer.listen.';
const SIGNAL_PREFIX = 'peer.signal.';
const SOURCES = new Set(['inline', 'endpoint', 'offer', 'keys']);

function fail(scope, why) {
  throw new Error(`peer script ${scope}: ${why}`);
}

function checkScript(scope, script) {
  if (!script || typeof script !== 'object' || !('data' in script)) fail(scope, 'needs "data"');
  if (!Array.isArray(script.answers) || script.answers.length === 0) fail(scope, 'needs a list of "answers"');
  script.answers.forEach((answer, index) => {
    if (answer === 'product') return;
    if (!answer || !SOURCES.has(answer.source)) fail(scope, `answers[${index}] is "product" or has a known "source"`);
  });
  return script;
}

// "seed:10.0.0.2:4312:<id>" -> {role, host, port, id}; the location may be "wan:0".
function parseAnnouncement(text) {
  const match = /^(seed|fetch):(.+):(\d+):([A-Za-z0-9_-]{22})$/.exec(text ?? '');
  if (!match) return null;
  return { role: match[1], host: match[2], port: Number(match[3]), id: match[4] };
}

// A payload sealed as a holder keeps it: gzip, then AES-256-GCM with the hash as additional data.
function seal(data) {
  const plaintext = Buffer.from(JSON.stringify(data), 'utf8');
  const hash = base64url.encode(crypto.createHash('sha256').update(plaintext).digest());
  const key = crypto.randomBytes(32);
  const iv = crypto.randomBytes(12);
  const cipher = crypto.createCipheriv('aes-256-gcm', key, iv);
  cipher.setAAD(Buffer.from(hash, 'utf8'));
  const payload = Buffer.concat([cipher.update(zlib.gzipSync(plaintext)), cipher.final(), cipher.getAuthTag()]);
  return { plaintext, hash, key, iv, payload, integrity: base64url.encode(crypto.createHash('sha256').update(payload).digest()) };
}

class PeerBook {
  constructor(state) {
    this.state = state;
    this.reset();
  }

  reset() {
    this.scripts = new Map();
    this.answered = new Map();
    this.sealed = new Map();
    this.announced = new Map();
    this.listeners = new Map();
    this.offers = new Map();
    this.requests = [];
    this.signals = [];
  }

  replace(changes) {
    if (!changes || typeof changes !== 'object' || Array.isArray(changes)) throw new Error('peer scripts are a JSON object of scopes');
    for (const [scope, script] of Object.entries(changes)) {
      if (script !== null) checkScript(scope, script);
    }
    for (const [scope, script] of Object.entries(changes)) {
      this.answered.delete(scope);
      this.sealed.delete(scope);
      if (script === null) this.scripts.delete(scope);
      else this.scripts.set(scope, script);
    }
  }

  summary() {
    return {
      requests: this.requests,
      signals: this.signals,
      announced: Object.fromEntries(this.announced),
      listening: [...this.listeners.keys()],
      offers: [...this.offers.keys()],
    };
  }

  // The script of a scope key: the key itself or its shorter dotted prefixes.
  scriptName(scopeKey) {
    const parts = scopeKey.split('.');
    for (let n = parts.length; n >= 1; n -= 1) {
      const name = parts.slice(0, n).join('.');
      if (this.scripts.has(name)) return name;
    }
    return null;
  }

  handles(scopeKey) {
    if (scopeKey === null) return false;
    return scopeKey.startsWith(LISTEN_PREFIX) || scopeKey.startsWith(SIGNAL_PREFIX) || this.scriptName(scopeKey) !== null;
  }

  // The stream plan of a scope key for this request, or null when peer sharing has no part in it.
  // entry: the spent challenge {challenge, input}; body: the stream request.
  planFor(scopeKey, entry, body) {
    if (!this.handles(scopeKey)) return null;
    const plan = (steps, then = []) => ({ sessionMs: SESSION_MS, heartbeatMs: HEARTBEAT_MS, faults: {}, steps: [...steps, ...then] });
    if (!entry) return plan([]);
    if (scopeKey.startsWith(LISTEN_PREFIX) || scopeKey.startsWith(SIGNAL_PREFIX)) return plan([]);
    const name = this.scriptName(scopeKey);
    const script = this.scripts.get(name);
    const peer = body?.peer;
    this.requests.push({ scope: scopeKey, peer: peer ?? null });
    const announced = parseAnnouncement(peer);
    if (announced) this.announced.set(announced.id, { role: announced.role, host: announced.host, port: announced.port });
    const product = { at: 0, type: 'resource', data: script.data };
    if (!announced) return plan([product]);
    const index = this.answered.get(name) ?? 0;
    this.answered.set(name, index + 1);
    const answer = script.answers[Math.min(index, script.answers.length - 1)];
    if (answer === 'product') return plan([product]);
    const descriptor = this.descriptor(name, scopeKey, script, answer, announced.id, entry.challenge.feedKey);
    return descriptor ? plan([{ at: 0, type: 'resource', data: descriptor }]) : plan([product]);
  }

  sealedOf(name, script) {
    if (!this.sealed.has(name)) this.sealed.set(name, seal(script.data));
    return this.sealed.get(name);
  }

  ticket({ hash, target, recipient, nonce }) {
    const claims = { hash, target, recipient, nonce, expiresAt: this.state.clock.now() + TICKET_LIFE_MS };
    return token.sign(this.state.signingKey.privateKey, TICKET_TYPE, claims);
  }

  // Another installation than the requester, the latest announced first.
  otherPeer(requester, wanted) {
    const others = [...this.announced.entries()].reverse().filter(([id, where]) => id !== requester && wanted(id, where));
    return others.length ? others[0] : null;
  }

  descriptor(name, scopeKey, script, answer, requester, recipient) {
    const sealed = this.sealedOf(name, script);
    const descriptor = {
      type: DESCRIPTOR_TYPE,
      scope: scopeKey,
      hash: sealed.hash,
      integrity: sealed.integrity,
      bytes: sealed.payload.length,
      expanded: sealed.plaintext.length,
      key: base64url.encode(sealed.key),
      iv: base64url.encode(sealed.iv),
    };
    if (answer.source === 'inline') {
      let bytes = sealed.payload;
      const delta = answer.cipherDelta ?? 0;
      if (delta > 0) bytes = Buffer.concat([bytes, Buffer.alloc(delta)]);
      if (delta < 0) bytes = bytes.subarray(0, bytes.length + delta);
      descriptor.ciphertext = base64url.encode(bytes);
    } else if (answer.source === 'endpoint') {
      const holder = this.otherPeer(requester, (_, where) => where.host !== 'wan');
      if (!holder) return null;
      const [target, where] = holder;
      descriptor.endpoint = { host: where.host, port: where.port };
      descriptor.ticket = this.ticket({ hash: sealed.hash, target, recipient, nonce: base64url.encode(crypto.randomBytes(16)) });
      if (answer.withOffer) {
        const offer = this.offer(requester, sealed.hash, recipient);
        if (offer) descriptor.offer = offer.offer;
      }
    } else if (answer.source === 'offer') {
      const offer = this.offer(requester, sealed.hash, recipient);
      if (!offer) return null;
      descriptor.offer = offer.offer;
      descriptor.ticket = offer.ticket;
    }
    if (answer.local !== undefined) descriptor.local = answer.local;
    return { ...descriptor, ...(answer.override ?? {}) };
  }

  // The ICE servers of both sides of an offer: the stand-in's own STUN server, which
  // answers at once, so neither side's gathering waits out its limit.
  offerIce() {
    if (!this.state.stunUrl) throw new Error('peer offers need the STUN server running');
    return [{ urls: [this.state.stunUrl] }];
  }

  // An offer of a listening holder other than the requester, with its ticket; null when none listens.
  offer(requester, hash, recipient) {
    const holder = this.otherPeer(requester, (id) => this.listeners.has(id));
    if (!holder) return null;
    const [target] = holder;
    const id = base64url.encode(crypto.randomBytes(16));
    const until = this.state.clock.now() + OFFER_LIFE_MS;
    this.offers.set(id, { holder: target, until, requesterStream: null });
    return { offer: { id, until, ice: this.offerIce() }, ticket: this.ticket({ hash, target, recipient, nonce: id }) };
  }

  // A stream of a peer scope has begun: listen streams are kept to send offers on,
  // signal streams are answered when the other side has spoken.
  attach(scopeKey, entry, player) {
    if (scopeKey?.startsWith(LISTEN_PREFIX)) {
      const id = scopeKey.slice(LISTEN_PREFIX.length);
      this.listeners.set(id, player);
      player.res.on('close', () => {
        if (this.listeners.get(id) === player) this.listeners.delete(id);
      });
    } else if (scopeKey?.startsWith(SIGNAL_PREFIX)) {
      this.signal(entry?.input, player);
    }
  }

  signal(input, player) {
    let message = null;
    try {
      message = JSON.parse(input ?? 'null');
    } catch {
      message = null;
    }
    this.signals.push(message);
    const reply = (to, data) => {
      to.play({ type: 'resource', data, expiresInMs: OFFER_LIFE_MS });
      to.end();
    };
    const offer = message && typeof message.id === 'string' ? this.offers.get(message.id) : undefined;
    if (!offer) return reply(player, null);
    if (message.type === 'offer') {
      const holder = this.listeners.get(offer.holder);
      if (!holder) return reply(player, null);
      offer.requesterStream = player;
      holder.play({ type: 'peer', record: { type: 'peer_offer', id: message.id, until: offer.until, sdp: message.sdp, ice: this.offerIce() } });
      return undefined;
    }
    if (message.type === 'answer') {
      if (offer.requesterStream) reply(offer.requesterStream, { sdp: message.sdp });
      return reply(player, { accepted: offer.requesterStream !== null });
    }
    if (message.type === 'decline') {
      this.offers.delete(message.id);
      if (offer.requesterStream) reply(offer.requesterStream, null);
      return reply(player, { declined: true });
    }
    return reply(player, null);
  }
}

module.exports = { PeerBook, parseAnnouncement, seal };
