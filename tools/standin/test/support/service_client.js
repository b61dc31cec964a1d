'use strict';
// A client of the service that sends what the app's client sends: the API
// headers in order, JSON bodies, the feed handshake with its proof.
const crypto = require('node:crypto');
const base64url = require('../../wire/base64url');
const frames = require('../../wire/frames');
const keys = require('../../wire/keys');
const session = require('../../wire/session');
const { request } = require('./standin_process');
const { openHandshake, FeedError } = require('./feed_reader');

const DEVICE_ID = 'test-device-0001';

function apiHeaders({ token, body, accept = 'application/json', extra = {} }) {
  const headers = { accept, 'x-varnek-device': DEVICE_ID, 'x-varnek-platform': 'windows', 'x-varnek-build': '86' };
  if (token) headers.authorization = `Bearer ${token}`;
  if (body !== undefined) headers['content-type'] = 'application/json; charset=utf-8';
  return { ...headers, ...extra };
}

class ServiceClient {
  constructor(standin) {
    this.standin = standin;
    this.session = standin.connect();
    this.installation = keys.signingKeyFromSeed(keys.randomSeed());
    this.token = null;
  }

  close() {
    this.session.close();
  }

  async call(method, target, { body, token = this.token, headers } = {}) {
    const answer = await request(this.session, {
      method,
      path: target,
      headers: headers ?? apiHeaders({ token, body }),
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const text = answer.body.toString('utf8');
    return { ...answer, json: text && answer.headers['content-type']?.startsWith('application/json') ? JSON.parse(text) : null };
  }

  // Signs in as the demo account, binding this client's installation key.
  async signIn({ user, password } = { user: this.standin.ready.demoAccount.user, password: this.standin.ready.demoAccount.password }, { bindKey = true } = {}) {
    const captcha = await this.call('GET', '/v1/accounts/captcha');
    const body = { username: user, password, captchaId: captcha.json.id, captchaCode: this.standin.ready.demoAccount.captcha, rememberDays: 30 };
    if (bindKey) body.feedKey = this.installation.publicText;
    const answer = await this.call('POST', '/v1/accounts/login', { body });
    if (answer.json?.token) this.token = answer.json.token;
    return answer;
  }

  async challenge({ scope, input } = {}) {
    const query = scope ? `?scope=${encodeURIComponent(scope)}` : '';
    return this.call('POST', `/v2/feeds/challenge${query}`, { body: input === undefined ? undefined : { input } });
  }

  proofSignature(challenge, keyAgreement, { url } = {}) {
    const host = new URL(this.standin.ready.baseUrl).hostname;
    const items = ['varnek-feed-stream-v2', 'POST', url ?? `https://${host}/v2/feeds/stream`, challenge.nonce,
      challenge.accountId, challenge.deviceId, challenge.platform, challenge.build, challenge.feedKey, keyAgreement];
    if (challenge.scope !== null) items.push(challenge.scope);
    return base64url.encode(crypto.sign(null, Buffer.from(JSON.stringify(items), 'utf8'), this.installation.privateKey));
  }

  // Opens a stream after a challenge; returns a FeedStream reading the answer.
  async openStream({ scope, input, proofUrl } = {}) {
    const challenge = await this.challenge({ scope, input });
    if (challenge.status !== 200) return { refused: challenge };
    const ephemeral = keys.agreementKeyFromSeed(keys.randomSeed());
    const body = {
      nonce: challenge.json.nonce,
      signature: this.proofSignature(challenge.json, ephemeral.publicText, { url: proofUrl }),
      keyAgreement: ephemeral.publicText,
    };
    const stream = this.session.request({ ':method': 'POST', ':path': '/v2/feeds/stream', ...apiHeaders({ token: this.token, body, accept: 'application/vnd.varnek.feed.v2', extra: { 'x-varnek-feed-capabilities': 'catalog-sources-v1' } }) });
    stream.end(JSON.stringify(body));
    return new FeedStream(stream, { challenge: challenge.json, ephemeral, serverKeyRaw: base64url.decode(this.standin.ready.serverKey, 32) });
  }
}

// Reads an encrypted answer as it arrives, verifying and decrypting each frame.
class FeedStream {
  constructor(stream, { challenge, ephemeral, serverKeyRaw }) {
    this.stream = stream;
    this.challenge = challenge;
    this.items = [];
    this.error = null;
    this.ended = false;
    this.waiters = [];
    const reader = new frames.FrameReader();
    let keysOfSession = null;
    let expected = 1;
    this.response = new Promise((resolve) => stream.on('response', resolve));
    this.chunks = [];
    stream.on('response', (headers) => { this.headers = headers; });
    stream.on('data', (chunk) => {
      if (this.headers[':status'] !== 200 || this.error) {
        this.chunks.push(chunk);
        return;
      }
      try {
        for (const frame of reader.push(chunk)) {
          if (!keysOfSession) {
            keysOfSession = openHandshake(frame, { serverKeyRaw, challenge, clientAgreementKey: ephemeral, now: Date.now() });
            this.handshake = keysOfSession.claims;
            continue;
          }
          const plaintext = session.openDataFrame(keysOfSession, expected, frame);
          expected += 1;
          this.items.push(plaintext);
        }
      } catch (error) {
        this.error = error;
        stream.close();
      }
      this.wake();
    });
    const finish = (error) => {
      if (error && !this.error) this.error = error;
      if (!this.error && !reader.atBoundary()) this.error = new FeedError('Truncated catalog stream');
      this.ended = true;
      this.wake();
    };
    stream.on('end', () => finish(null));
    stream.on('error', (error) => finish(error));
    stream.on('close', () => finish(stream.rstCode ? new Error(`reset ${stream.rstCode}`) : null));
  }

  wake() {
    for (const waiter of this.waiters.splice(0)) waiter();
  }

  // Records (parsed JSON) and raw plaintexts received so far.
  records() {
    return this.items.map((bytes) => {
      try {
        return JSON.parse(bytes.toString('utf8'));
      } catch {
        return bytes;
      }
    });
  }

  // Waits until the predicate holds (checked after every frame) or the answer ends; the limit
  // is a ceiling far above what a loaded machine takes, never a timing the test relies on.
  async until(predicate, timeoutMs = 20_000) {
    const deadline = Date.now() + timeoutMs;
    while (!predicate(this) && !this.ended) {
      if (Date.now() > deadline) {
        throw new Error(`still waiting for the feed after ${timeoutMs} ms, ${this.items.length} items in`);
      }
      await new Promise((resolve) => {
        this.waiters.push(resolve);
        setTimeout(resolve, 50);
      });
    }
  }

  close() {
    this.stream.close();
  }
}

module.exports = { ServiceClient, apiHeaders, DEVICE_ID };
