'use strict';
// Time-based one-time codes (RFC 6238 over RFC 4226: HMAC-SHA1, 30 s steps,
// six digits), their keys as base32 text, and single-use recovery codes.
const crypto = require('node:crypto');

const STEP_MS = 30_000;
const DIGITS = 6;
const KEY_BYTES = 20;
const RECOVERY_CODE_COUNT = 10;
const BASE32 = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ234567';

// RFC 4648 base32 without padding, as authenticator apps take it.
function base32(bytes) {
  let bits = 0;
  let value = 0;
  let text = '';
  for (const byte of bytes) {
    value = (value << 8) | byte;
    bits += 8;
    while (bits >= 5) {
      text += BASE32[(value >>> (bits - 5)) & 31];
      bits -= 5;
    }
  }
  if (bits > 0) text += BASE32[(value << (5 - bits)) & 31];
  return text;
}

// The code of a key at a step: hash: 'sha1', 'sha256' or 'sha512' (RFC 6238's vectors use all three).
function codeAt(key, step, { digits = DIGITS, hash = 'sha1' } = {}) {
  const counter = Buffer.alloc(8);
  counter.writeBigUInt64BE(BigInt(step));
  const mac = crypto.createHmac(hash, key).update(counter).digest();
  const offset = mac[mac.length - 1] & 0x0f;
  const binary = mac.readUInt32BE(offset) & 0x7fffffff;
  return String(binary % 10 ** digits).padStart(digits, '0');
}

const stepAt = (nowMs) => Math.floor(nowMs / STEP_MS);

// A code typed now also holds for the step before, so a code read off an
// authenticator just before the step turns is still taken.
function acceptsCode(key, code, nowMs) {
  const step = stepAt(nowMs);
  return typeof code === 'string' && [step, step - 1].some((s) => s >= 0 && codeAt(key, s) === code);
}

function newKey() {
  return crypto.randomBytes(KEY_BYTES);
}

// Ten codes of two groups of five lower-case base32 characters.
function newRecoveryCodes() {
  return Array.from({ length: RECOVERY_CODE_COUNT }, () => {
    const text = base32(crypto.randomBytes(7)).slice(0, 10).toLowerCase();
    return `${text.slice(0, 5)}-${text.slice(5)}`;
  });
}

module.exports = { STEP_MS, RECOVERY_CODE_COUNT, base32, codeAt, stepAt, acceptsCode, newKey, newRecoveryCodes };
