'use strict';
// The STUN server that WebRTC offers name answers Binding requests with the
// address they came from.
const test = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const dgram = require('node:dgram');
const zlib = require('node:zlib');
const { startStandin } = require('./support/standin_process');

let standin;
test.before(async () => {
  standin = await startStandin();
});
test.after(() => standin.stop());

function bindingRequest(transaction) {
  const request = Buffer.alloc(20);
  request.writeUInt16BE(0x0001, 0);
  request.writeUInt16BE(0, 2);
  request.writeUInt32BE(0x2112a442, 4);
  transaction.copy(request, 8);
  return request;
}

// Sends each datagram from one socket, in order, and collects what comes back until `expected`
// answers are in; gives up, saying so, after a ceiling far above any machine's answer time.
async function exchange(datagrams, expected) {
  const [, host, port] = /^stun:(.+):(\d+)$/.exec(standin.ready.stun);
  const socket = dgram.createSocket('udp4');
  const answers = [];
  const ceilingMs = 20_000;
  let done;
  const complete = new Promise((resolve) => { done = resolve; });
  socket.on('message', (message) => {
    answers.push(message);
    if (answers.length >= expected) done(true);
  });
  await new Promise((resolve) => socket.bind(0, '127.0.0.1', resolve));
  for (const datagram of datagrams) socket.send(datagram, Number(port), host);
  const timer = setTimeout(() => done(false), ceilingMs);
  const arrived = await complete;
  clearTimeout(timer);
  const own = socket.address();
  socket.close();
  assert.ok(arrived, `${answers.length} of ${expected} STUN answers after ${ceilingMs} ms`);
  return { answers, own };
}

test('a Binding request is answered with its source address, XOR-mapped, and a valid fingerprint', async () => {
  const transaction = crypto.randomBytes(12);
  const { answers, own } = await exchange([bindingRequest(transaction)], 1);
  assert.equal(answers.length, 1);
  const answer = answers[0];
  assert.equal(answer.readUInt16BE(0), 0x0101);
  assert.equal(answer.readUInt16BE(2), answer.length - 20);
  assert.equal(answer.readUInt32BE(4), 0x2112a442);
  assert.deepEqual(answer.subarray(8, 20), transaction);

  const attributes = new Map();
  for (let at = 20; at < answer.length;) {
    const type = answer.readUInt16BE(at);
    const length = answer.readUInt16BE(at + 2);
    attributes.set(type, { at, value: answer.subarray(at + 4, at + 4 + length) });
    at += 4 + Math.ceil(length / 4) * 4;
  }
  const mapped = attributes.get(0x0020).value;
  assert.equal(mapped.readUInt8(1), 0x01);
  assert.equal(mapped.readUInt16BE(2) ^ 0x2112, own.port);
  const address = (mapped.readUInt32BE(4) ^ 0x2112a442) >>> 0;
  assert.equal([24, 16, 8, 0].map((shift) => (address >>> shift) & 0xff).join('.'), own.address);

  const fingerprint = attributes.get(0x8028);
  assert.equal(fingerprint.at, answer.length - 8);
  const expected = (zlib.crc32(answer.subarray(0, fingerprint.at)) ^ 0x5354554e) >>> 0;
  assert.equal(fingerprint.value.readUInt32BE(0), expected);
});

test('anything but a Binding request goes unanswered', async () => {
  const wrongCookie = bindingRequest(crypto.randomBytes(12));
  wrongCookie.writeUInt32BE(0x2112a443, 4);
  const indication = bindingRequest(crypto.randomBytes(12));
  indication.writeUInt16BE(0x0011, 0);
  const lengthMismatch = Buffer.concat([bindingRequest(crypto.randomBytes(12)), Buffer.alloc(4)]);
  // A good request after them: once its answer is in, the server has passed over the others.
  const good = crypto.randomBytes(12);
  const { answers } = await exchange([wrongCookie, indication, lengthMismatch, Buffer.from('hello'), bindingRequest(good)], 1);
  assert.equal(answers.length, 1);
  assert.deepEqual(answers[0].subarray(8, 20), good);
});
