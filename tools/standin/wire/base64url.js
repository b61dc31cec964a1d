'use strict';
// Strict base64url without padding: the only encoding of keys, signatures,
// nonces and binary values on the feed wire.

function encode(bytes) {
  return Buffer.from(bytes).toString('base64url');
}

// Throws unless text is canonical base64url of exactly `length` bytes (when given).
function decode(text, length) {
  if (typeof text !== 'string' || !/^[A-Za-z0-9_-]+$/.test(text) || text.length % 4 === 1) {
    throw new Error('not base64url text');
  }
  const bytes = Buffer.from(text, 'base64url');
  if (encode(bytes) !== text) {
    throw new Error('not canonical base64url');
  }
  if (length !== undefined && bytes.length !== length) {
    throw new Error(`expected ${length} bytes, got ${bytes.length}`);
  }
  return bytes;
}

function isKeyText(text) {
  try {
    decode(text, 32);
    return true;
  } catch {
    return false;
  }
}

module.exports = { encode, decode, isKeyText };
