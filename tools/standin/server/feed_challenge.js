'use strict';
// POST /v2/feeds/challenge: a single-use nonce bound to the session, the
// device, the platform, the build, the installation key and the scope.
const crypto = require('node:crypto');
const base64url = require('../wire/base64url');
const { HttpError, sendJson } = require('./http_io');

const CHALLENGE_LIFETIME_MS = 60_000;

// A scope key with input is scope "." base64url(SHA-256(input)), maybe ".refresh".
function checkScopeKey(scopeKey, input) {
  if (input === undefined) return;
  if (typeof input !== 'string') throw new HttpError(400, 'invalid_feed_input');
  const digest = base64url.encode(crypto.createHash('sha256').update(input, 'utf8').digest());
  const match = scopeKey !== null && new RegExp(`^(.+)\\.${digest.replace(/-/g, '\\-')}(\\.refresh)?$`).exec(scopeKey);
  if (!match) throw new HttpError(400, 'invalid_feed_scope');
}

// The challenge the client must refuse, for an armed or scripted fault.
function spoiled(challenge, fault, lastNonce) {
  switch (fault) {
    case 'expired': return { ...challenge, expiresAt: challenge.expiresAt - CHALLENGE_LIFETIME_MS };
    case 'farFuture': return { ...challenge, expiresAt: challenge.expiresAt + CHALLENGE_LIFETIME_MS };
    case 'otherBuild': return { ...challenge, build: challenge.build - 1 };
    case 'otherPlatform': return { ...challenge, platform: 'linux' };
    case 'otherDevice': return { ...challenge, deviceId: `${challenge.deviceId}-other` };
    case 'otherKey': return { ...challenge, feedKey: base64url.encode(crypto.randomBytes(32)) };
    case 'otherScope': return { ...challenge, scope: challenge.scope === null ? 'cenc.latest' : null };
    case 'reusedNonce': return lastNonce ? { ...challenge, nonce: lastNonce } : challenge;
    default: return challenge;
  }
}

class ChallengeBook {
  constructor(clock) {
    this.clock = clock;
    this.reset();
  }

  reset() {
    this.issued = new Map();
    this.lastNonce = null;
  }

  issue({ session, token, req, scopeKey, input, fault }) {
    const build = Number.parseInt(req.headers['x-varnek-build'] ?? '', 10);
    let challenge = {
      nonce: base64url.encode(crypto.randomBytes(32)),
      accountId: session.accountId,
      deviceId: req.headers['x-varnek-device'] ?? '',
      platform: req.headers['x-varnek-platform'] ?? '',
      build: Number.isInteger(build) ? build : 0,
      feedKey: session.feedKey,
      scope: scopeKey,
      expiresAt: this.clock.now() + CHALLENGE_LIFETIME_MS,
    };
    challenge = spoiled(challenge, fault, this.lastNonce);
    // A reused nonce is never stored again: its first use has spent it.
    if (!this.issued.has(challenge.nonce)) {
      this.issued.set(challenge.nonce, { challenge, token, input, used: false });
    }
    this.lastNonce = challenge.nonce;
    return challenge;
  }

  // The issued challenge of a nonce, spent by this call; throws the refusal.
  spend(nonce, token) {
    const entry = this.issued.get(nonce);
    if (!entry || entry.token !== token) throw new HttpError(403, 'feed_challenge_unknown');
    if (entry.used) throw new HttpError(403, 'feed_challenge_used');
    entry.used = true;
    if (this.clock.now() >= entry.challenge.expiresAt) throw new HttpError(403, 'feed_challenge_expired');
    return entry;
  }

  summary() {
    return [...this.issued.values()].map(({ challenge, used, input }) => ({ nonce: challenge.nonce, scope: challenge.scope, used, input: input ?? null }));
  }
}

// The feed needs a session whose login bound an installation key.
function feedSession(ctx, requireSession) {
  const session = requireSession(ctx);
  if (!base64url.isKeyText(session.feedKey)) throw new HttpError(403, 'feed_key_required');
  return session;
}

function handleChallenge(ctx, { requireSession, token, fault, hasScript }) {
  const session = feedSession(ctx, requireSession);
  const scopeKey = ctx.url.searchParams.get('scope');
  const input = ctx.body?.input;
  checkScopeKey(scopeKey, input);
  if (!hasScript(scopeKey)) throw new HttpError(404, 'feed_source_unavailable');
  const challenge = ctx.state.challenges.issue({ session, token, req: ctx.req, scopeKey, input, fault: fault?.challenge });
  sendJson(ctx.res, 200, challenge);
}

module.exports = { ChallengeBook, handleChallenge, feedSession };
