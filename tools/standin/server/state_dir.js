'use strict';
// The stand-in's folder of lasting state: the authority, the certificate and
// the feed signing seed. Without --state-dir a temporary folder is made and
// removed when the process ends.
const crypto = require('node:crypto');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const base64url = require('../wire/base64url');

function open(folder) {
  if (folder) {
    fs.mkdirSync(folder, { recursive: true, mode: 0o700 });
    return { folder, temporary: false };
  }
  return { folder: fs.mkdtempSync(path.join(os.tmpdir(), 'varnek-standin-')), temporary: true };
}

// The 32-byte Ed25519 seed of the feed signer, made once per folder.
function signingSeed(folder) {
  const file = path.join(folder, 'signing-seed.txt');
  if (!fs.existsSync(file)) {
    fs.writeFileSync(file, `${base64url.encode(crypto.randomBytes(32))}\n`, { mode: 0o600 });
  }
  return base64url.decode(fs.readFileSync(file, 'utf8').trim(), 32);
}

function removeIfTemporary({ folder, temporary }) {
  if (temporary) fs.rmSync(folder, { recursive: true, force: true });
}

module.exports = { open, signingSeed, removeIfTemporary };
