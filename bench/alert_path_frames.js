'use strict';
// Seals the feed answers that bench_app_alert_path hands to the client's stream reader, with
// the stand-in's own sealer. Reads the plan as JSON on stdin:
//   {signingSeed (hex), nonce, feedKey, clientKey, epoch,
//    sessions: [{expiresAt, issuedAt, lists: [{sourceAt, events: [...]}]}]}
// and writes the signing key's raw public key, then for each session one block holding the
// handshake and the source directory and one block per "alerts" list of source "wolfxEew",
// and an empty block; each block is preceded by its 4-byte big-endian length.
//   node alert_path_frames.js STANDIN_DIR < plan.json > blocks
const path = require('node:path');

const standin = process.argv[2];
const seal = require(path.join(standin, 'seal'));
const keys = require(path.join(standin, 'wire', 'keys'));

function block(bytes) {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(bytes.length);
  return Buffer.concat([length, bytes]);
}

function sealSessions(plan) {
  const signingKey = keys.signingKeyFromSeed(Buffer.from(plan.signingSeed, 'hex'));
  const challenge = { nonce: plan.nonce, feedKey: plan.feedKey };
  const out = [block(signingKey.publicRaw)];
  let sequence = 0;
  for (const session of plan.sessions) {
    const answer = new seal.SealedAnswer({
      signingKey,
      agreementKey: keys.agreementKeyFromSeed(keys.randomSeed()),
      challenge,
      clientKey: plan.clientKey,
      expiresAt: session.expiresAt,
    });
    const directory = seal.sourcesRecord(signingKey, {
      issuedAt: session.issuedAt,
      sources: [{ id: 'wolfxEew', label: 'JMA', kind: 'alert' }],
    });
    out.push(block(Buffer.concat([answer.handshakeFrame(), answer.dataFrame(directory)])));
    for (const list of session.lists) {
      sequence += 1;
      const record = seal.listRecord(signingKey, {
        type: 'alerts',
        source: 'wolfxEew',
        sourceAt: list.sourceAt,
        sequence,
        epoch: plan.epoch,
        events: list.events,
      });
      out.push(block(answer.dataFrame(record)));
    }
    out.push(block(Buffer.alloc(0)));
  }
  return Buffer.concat(out);
}

let input = '';
process.stdin.setEncoding('utf8');
process.stdin.on('data', (chunk) => {
  input += chunk;
});
process.stdin.on('end', () => {
  process.stdout.write(sealSessions(JSON.parse(input)));
});
