'use strict';
// The JSON API of the service: time, client policy, first-launch report and accounts.
const fs = require('node:fs');
const base64url = require('../wire/base64url');
const { HttpError, JsonText, sendJson, bearerToken } = require('./http_io');
const accountSettings = require('./account_settings');
const { captchaPng } = require('./captcha_png');
const { securityRoute, checkProfile } = require('./account_security');

function requireSession(ctx) {
  const session = ctx.state.accounts.session(bearerToken(ctx.req));
  if (!session) throw new HttpError(401, 'session_expired');
  return session;
}

function sessionUser(ctx) {
  return ctx.state.accounts.users.get(requireSession(ctx).username);
}

function sessionAnswer(accounts, user, opened) {
  return { token: opened.token, expiresAt: opened.expiresAt, ...accounts.profile(user) };
}

const isText = (value) => typeof value === 'string';

const deviceOf = (req) => req.headers['x-varnek-device'] ?? null;

// A revoked device signs in no more, whatever it sends.
function refuseRevokedDevice(ctx, user) {
  const deviceId = deviceOf(ctx.req);
  if (deviceId !== null && ctx.state.accounts.deviceRevoked(user, deviceId)) throw new HttpError(403, 'device_revoked');
}

function openDeviceSession(ctx, user, rememberDays, feedKey) {
  refuseRevokedDevice(ctx, user);
  const { accounts } = ctx.state;
  return sessionAnswer(accounts, user, accounts.openSession(user, rememberDays, feedKey, { deviceId: deviceOf(ctx.req) }));
}

function readLoginBody(body) {
  const ok = body && isText(body.username) && isText(body.password) && isText(body.captchaId) &&
    isText(body.captchaCode) && Number.isInteger(body.rememberDays) &&
    // An older client binds no key: its session cannot open the feed.
    (body.feedKey === undefined || base64url.isKeyText(body.feedKey));
  if (!ok) throw new HttpError(400, 'invalid_credentials_input');
  return body;
}

// The service's rules for a new account: 3 to 32 ASCII letters, digits or underscores, and a
// password of at least 12 code points and at most 256 UTF-8 bytes, taken as sent.
function validNewAccount({ username, password }) {
  return /^[a-zA-Z0-9_]{3,32}$/.test(username) && [...password].length >= 12 &&
    Buffer.byteLength(password, 'utf8') <= 256;
}

// The client policy fixture, read again on every request so a test can change it.
function clientConfig(state) {
  return JSON.parse(fs.readFileSync(state.clientConfigPath, 'utf8'));
}

async function authenticate(ctx, register) {
  const { accounts } = ctx.state;
  const body = readLoginBody(ctx.body);
  if (register && !validNewAccount(body)) throw new HttpError(400, 'invalid_credentials_input');
  const config = clientConfig(ctx.state);
  if (config.accountMaintenance) throw new HttpError(503, 'account_maintenance');
  const wait = accounts.retryAfterSeconds(body.username);
  if (wait > 0) throw new HttpError(429, 'rate_limited', { 'retry-after': String(wait) });
  if (!accounts.takeCaptcha(body.captchaId, body.captchaCode)) throw new HttpError(400, 'invalid_captcha');
  let user;
  if (register) {
    if (!config.registrationEnabled) throw new HttpError(403, 'registration_closed');
    if (accounts.users.has(body.username)) throw new HttpError(409, 'username_taken');
    user = accounts.addUser({ username: body.username, password: body.password });
  } else {
    user = accounts.checkPassword(body.username, body.password);
    if (!user) {
      accounts.noteFailure(body.username);
      throw new HttpError(401, 'invalid_credentials');
    }
  }
  refuseRevokedDevice(ctx, user);
  if (accounts.twoStepOn(user)) {
    return { challenge: accounts.openLoginChallenge(user, body.rememberDays, body.feedKey) };
  }
  return openDeviceSession(ctx, user, body.rememberDays, body.feedKey);
}

function verifyLogin(ctx) {
  const { accounts } = ctx.state;
  const body = ctx.body ?? {};
  if (!isText(body.challenge) || !isText(body.code)) throw new HttpError(400, 'invalid_factor');
  const challenge = accounts.takeLoginChallenge(body.challenge);
  if (!challenge) throw new HttpError(400, 'login_challenge_expired');
  const user = accounts.users.get(challenge.username);
  if (!user || !accounts.takeSecondFactor(user, body.code)) throw new HttpError(400, 'invalid_factor');
  return openDeviceSession(ctx, user, challenge.rememberDays, challenge.feedKey);
}

function updateProfile(ctx) {
  const profile = checkProfile(ctx.body ?? {});
  const user = sessionUser(ctx);
  Object.assign(user, profile);
  return ctx.state.accounts.profile(user);
}

function deleteAccount(ctx) {
  const session = requireSession(ctx);
  const { accounts } = ctx.state;
  const user = accounts.users.get(session.username);
  const body = ctx.body ?? {};
  if (!isText(body.password) || user.password !== body.password) throw new HttpError(401, 'invalid_credentials');
  if (accounts.twoStepOn(user) && !accounts.takeSecondFactor(user, body.code)) throw new HttpError(400, 'invalid_factor');
  accounts.deleteUser(user.username);
  return { ok: true };
}

const ROUTES = {
  'GET /v1/time': (ctx) => ({ unixMillis: ctx.state.clock.now() }),
  'GET /v1/client-config': (ctx) => clientConfig(ctx.state),
  'POST /v1/devices/first-launch': (ctx) => {
    const body = ctx.body ?? {};
    if (!isText(body.id) || body.id === '') throw new HttpError(400, 'invalid_device');
    ctx.state.reportedDevices.push(body);
    return { ok: true };
  },
  'GET /v1/accounts/captcha': (ctx) => {
    const { id, digits } = ctx.state.accounts.newCaptcha();
    return { id, image: captchaPng(ctx.state.accounts.captchaCode).toString('base64'), digits };
  },
  'POST /v1/accounts/login': (ctx) => authenticate(ctx, false),
  'POST /v1/accounts/register': (ctx) => authenticate(ctx, true),
  'POST /v1/accounts/login/verify': verifyLogin,
  'GET /v1/accounts/me': (ctx) => {
    const session = requireSession(ctx);
    const user = ctx.state.accounts.users.get(session.username);
    const profile = ctx.state.accounts.profile(user);
    return session.legacyAnswer ? profile : { ...profile, feedBound: base64url.isKeyText(session.feedKey) };
  },
  'GET /v1/accounts/session': (ctx) => ({ ok: true, expiresAt: requireSession(ctx).expiresAt }),
  'PUT /v1/accounts/profile': updateProfile,
  'POST /v1/accounts/logout': (ctx) => {
    requireSession(ctx);
    ctx.state.accounts.closeSession(bearerToken(ctx.req));
    return { ok: true };
  },
  'DELETE /v1/accounts/me': deleteAccount,
  'POST /v1/accounts/activity': (ctx) => {
    const session = requireSession(ctx);
    const { accounts } = ctx.state;
    const answer = accounts.recordActivity(accounts.users.get(session.username));
    if (accounts.nextActivityText === null) return answer;
    const text = accounts.nextActivityText;
    accounts.nextActivityText = null;
    return new JsonText(text);
  },
  'GET /v1/accounts/settings': (ctx) => accountSettings.readSettings(sessionUser(ctx)),
  'PUT /v1/accounts/settings': (ctx) => accountSettings.writeSettings(sessionUser(ctx), ctx.body),
  'POST /v1/accounts/backups': (ctx) => accountSettings.createBackup(sessionUser(ctx), ctx.body, ctx.state.clock.now()),
};

// Answers the request when the table has its route; false otherwise.
async function handleApi(ctx) {
  const route = ROUTES[`${ctx.req.method} ${ctx.url.pathname}`];
  if (route) {
    sendJson(ctx.res, 200, await route(ctx));
    return true;
  }
  const security = securityRoute(ctx.req.method, ctx.url.pathname);
  if (!security) return false;
  const session = requireSession(ctx);
  const { accounts } = ctx.state;
  sendJson(ctx.res, 200, security({ accounts, session, user: accounts.users.get(session.username), body: ctx.body ?? {} }));
  return true;
}

module.exports = { handleApi, requireSession };
