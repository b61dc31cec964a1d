'use strict';
// A client of the DMDATA stand-in for tests: HTTPS/1.1 requests, the browser's
// side of the authorisation page, and a WebSocket client for the realtime channel.
const crypto = require('node:crypto');
const https = require('node:https');

function call(base, ca, { method = 'GET', path, headers = {}, body }) {
  return new Promise((resolve, reject) => {
    const req = https.request(new URL(path, base), { method, ca, headers }, (res) => {
      const chunks = [];
      res.on('data', (chunk) => chunks.push(chunk));
      res.on('end', () => {
        const text = Buffer.concat(chunks).toString('utf8');
        let json = null;
        try {
          json = JSON.parse(text);
        } catch {
          // Not every answer is JSON (the redirect has no body).
        }
        resolve({ status: res.statusCode, headers: res.headers, text, json });
      });
    });
    req.on('error', reject);
    req.end(body);
  });
}

const form = (fields) => ({
  headers: { 'content-type': 'application/x-www-form-urlencoded' },
  body: new URLSearchParams(fields).toString(),
});

// One WebSocket connection; messages() holds the server's text messages, parsed.
function openChannel(url, ca, protocol = 'dmdata.v2') {
  return new Promise((resolve, reject) => {
    const req = https.request(url.replace(/^wss:/, 'https:'), {
      ca,
      headers: {
        connection: 'Upgrade',
        upgrade: 'websocket',
        'sec-websocket-version': '13',
        'sec-websocket-key': crypto.randomBytes(16).toString('base64'),
        'sec-websocket-protocol': protocol,
      },
    });
    req.on('response', (res) => resolve({ refused: res.statusCode }));
    req.on('error', reject);
    req.on('upgrade', (res, socket, head) => resolve(new ChannelClient(res, socket, head)));
    req.end();
  });
}

class ChannelClient {
  constructor(res, socket, head) {
    this.protocol = res.headers['sec-websocket-protocol'];
    this.socket = socket;
    this.pending = Buffer.from(head);
    this.texts = [];
    this.closed = false;
    this.waiters = [];
    socket.on('data', (chunk) => {
      this.pending = Buffer.concat([this.pending, chunk]);
      this.parse();
    });
    socket.on('close', () => {
      this.closed = true;
      this.wake();
    });
  }

  parse() {
    while (this.pending.length >= 2) {
      const opcode = this.pending[0] & 0x0f;
      let length = this.pending[1] & 0x7f;
      let offset = 2;
      if (length === 126) {
        if (this.pending.length < 4) return;
        length = this.pending.readUInt16BE(2);
        offset = 4;
      } else if (length === 127) {
        if (this.pending.length < 10) return;
        length = Number(this.pending.readBigUInt64BE(2));
        offset = 10;
      }
      if (this.pending.length < offset + length) return;
      const payload = this.pending.subarray(offset, offset + length);
      this.pending = this.pending.subarray(offset + length);
      if (opcode === 1) this.texts.push(JSON.parse(payload.toString('utf8')));
      if (opcode === 8) this.socket.end();
    }
    this.wake();
  }

  wake() {
    const waiting = this.waiters;
    this.waiters = [];
    for (const wake of waiting) wake();
  }

  // Resolves once the condition holds; checked on every message and on close.
  until(condition) {
    return new Promise((resolve) => {
      const check = () => (condition(this) ? resolve(this) : this.waiters.push(check));
      check();
    });
  }

  sendText(text) {
    const payload = Buffer.from(text, 'utf8');
    const mask = crypto.randomBytes(4);
    const head = payload.length < 126 ? Buffer.from([0x81, 0x80 | payload.length]) : Buffer.from([0x81, 0x80 | 126, payload.length >> 8, payload.length & 0xff]);
    const masked = Buffer.from(payload);
    for (let i = 0; i < masked.length; i += 1) masked[i] ^= mask[i % 4];
    this.socket.write(Buffer.concat([head, mask, masked]));
  }

  close() {
    this.socket.destroy();
  }
}

module.exports = { call, form, openChannel };
