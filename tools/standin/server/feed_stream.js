'use strict';
// POST /v2/feeds/stream: checks the proof, then plays the script of the scope
// as an encrypted session: a signed handshake, data frames and heartbeats.
const http2 = require('node:http2');
const base64url = require('../wire/base64url');
const keys = require('../wire/keys');
const frames = require('../wire/frames');
const session = require('../wire/session');
const seal = require('../seal');
const { HttpError } = require('./http_io');
const { checkProof } = require('./feed_proof');
const { feedSession } = require('./feed_challenge');
const { FEED_MEDIA_TYPE } = require('./findings');
const { StepPlayer } = require('./stream_steps');
const { startLiveMedia } = require('./live_media');

const DROP_FLUSH_LIMIT_MS = 1000;

function readStreamBody(body) {
  const ok = body && typeof body.nonce === 'string' && typeof body.signature === 'string' &&
    base64url.isKeyText(body.keyAgreement) && (body.peer === undefined || typeof body.peer === 'string');
  if (!ok) throw new HttpError(400, 'invalid_feed_request');
  try {
    return { ...body, signatureBytes: base64url.decode(body.signature, 64) };
  } catch {
    throw new HttpError(400, 'invalid_feed_request');
  }
}

// Checks the request and spends its challenge; the refusals are HttpErrors.
function acceptStream(ctx, token) {
  const feed = feedSession(ctx, ctx.requireSession);
  const body = readStreamBody(ctx.body);
  const entry = ctx.state.challenges.spend(body.nonce, token);
  const authority = ctx.req.headers[':authority'] ?? ctx.req.headers.host;
  const proof = checkProof({ authority, challenge: { ...entry.challenge, feedKey: feed.feedKey }, keyAgreement: body.keyAgreement, peer: body.peer, signature: body.signatureBytes });
  if (!proof.ok) {
    const detail = proof.verifiesAs
      ? `the proof does not verify; it verifies when signed over ${proof.verifiesAs}`
      : 'the proof verifies in no known form';
    ctx.state.findings.add(ctx.req, 'proof', detail);
    throw new HttpError(403, 'feed_proof_invalid');
  }
  return { challenge: entry.challenge, keyAgreement: body.keyAgreement };
}

class StreamPlayer {
  constructor({ res, state, challenge, keyAgreement, plan, log }) {
    this.res = res;
    this.log = log;
    this.state = state;
    this.faults = plan.faults;
    this.timers = new Set();
    this.framesSent = 0;
    this.silentUntil = 0;
    this.stalled = false;
    this.ended = false;
    this.liveMedia = null;
    const signingKeyFor = (part) => (this.faults.badSignature === part ? state.rogueSigningKey : state.signingKey);
    this.answer = new seal.SealedAnswer({
      signingKey: signingKeyFor('handshake'),
      agreementKey: keys.agreementKeyFromSeed(keys.randomSeed()),
      challenge,
      clientKey: keyAgreement,
      expiresAt: state.clock.now() + plan.sessionMs,
    });
    this.steps = new StepPlayer({ state, signingKeyFor, scope: challenge.scope, now: () => state.clock.now() });
    res.on('close', () => this.stop());
    this.write(this.answer.handshakeFrame());
    this.every(plan.heartbeatMs, () => this.send({ type: 'heartbeat' }));
    this.after(plan.sessionMs, () => this.end());
    for (const step of plan.steps) this.after(step.at ?? 0, () => this.play(step));
  }

  after(ms, action) {
    const timer = setTimeout(() => {
      this.timers.delete(timer);
      action();
    }, ms);
    this.timers.add(timer);
  }

  every(ms, action) {
    const timer = setInterval(action, ms);
    this.timers.add(timer);
  }

  play(step) {
    if (step.type === 'end') return this.end();
    if (step.type === 'drop') return this.drop();
    if (step.type === 'cut') return this.cut();
    if (step.type === 'stall') {
      this.silentUntil = this.state.clock.now() + (step.ms ?? 0);
      return undefined;
    }
    if (step.type === 'live') {
      if (this.liveMedia || this.ended) return undefined;
      this.liveMedia = startLiveMedia({
        onBlock: (block) => this.send(block),
        onEnd: (reason) => {
          this.log?.(`live media stopped: ${reason}`);
          this.drop();
        },
      });
      return undefined;
    }
    let sent = false;
    for (const plaintext of this.steps.plaintexts(step)) sent = this.send(plaintext) || sent;
    // Harnesses time the client's reaction from this line: the list's own send instant.
    if (sent && step.type === 'list') {
      const numbers = (step.events ?? []).map((event) => event.reportNum).filter((n) => n !== undefined);
      const reports = numbers.length ? ` #${numbers.join(',')}` : '';
      this.log?.(`sent ${step.kind} ${step.source}${reports} at ${this.state.clock.now()}`);
    }
    return undefined;
  }

  quiet() {
    return this.ended || this.stalled || this.state.clock.now() < this.silentUntil;
  }

  // Whether the frame went out.
  send(plaintext) {
    if (this.quiet()) {
      if (!this.ended) this.state.withheldFrames += 1;
      return false;
    }
    const n = this.framesSent + 1;
    const bytes = Buffer.isBuffer(plaintext) ? plaintext : Buffer.from(JSON.stringify(plaintext), 'utf8');
    let frame = this.answer.sealer.seal(bytes);
    if (this.faults.badSequenceAt === n) frame = session.dataFrame(this.answer.keys, n + 1, bytes);
    if (this.faults.badTagAt === n) frame[frame.length - 1] ^= 0x01;
    this.write(frames.lengthPrefixed(frame));
    if (this.faults.replayFrameAt === n) this.write(frames.lengthPrefixed(frame));
    this.framesSent = n;
    if (this.faults.dropAfterFrames === n) this.drop();
    else if (this.faults.stallAfterFrames === n) this.stalled = true;
    return true;
  }

  write(bytes) {
    if (this.ended) return;
    this.lastWrite = new Promise((resolve) => this.res.write(bytes, resolve));
  }

  // Ends the answer the way a broken connection does, without a proper end. The frames written
  // before it go out first: a reset submitted while they are still queued would overtake them,
  // and which of the two won would depend on how loaded the machine is. A client that reads
  // nothing cannot hold the drop back for long.
  drop() {
    this.stop();
    const limit = new Promise((resolve) => setTimeout(resolve, DROP_FLUSH_LIMIT_MS).unref());
    Promise.race([this.lastWrite, limit]).then(() => {
      if (this.res.stream) this.res.stream.close(http2.constants.NGHTTP2_INTERNAL_ERROR);
      else this.res.socket?.destroy();
    });
  }

  // Breaks the connection under the answer, as a network that goes away does.
  cut() {
    this.stop();
    if (this.res.stream) this.res.stream.session.destroy();
    else this.res.socket?.destroy();
  }

  // A proper end; a stalled answer stays silent to the last, its end included.
  end() {
    if (this.ended || this.stalled) return;
    this.stop();
    this.res.end();
  }

  stop() {
    this.ended = true;
    this.liveMedia?.stop();
    for (const timer of this.timers) clearTimeout(timer);
    this.timers.clear();
  }
}

function handleStream(ctx, { token, plan, log }) {
  const { challenge, keyAgreement } = acceptStream(ctx, token);
  ctx.res.writeHead(200, { 'content-type': plan.faults.contentType ?? FEED_MEDIA_TYPE });
  ctx.state.openStreams += 1;
  const record = { scope: challenge.scope, closedBy: null };
  ctx.state.streams.push(record);
  let player = null;
  // Registered before the player's own handler, which marks it ended.
  ctx.res.on('close', () => {
    ctx.state.openStreams -= 1;
    record.closedBy = player?.ended ? 'server' : 'client';
  });
  player = new StreamPlayer({ res: ctx.res, state: ctx.state, challenge, keyAgreement, plan, log });
  return player;
}

module.exports = { handleStream };
