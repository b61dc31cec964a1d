'use strict';
// Two-step verification, signed-in devices, cloud backups and the profile's
// checks of an account: the routes under /v1/accounts/ that take a session.
const { HttpError } = require('./http_io');

const MAX_AVATAR_BYTES = 65_536;
const MAX_NICKNAME_CHARS = 32;
const MAX_BIO_CHARS = 160;
const PNG_SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
const STANDARD_BASE64 = /^(?:[A-Za-z0-9+/]{4})*(?:[A-Za-z0-9+/]{2}==|[A-Za-z0-9+/]{3}=)?$/;

const isText = (value) => typeof value === 'string';

function requirePassword(user, password) {
  if (!isText(password) || user.password !== password) throw new HttpError(401, 'invalid_credentials');
}

function requireSecondFactor(accounts, user, code) {
  if (!accounts.takeSecondFactor(user, code)) throw new HttpError(400, 'invalid_factor');
}

function startTwoStep({ accounts, user, body }) {
  requirePassword(user, body.password);
  if (accounts.twoStepOn(user)) throw new HttpError(409, 'two_step_enabled');
  return accounts.openSetup(user);
}

function enableTwoStep({ accounts, user, body }) {
  if (!isText(body.challenge) || !isText(body.code)) throw new HttpError(400, 'invalid_factor');
  const recoveryCodes = accounts.finishSetup(user, body.challenge, body.code);
  if (recoveryCodes === null) throw new HttpError(400, 'invalid_factor');
  return { recoveryCodes };
}

function disableTwoStep({ accounts, user, body }) {
  requirePassword(user, body.password);
  if (!accounts.twoStepOn(user)) throw new HttpError(409, 'two_step_disabled');
  requireSecondFactor(accounts, user, body.code);
  accounts.turnTwoStepOff(user);
  return { ok: true };
}

// The most recent sign-in first.
function listDevices({ user, session }) {
  const devices = [...user.devices.entries()]
    .sort(([, a], [, b]) => b.lastLogin - a.lastLogin)
    .map(([id, device]) => ({ device_id: id, current: id === session.deviceId, revoked: device.revoked ? 1 : 0, last_login: device.lastLogin }));
  return { devices };
}

function updateDevice({ accounts, user, session, body }, deviceId) {
  if (typeof body.revoked !== 'boolean') throw new HttpError(400, 'invalid_device');
  if (!user.devices.has(deviceId)) throw new HttpError(404, 'device_not_found');
  if (deviceId === session.deviceId) throw new HttpError(409, 'current_device');
  accounts.setDeviceRevoked(user, deviceId, body.revoked);
  return { ok: true };
}

const backupEntry = ({ id, label, automatic, created_at: createdAt }) => ({ id, label, automatic, created_at: createdAt });

function findBackup(user, id) {
  const index = user.backups.findIndex((backup) => String(backup.id) === id);
  if (index < 0) throw new HttpError(404, 'backup_not_found');
  return index;
}

function readBackup({ user }, id) {
  const backup = user.backups[findBackup(user, id)];
  return { ...backupEntry(backup), settings: backup.settings };
}

function deleteBackup({ user }, id) {
  user.backups.splice(findBackup(user, id), 1);
  return { ok: true };
}

// Empty, or standard base64 of a PNG of at most 64 KiB.
function validAvatar(avatar) {
  if (avatar === '') return true;
  if (!STANDARD_BASE64.test(avatar)) return false;
  const bytes = Buffer.from(avatar, 'base64');
  return bytes.length <= MAX_AVATAR_BYTES && bytes.subarray(0, PNG_SIGNATURE.length).equals(PNG_SIGNATURE);
}

// The profile a save may store; its fields are taken as sent.
function checkProfile(body) {
  const texts = ['nickname', 'bio', 'accent', 'avatar'].every((name) => isText(body[name]));
  if (!texts || [...body.nickname].length > MAX_NICKNAME_CHARS || [...body.bio].length > MAX_BIO_CHARS ||
      !/^#[0-9a-fA-F]{6}$/.test(body.accent)) {
    throw new HttpError(400, 'invalid_profile');
  }
  if (!validAvatar(body.avatar)) throw new HttpError(400, 'avatar_invalid');
  return { nickname: body.nickname, bio: body.bio, accent: body.accent, avatar: body.avatar };
}

// Routes of one fixed path, and routes whose last path segment is an id.
const ROUTES = {
  'POST /v1/accounts/mfa/start': startTwoStep,
  'POST /v1/accounts/mfa/enable': enableTwoStep,
  'POST /v1/accounts/mfa/disable': disableTwoStep,
  'GET /v1/accounts/devices': listDevices,
  'GET /v1/accounts/backups': ({ user }) => ({ backups: user.backups.map(backupEntry) }),
};
const ID_ROUTES = {
  'PUT /v1/accounts/devices/': updateDevice,
  'GET /v1/accounts/backups/': readBackup,
  'DELETE /v1/accounts/backups/': deleteBackup,
};

// The route of a request and the id it names (one percent-decoded path segment), or null.
function securityRoute(method, pathname) {
  const fixed = ROUTES[`${method} ${pathname}`];
  if (fixed) return (context) => fixed(context);
  const slash = pathname.lastIndexOf('/');
  const byId = ID_ROUTES[`${method} ${pathname.slice(0, slash + 1)}`];
  const segment = pathname.slice(slash + 1);
  if (!byId || segment === '') return null;
  let id;
  try {
    id = decodeURIComponent(segment);
  } catch {
    throw new HttpError(400, 'invalid_path');
  }
  return (context) => byId(context, id);
}

module.exports = { MAX_AVATAR_BYTES, securityRoute, checkProfile };
