'use strict';
// The client's proof of a stream request: its installation key signs the
// challenge, the stream URL and its ephemeral key. A proof that fails is tried
// in the forms clients get wrong, so the finding can say which one it was.
const base64url = require('../wire/base64url');
const keys = require('../wire/keys');

const STREAM_PATH = '/v2/feeds/stream';

function proofText({ url, challenge, keyAgreement, peer, method = 'POST', numbersAsText = false }) {
  const number = (value) => (numbersAsText ? String(value) : value);
  const items = [
    'varnek-feed-stream-v2', method, url, challenge.nonce, number(challenge.accountId),
    challenge.deviceId, challenge.platform, number(challenge.build), challenge.feedKey, keyAgreement,
  ];
  if (challenge.scope !== null) items.push(challenge.scope);
  if (peer !== undefined) items.push(peer);
  return JSON.stringify(items);
}

// The forms a mistaken client signs, each with the words a finding uses.
function mistakenForms(base, authority) {
  const [host] = splitAuthority(authority);
  return [
    ['the stream URL with the port', { ...base, url: `https://${authority}${STREAM_PATH}` }],
    ['the stream URL with http', { ...base, url: `http://${host}${STREAM_PATH}` }],
    ['the method GET', { ...base, method: 'GET' }],
    ['accountId and build as texts', { ...base, numbersAsText: true }],
    ['no scope', { ...base, challenge: { ...base.challenge, scope: null } }],
    ['no peer', { ...base, peer: undefined }],
  ];
}

function splitAuthority(authority) {
  const match = /^(\[[^\]]+\]|[^:]+)(?::(\d+))?$/.exec(authority ?? '');
  return match ? [match[1], match[2]] : [authority ?? '', undefined];
}

// {ok} or {ok: false, verifiesAs: words or null}.
function checkProof({ authority, challenge, keyAgreement, peer, signature }) {
  const [host] = splitAuthority(authority);
  const base = { url: `https://${host}${STREAM_PATH}`, challenge, keyAgreement, peer };
  const feedKey = base64url.decode(challenge.feedKey, 32);
  const signed = (form) => keys.verifySignature(feedKey, Buffer.from(proofText(form), 'utf8'), signature);
  if (signed(base)) return { ok: true };
  const match = mistakenForms(base, authority).find(([, form]) => signed(form));
  return { ok: false, verifiesAs: match ? match[0] : null };
}

module.exports = { checkProof, proofText, STREAM_PATH };
