'use strict';
// The settings an account synchronises, with the revision that orders their
// writers, and the cloud backups it keeps. Both live in the user's record, so
// they go with the account.
const { HttpError } = require('./http_io');

const MAX_BACKUPS = 15;

const isObject = (value) => value !== null && typeof value === 'object' && !Array.isArray(value);

// What a new account starts with: no settings at revision 0, no backups.
function emptyCloudData() {
  return { settingsRevision: 0, settings: null, backups: [], nextBackupId: 1 };
}

function readSettings(user) {
  return { revision: user.settingsRevision, settings: user.settings };
}

// A write names the revision it read: an older one means another device wrote
// meanwhile, and the writer must look again.
function writeSettings(user, body) {
  if (!isObject(body) || !Number.isInteger(body.revision) || !isObject(body.settings)) {
    throw new HttpError(400, 'invalid_settings');
  }
  if (body.revision !== user.settingsRevision) throw new HttpError(409, 'settings_conflict');
  replaceSettings(user, body.settings);
  return { ok: true, revision: user.settingsRevision };
}

// Settings stored as another device would store them (null: none).
function replaceSettings(user, settings) {
  user.settings = settings;
  user.settingsRevision += 1;
}

function createBackup(user, body, now) {
  const automatic = body?.automatic ?? false;
  if (!isObject(body) || typeof body.label !== 'string' || !isObject(body.settings) || typeof automatic !== 'boolean') {
    throw new HttpError(400, 'invalid_backup');
  }
  if (user.backups.length >= MAX_BACKUPS) throw new HttpError(409, 'backup_limit');
  const id = user.nextBackupId;
  user.nextBackupId += 1;
  user.backups.push({ id, label: body.label, automatic: automatic ? 1 : 0, created_at: now, settings: body.settings });
  return { ok: true, id };
}

module.exports = { MAX_BACKUPS, emptyCloudData, readSettings, writeSettings, replaceSettings, createBackup };
