'use strict';
// Users, sessions, captchas and second-step challenges of the stand-in service.
const crypto = require('node:crypto');
const base64url = require('../wire/base64url');
const { emptyCloudData, readSettings } = require('./account_settings');
const twoStep = require('./two_step');

const DAY_MS = 86_400_000;
const LOGIN_CHALLENGE_MS = 300_000;
// How long a two-step setup waits for its first code.
const SETUP_CHALLENGE_MS = 600_000;
const FAILURES_BEFORE_LIMIT = 5;
const FAILURE_WINDOW_MS = 60_000;
// How long a client waits before it reports its activity again.
const ACTIVITY_REFRESH_MS = 240_000;
// Streak medals with the streak length that earns each, and the awards an administrator gives.
const STREAK_MEDALS = [
  ['first_signal', 1], ['signal_tracker', 3], ['week_observer', 7], ['station_keeper', 14],
  ['wave_sentinel', 30], ['deep_observer', 60], ['network_guardian', 90], ['coast_warden', 180],
  ['annual_sentinel', 365], ['plate_pioneer', 730], ['seismic_legend', 1000],
];
const MANUAL_MEDALS = ['pioneer', 'feedback_pioneer', 'vulnerability_pioneer', 'community_builder', 'preparedness_partner'];

const randomId = () => base64url.encode(crypto.randomBytes(16));

class Accounts {
  // demoAccount: {user, password, captcha}; the captcha code is the same for every captcha
  // until a test sets another (setCaptchaCode).
  constructor(clock, demoAccount) {
    this.clock = clock;
    this.demoAccount = demoAccount;
    this.reset();
  }

  reset() {
    this.captchaCode = this.demoAccount.captcha;
    this.users = new Map();
    this.sessions = new Map();
    this.captchas = new Map();
    this.loginChallenges = new Map();
    this.setupChallenges = new Map();
    this.failures = new Map();
    this.nextAccountId = 1000;
    // The text the next activity report is answered with, as it stands; null: the real answer.
    this.nextActivityText = null;
    this.addUser({ username: this.demoAccount.user, password: this.demoAccount.password, nickname: 'Demo' });
  }

  // A user from a scenario or a test: {username, password, nickname?, twoStepCode?, awards?};
  // twoStepCode: a second-step code that always holds, beside the authenticator's;
  // awards maps an administrator medal's id to when it was given (ms since the epoch).
  addUser({ username, password, nickname = '', twoStepCode = null, awards = {} }) {
    this.nextAccountId += 1;
    const user = {
      accountId: this.nextAccountId, username, password, nickname,
      bio: '', accent: '#78dfca', avatar: '', twoStepCode,
      // The authenticator key (bytes) once two-step verification is set up, and the recovery
      // codes not used yet.
      totpKey: null, recoveryCodes: [],
      // Every device that signed in: id -> {revoked, lastLogin (ms since the epoch)}.
      devices: new Map(),
      // UTC day numbers on which the user reported activity, ascending.
      activeDays: [],
      awards,
      ...emptyCloudData(),
    };
    this.users.set(username, user);
    return user;
  }

  // The code of the captchas handed out from now on: 4 to 8 digits; null for the demo's.
  setCaptchaCode(code) {
    if (code !== null && !(typeof code === 'string' && /^[0-9]{4,8}$/.test(code))) {
      throw new Error('a captcha code is 4 to 8 digits, or null');
    }
    this.captchaCode = code ?? this.demoAccount.captcha;
  }

  newCaptcha() {
    const id = randomId();
    this.captchas.set(id, this.captchaCode);
    return { id, digits: this.captchaCode.length };
  }

  // Single use: a captcha is gone after one try, right or wrong.
  takeCaptcha(id, code) {
    const expected = this.captchas.get(id);
    this.captchas.delete(id);
    return expected !== undefined && expected === code;
  }

  // Seconds to wait when the user failed too often, else 0.
  retryAfterSeconds(username) {
    const now = this.clock.now();
    const recent = (this.failures.get(username) ?? []).filter((at) => now - at < FAILURE_WINDOW_MS);
    this.failures.set(username, recent);
    if (recent.length < FAILURES_BEFORE_LIMIT) return 0;
    return Math.ceil((recent[0] + FAILURE_WINDOW_MS - now) / 1000);
  }

  noteFailure(username) {
    this.failures.set(username, [...(this.failures.get(username) ?? []), this.clock.now()]);
  }

  checkPassword(username, password) {
    const user = this.users.get(username);
    return user && user.password === password ? user : null;
  }

  openLoginChallenge(user, rememberDays, feedKey) {
    const id = randomId();
    this.loginChallenges.set(id, { username: user.username, rememberDays, feedKey, expiresAt: this.clock.now() + LOGIN_CHALLENGE_MS });
    return id;
  }

  takeLoginChallenge(id) {
    const challenge = this.loginChallenges.get(id);
    this.loginChallenges.delete(id);
    if (!challenge || this.clock.now() >= challenge.expiresAt) return null;
    return challenge;
  }

  // A new session bound to the installation key the login named; its token is
  // 43 characters of base64url, as the service's are.
  // legacyAnswer: /v1/accounts/me leaves out "feedBound", as a service from
  // before key binding does. expiresInMs: the session's life instead of the remembered days.
  // deviceId: the device header of the sign-in; the device's last login is now.
  openSession(user, rememberDays, feedKey, { legacyAnswer = false, expiresInMs, deviceId = null } = {}) {
    const token = base64url.encode(crypto.randomBytes(32));
    const now = this.clock.now();
    const expiresAt = now + (expiresInMs ?? Math.max(1, Math.min(rememberDays, 90)) * DAY_MS);
    this.sessions.set(token, { username: user.username, accountId: user.accountId, feedKey, expiresAt, legacyAnswer, deviceId });
    if (deviceId !== null) this.addDevice(user, deviceId, { lastLogin: now });
    return { token, expiresAt };
  }

  twoStepOn(user) {
    return user.twoStepCode !== null || user.totpKey !== null;
  }

  // Takes the user's fixed code, the authenticator's code of now, or an unused recovery code,
  // which is then used up.
  takeSecondFactor(user, code) {
    if (typeof code !== 'string' || code === '') return false;
    if (user.twoStepCode !== null && user.twoStepCode === code) return true;
    if (user.totpKey !== null && twoStep.acceptsCode(user.totpKey, code, this.clock.now())) return true;
    const recovery = user.recoveryCodes.indexOf(code);
    if (recovery < 0) return false;
    user.recoveryCodes.splice(recovery, 1);
    return true;
  }

  // A new authenticator key waiting for its first code: {secret (base32 text), challenge}.
  openSetup(user) {
    const key = twoStep.newKey();
    const challenge = randomId();
    this.setupChallenges.set(challenge, { username: user.username, key, expiresAt: this.clock.now() + SETUP_CHALLENGE_MS });
    return { secret: twoStep.base32(key), challenge };
  }

  // Turns two-step verification on when the code is the pending key's: the new recovery
  // codes, or null when the challenge or the code is wrong.
  finishSetup(user, challengeId, code) {
    const setup = this.setupChallenges.get(challengeId);
    if (!setup || setup.username !== user.username || this.clock.now() >= setup.expiresAt) return null;
    if (!twoStep.acceptsCode(setup.key, code, this.clock.now())) return null;
    this.setupChallenges.delete(challengeId);
    user.totpKey = setup.key;
    user.recoveryCodes = twoStep.newRecoveryCodes();
    return [...user.recoveryCodes];
  }

  turnTwoStepOff(user) {
    Object.assign(user, { twoStepCode: null, totpKey: null, recoveryCodes: [] });
  }

  // A device of the user, added or updated: lastLogin and revoked when given.
  addDevice(user, deviceId, { lastLogin, revoked } = {}) {
    const device = user.devices.get(deviceId) ?? { revoked: false, lastLogin: this.clock.now() };
    if (lastLogin !== undefined) device.lastLogin = lastLogin;
    if (revoked !== undefined) device.revoked = revoked;
    user.devices.set(deviceId, device);
    return device;
  }

  deviceRevoked(user, deviceId) {
    return user.devices.get(deviceId)?.revoked === true;
  }

  // Revoking a device ends its sessions; its next sign-in is refused until it is restored.
  setDeviceRevoked(user, deviceId, revoked) {
    this.addDevice(user, deviceId, { revoked });
    if (!revoked) return;
    for (const [token, session] of this.sessions) {
      if (session.username === user.username && session.deviceId === deviceId) this.sessions.delete(token);
    }
  }

  // The live session of a token, or null.
  session(token) {
    const found = token ? this.sessions.get(token) : undefined;
    if (!found) return null;
    if (this.clock.now() >= found.expiresAt || !this.users.has(found.username)) {
      this.sessions.delete(token);
      return null;
    }
    return found;
  }

  closeSession(token) {
    this.sessions.delete(token);
  }

  deleteUser(username) {
    this.users.delete(username);
    for (const [token, session] of this.sessions) {
      if (session.username === username) this.sessions.delete(token);
    }
  }

  // Counts today (a UTC day) as active for the user and answers the streaks and medals: the
  // current streak is the run of consecutive days that ends today.
  recordActivity(user) {
    const today = Math.floor(this.clock.now() / DAY_MS);
    if (user.activeDays.at(-1) !== today) user.activeDays.push(today);
    let streak = 0;
    let bestStreak = 0;
    let run = 0;
    user.activeDays.forEach((day, index) => {
      run = index > 0 && user.activeDays[index - 1] === day - 1 ? run + 1 : 1;
      bestStreak = Math.max(bestStreak, run);
      streak = run;
    });
    return {
      refreshAfterMs: ACTIVITY_REFRESH_MS,
      streak,
      bestStreak,
      medals: STREAK_MEDALS.map(([id, days]) => ({ id, days })),
      manualMedals: MANUAL_MEDALS.map((id) => ({ id, awardedAt: user.awards[id] ?? null })),
    };
  }

  // A user added with nickname null has none: the member is left out, as an
  // older service version does.
  profile(user) {
    return {
      username: user.username, nickname: user.nickname ?? undefined, bio: user.bio,
      accent: user.accent, avatar: user.avatar, twoStep: this.twoStepOn(user),
    };
  }

  summary() {
    return {
      users: [...this.users.keys()],
      sessions: [...this.sessions.values()].map(({ username, accountId, feedKey, expiresAt }) => ({ username, accountId, feedKey, expiresAt })),
      openCaptchas: this.captchas.size,
      settings: Object.fromEntries([...this.users.values()].map((user) => [user.username, readSettings(user)])),
      backups: Object.fromEntries([...this.users.values()].map((user) => [user.username, user.backups])),
      devices: Object.fromEntries([...this.users.values()].map((user) => [user.username, Object.fromEntries(user.devices)])),
    };
  }
}

module.exports = { Accounts };
