'use strict';
// Starts server.js as a child process for one test file and talks to it over HTTP/2.
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const http2 = require('node:http2');
const path = require('node:path');
const readline = require('node:readline');

const SERVER = path.join(__dirname, '..', '..', 'server.js');

async function startStandin(args = []) {
  const child = spawn(process.execPath, [SERVER, '--port', '0', '--stdin-lifeline', ...args], {
    stdio: ['pipe', 'pipe', 'pipe'],
  });
  const stderr = [];
  child.stderr.on('data', (chunk) => stderr.push(chunk));
  const lines = readline.createInterface({ input: child.stdout });
  const ready = await new Promise((resolve, reject) => {
    lines.once('line', (line) => resolve(JSON.parse(line)));
    child.once('exit', (code) => reject(new Error(`stand-in exited (${code}): ${Buffer.concat(stderr)}`)));
  });
  const ca = fs.readFileSync(ready.caPem);
  return {
    ready,
    ca,
    log: () => Buffer.concat(stderr).toString('utf8'),
    connect: () => http2.connect(ready.baseUrl, { ca }),
    stop: () => new Promise((resolve) => {
      child.once('exit', resolve);
      child.stdin.end();
    }),
  };
}

// One request: {status, headers, body (Buffer)}.
function request(session, { method = 'GET', path: target, headers = {}, body }) {
  return new Promise((resolve, reject) => {
    const stream = session.request({ ':method': method, ':path': target, ...headers }, { endStream: body === undefined });
    const chunks = [];
    let answerHeaders;
    stream.on('response', (h) => { answerHeaders = h; });
    stream.on('data', (chunk) => chunks.push(chunk));
    stream.on('end', () => resolve({ status: answerHeaders[':status'], headers: answerHeaders, body: Buffer.concat(chunks) }));
    stream.on('error', reject);
    stream.end(body);
  });
}

module.exports = { startStandin, request };
