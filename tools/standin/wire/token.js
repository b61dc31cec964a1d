'use strict';
// Compact signed tokens: base64url(header) "." base64url(claims) "." base64url(Ed25519 signature).
const crypto = require('node:crypto');
const base64url = require('./base64url');

const encodeJson = (value) => base64url.encode(Buffer.from(JSON.stringify(value), 'utf8'));

// Signs the claims with an Ed25519 private key (a node KeyObject).
function sign(privateKey, typ, claims) {
  const signingInput = `${encodeJson({ alg: 'EdDSA', typ })}.${encodeJson(claims)}`;
  const signature = crypto.sign(null, Buffer.from(signingInput, 'ascii'), privateKey);
  return `${signingInput}.${base64url.encode(signature)}`;
}

// The header and claims of a token, without any check (tests and tampering).
function parts(token) {
  const [header, claims, signature] = token.split('.');
  return {
    header: JSON.parse(base64url.decode(header).toString('utf8')),
    claims: JSON.parse(base64url.decode(claims).toString('utf8')),
    signature,
  };
}

module.exports = { sign, parts, encodeJson };
