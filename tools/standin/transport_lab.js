#!/usr/bin/env node
// A small HTTP/2-over-TLS server whose misbehaviours are chosen by mode, for
// tests and benchmarks of the program's HTTP/2 client. Node built-ins only.
//
//   node transport_lab.js --cert c.pem --key k.pem --mode MODE [--max-streams N]
//
// Modes:
//   normal    HTTP/2 with the routes below; --max-streams sets the announced limit
//   http1     TLS without ALPN, then HTTP/1.1 (an offer of "h2" alone cannot get
//             "http/1.1" back: a TLS server picks from what the client offers)
//   silent    TLS with ALPN "h2", then never a byte (no SETTINGS)
//   close     TLS with ALPN "h2", then the socket is closed at once
//   stall     TCP accepted, TLS never answered
//
// Routes (normal mode):
//   /echo          200 with a JSON account of the request as it arrived
//   /held/NAME     200 and one block, the rest when stdin says {"release":"NAME"}
//   /early-hints   103, then 200 "done"
//   /continue-end  100, then the stream ends without a final answer
//   /cookies       200 with two set-cookie fields
//   /goaway        200 "bye", then the session is told to go away (GOAWAY)
//   /blocks?count=N&size=B&gapMs=G   N blocks of B bytes, G ms apart
//
// stdout: first line {"port": N}; then one JSON event per line:
//   {"event":"tcp"} {"event":"secure"} {"event":"session","session":S}
//   {"event":"session-closed","session":S} {"event":"request","session":S,"path":P}
//   {"event":"reset","session":S,"path":P,"code":C}   (a stream the client reset)
//   {"event":"goaway"} (after /goaway)   {"event":"client-data"} (the client's first bytes)
'use strict';

const fs = require('fs');
const http2 = require('http2');
const net = require('net');
const readline = require('readline');
const tls = require('tls');

function parseArgs(argv) {
  const args = { mode: 'normal', maxStreams: undefined };
  for (let i = 2; i < argv.length; i += 2) {
    const name = argv[i];
    const value = argv[i + 1];
    if (name === '--cert') args.cert = fs.readFileSync(value);
    else if (name === '--key') args.key = fs.readFileSync(value);
    else if (name === '--mode') args.mode = value;
    else if (name === '--max-streams') args.maxStreams = Number(value);
    else throw new Error(`unknown argument ${name}`);
  }
  if (!args.cert || !args.key) throw new Error('--cert and --key are required');
  return args;
}

function emit(event) {
  process.stdout.write(JSON.stringify(event) + '\n');
}

const held = new Map(); // name -> [stream]

function release(name) {
  for (const stream of held.get(name) || []) {
    if (!stream.destroyed && !stream.closed) stream.end('end of ' + name);
  }
  held.delete(name);
}

function answer(stream, headers, rawHeaders, sessionId) {
  const url = new URL(headers[':path'], 'https://lab');
  const path = url.pathname;
  emit({ event: 'request', session: sessionId, path });
  stream.on('close', () => {
    if (stream.rstCode !== http2.constants.NGHTTP2_NO_ERROR && stream.rstCode !== undefined) {
      emit({ event: 'reset', session: sessionId, path, code: stream.rstCode });
    }
  });
  stream.on('error', () => {});

  if (path === '/echo') {
    const endAfterHeaders = stream.endAfterHeaders;
    const chunks = [];
    stream.on('data', (chunk) => chunks.push(chunk));
    stream.on('end', () => {
      const body = Buffer.concat(chunks);
      stream.respond({ ':status': 200, 'content-type': 'application/json' });
      stream.end(JSON.stringify({
        method: headers[':method'],
        scheme: headers[':scheme'],
        authority: headers[':authority'],
        path: headers[':path'],
        headers: pairsOf(rawHeaders),
        body: body.toString('latin1'),
        dataBlocks: chunks.length,
        endAfterHeaders,
        session: sessionId,
      }));
    });
    return;
  }
  stream.resume();
  if (path.startsWith('/held/')) {
    const name = path.slice('/held/'.length);
    stream.respond({ ':status': 200 });
    stream.write('start of ' + name);
    if (!held.has(name)) held.set(name, []);
    held.get(name).push(stream);
    return;
  }
  if (path === '/early-hints') {
    stream.additionalHeaders({ ':status': 103, link: '</style.css>; rel=preload' });
    stream.respond({ ':status': 200 });
    stream.end('done');
    return;
  }
  if (path === '/continue-end') {
    stream.additionalHeaders({ ':status': 100 });
    setImmediate(() => stream.close(http2.constants.NGHTTP2_NO_ERROR));
    return;
  }
  if (path === '/goaway') {
    const session = stream.session;
    stream.respond({ ':status': 200 });
    stream.end('bye', () => {
      session.goaway(http2.constants.NGHTTP2_NO_ERROR);
      emit({ event: 'goaway' });
    });
    return;
  }
  if (path === '/cookies') {
    stream.respond({ ':status': 200, 'set-cookie': ['a=1', 'b=2'] });
    stream.end();
    return;
  }
  if (path === '/blocks') {
    const count = Number(url.searchParams.get('count') || 1);
    const size = Number(url.searchParams.get('size') || 1);
    const gapMs = Number(url.searchParams.get('gapMs') || 0);
    stream.respond({ ':status': 200, 'content-length': String(count * size) });
    let sent = 0;
    const sendNext = () => {
      if (stream.destroyed || stream.closed) return;
      if (sent === count) {
        stream.end();
        return;
      }
      sent += 1;
      const more = stream.write(Buffer.alloc(size, 0x61));
      const go = () => (gapMs > 0 ? setTimeout(sendNext, gapMs) : setImmediate(sendNext));
      if (more) go();
      else stream.once('drain', go);
    };
    sendNext();
    return;
  }
  stream.respond({ ':status': 404 });
  stream.end();
}

// Every header field as it arrived, in order, as [name, value] pairs.
function pairsOf(rawHeaders) {
  const pairs = [];
  for (let i = 0; i + 1 < rawHeaders.length; i += 2) pairs.push([rawHeaders[i], rawHeaders[i + 1]]);
  return pairs;
}

function startNormal(args) {
  let nextSession = 1;
  const settings = {};
  if (args.maxStreams !== undefined) settings.maxConcurrentStreams = args.maxStreams;
  const server = http2.createSecureServer({ cert: args.cert, key: args.key, settings });
  server.on('connection', () => emit({ event: 'tcp' }));
  server.on('secureConnection', () => emit({ event: 'secure' }));
  server.on('session', (session) => {
    const id = nextSession++;
    emit({ event: 'session', session: id });
    session.on('close', () => emit({ event: 'session-closed', session: id }));
    session.on('error', () => {});
    session.on('stream', (stream, headers, flags, rawHeaders) =>
      answer(stream, headers, rawHeaders, id));
  });
  return server;
}

function startTls(args, onSecure, alpn = ['h2']) {
  const options = { cert: args.cert, key: args.key };
  if (alpn.length > 0) options.ALPNProtocols = alpn;
  const server = tls.createServer(options);
  server.on('connection', () => emit({ event: 'tcp' }));
  server.on('secureConnection', (socket) => {
    emit({ event: 'secure' });
    // The client writes only once its own side of the handshake is through.
    socket.once('data', () => emit({ event: 'client-data' }));
    socket.on('error', () => {});
    socket.on('close', () => emit({ event: 'socket-closed' }));
    // Reading is what notices the client going away.
    socket.resume();
    onSecure(socket);
  });
  server.on('tlsClientError', () => {});
  return server;
}

function start(args) {
  switch (args.mode) {
    case 'normal':
      return startNormal(args);
    case 'http1':
      // TLS without ALPN, then plain HTTP/1.1: an older server that knows no HTTP/2.
      return startTls(args, (socket) => {
        socket.once('data', () => socket.end('HTTP/1.1 505 HTTP Version Not Supported\r\n\r\n'));
      }, []);
    case 'silent':
      return startTls(args, () => {});
    case 'close':
      return startTls(args, (socket) => socket.destroy());
    case 'stall': {
      const sockets = [];
      const server = net.createServer((socket) => {
        sockets.push(socket);
        socket.on('error', () => {});
        socket.on('close', () => emit({ event: 'socket-closed' }));
        socket.resume();
        emit({ event: 'tcp' });
      });
      return server;
    }
    default:
      throw new Error(`unknown mode ${args.mode}`);
  }
}

const args = parseArgs(process.argv);
const server = start(args);
server.listen(0, '127.0.0.1', () => emit({ port: server.address().port }));

readline.createInterface({ input: process.stdin }).on('line', (line) => {
  const command = JSON.parse(line);
  if (command.release) release(command.release);
});
// The test process going away ends the lab too.
process.stdin.on('end', () => process.exit(0));
