'use strict';
// /_standin/: what tests and developers use to steer and watch the stand-in.
const { HttpError, sendJson } = require('./http_io');
const { replaceSettings } = require('./account_settings');

const ROUTES = {
  'GET /_standin/findings': (state) => ({ findings: state.findings.items }),
  'GET /_standin/state': (state) => state.summary(),
  'POST /_standin/reset': (state) => {
    state.reset();
    return { ok: true };
  },
  'POST /_standin/arm': (state, body) => {
    try {
      state.faults.arm(body);
    } catch (error) {
      throw new HttpError(400, error.message);
    }
    return { ok: true, armed: state.faults.armed.length };
  },
  // Lets the requests held by a "hold" fault go on.
  'POST /_standin/release': (state) => ({ ok: true, released: state.faults.release() }),
  // {scope: product or null} (products.js); null removes the scope.
  'POST /_standin/products': (state, body) => {
    try {
      state.products.replace(body);
    } catch (error) {
      throw new HttpError(400, error.message);
    }
    return { ok: true, scopes: state.products.scopes() };
  },
  // Peer sharing (peer_sharing.js): {scope: peer script or null}, and what it saw.
  'POST /_standin/peers': (state, body) => {
    try {
      state.peers.replace(body);
    } catch (error) {
      throw new HttpError(400, error.message);
    }
    return { ok: true };
  },
  'GET /_standin/peers': (state) => state.peers.summary(),
  // {stream: number}: the next connection of each named stream plays the script's connection of
  // that number (0-based; the last one repeats), and the ones after it follow on from there. A
  // test picks what a stage gets, whatever connections the client opened again by itself before.
  'POST /_standin/connections': (state, body) => {
    const entries = Object.entries(body ?? {});
    if (!entries.length || !entries.every(([, next]) => Number.isInteger(next) && next >= 0)) {
      throw new HttpError(400, 'name each stream with the whole number of its next connection');
    }
    for (const [name, next] of entries) state.connections.set(name, next);
    return { ok: true, connections: Object.fromEntries(state.connections) };
  },
  // {"down": true} cuts every service connection until {"down": false}.
  'POST /_standin/outage': (state, body) => {
    if (typeof body?.down !== 'boolean') throw new HttpError(400, 'an outage needs "down": true or false');
    state.down = body.down;
    return { ok: true };
  },
  'POST /_standin/accounts': (state, body) => {
    if (typeof body?.username !== 'string' || typeof body?.password !== 'string') {
      throw new HttpError(400, 'an account needs "username" and "password"');
    }
    const user = state.accounts.addUser(body);
    return { ok: true, accountId: user.accountId };
  },
  // {"code": "135790"}: the code of every captcha from now on (its length is the captcha's
  // digits); {"code": null} goes back to the demo account's.
  'POST /_standin/captcha': (state, body) => {
    try {
      state.accounts.setCaptchaCode(body?.code ?? null);
    } catch (error) {
      throw new HttpError(400, error.message);
    }
    return { ok: true, code: state.accounts.captchaCode };
  },
  // A device that signed in elsewhere: {username, deviceId, lastLogin? (ms since the epoch),
  // revoked?}; an existing one is updated.
  'POST /_standin/devices': (state, body) => {
    const user = state.accounts.users.get(body?.username);
    if (!user) throw new HttpError(400, 'no such user');
    if (typeof body.deviceId !== 'string' || body.deviceId === '') throw new HttpError(400, '"deviceId" must be text');
    if (body.lastLogin !== undefined && !Number.isInteger(body.lastLogin)) throw new HttpError(400, '"lastLogin" must be a whole number');
    if (body.revoked !== undefined && typeof body.revoked !== 'boolean') throw new HttpError(400, '"revoked" must be true or false');
    state.accounts.addDevice(user, body.deviceId, { lastLogin: body.lastLogin, revoked: body.revoked });
    return { ok: true };
  },
  // Settings stored by another device: {username, settings (an object or null)}; raises the revision.
  'POST /_standin/settings': (state, body) => {
    const user = state.accounts.users.get(body?.username);
    if (!user) throw new HttpError(400, 'no such user');
    if (body.settings === undefined || typeof body.settings !== 'object' || Array.isArray(body.settings)) {
      throw new HttpError(400, '"settings" must be an object or null');
    }
    replaceSettings(user, body.settings);
    return { ok: true, revision: user.settingsRevision };
  },
  // {"text": "..."}: the next activity report is answered 200 with this text exactly, even
  // when it is no JSON or breaks the answer's rules.
  'POST /_standin/activity': (state, body) => {
    if (typeof body?.text !== 'string') throw new HttpError(400, 'an activity answer needs "text"');
    state.accounts.nextActivityText = body.text;
    return { ok: true };
  },
  // A session opened behind the client's back: {username, feedKey?, legacyAnswer?,
  // expiresInMs?}; it lasts a day unless expiresInMs says otherwise.
  'POST /_standin/sessions': (state, body) => {
    const user = state.accounts.users.get(body?.username);
    if (!user) throw new HttpError(400, 'no such user');
    if (body.feedKey !== undefined && typeof body.feedKey !== 'string') throw new HttpError(400, '"feedKey" must be text');
    if (body.expiresInMs !== undefined && (!Number.isInteger(body.expiresInMs) || body.expiresInMs < 1)) {
      throw new HttpError(400, '"expiresInMs" must be a positive whole number');
    }
    return state.accounts.openSession(user, 1, body.feedKey, { legacyAnswer: body.legacyAnswer === true, expiresInMs: body.expiresInMs });
  },
};

function handleControl(ctx) {
  const route = ROUTES[`${ctx.req.method} ${ctx.url.pathname}`];
  if (!route) throw new HttpError(404, 'not_found');
  sendJson(ctx.res, 200, route(ctx.state, ctx.body));
}

module.exports = { handleControl };
