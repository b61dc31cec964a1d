#!/usr/bin/env node
'use strict';
// The local stand-in of the makers' service and feed: one port on 127.0.0.1,
// HTTP/2 and HTTP/1.1 over TLS with a throw-away authority.
//
//   node server.js [--port 0] [--state-dir DIR] [--script FILE] [--client-config FILE]
//                  [--products DIR] [--stdin-lifeline]
//
// The first line on stdout is JSON: {"baseUrl", "caPem", "serverKey", "demoAccount",
// "dmdata": {"authBase", "apiBase", "apiKey", "clientId"}, "stun": "stun:127.0.0.1:<port>"}.
// Requests are logged on stderr. --stdin-lifeline ends the server when stdin closes,
// so it never outlives the process that started it.
const http2 = require('node:http2');
const path = require('node:path');
const tls = require('./server/tls');
const stateDir = require('./server/state_dir');
const scripts = require('./server/scripts');
const { StandinState } = require('./server/standin_state');
const { makeRouter } = require('./server/router');
const { startDmdata } = require('./server/dmdata');
const { startStun } = require('./server/stun');

const DEMO_ACCOUNT = { user: 'demo', password: 'varnek-demo-pass', captcha: '24680' };

function parseArguments(argv) {
  const options = {
    port: 0,
    stateDir: null,
    script: null,
    clientConfig: path.join(__dirname, 'fixtures', 'client-config.json'),
    products: path.join(__dirname, 'products'),
    stdinLifeline: false,
  };
  for (let i = 0; i < argv.length; i += 1) {
    const value = () => {
      if (i + 1 >= argv.length) throw new Error(`${argv[i]} needs a value`);
      i += 1;
      return argv[i];
    };
    switch (argv[i]) {
      case '--port': options.port = Number.parseInt(value(), 10); break;
      case '--state-dir': options.stateDir = path.resolve(value()); break;
      case '--script': options.script = path.resolve(value()); break;
      case '--client-config': options.clientConfig = path.resolve(value()); break;
      case '--products': options.products = path.resolve(value()); break;
      case '--stdin-lifeline': options.stdinLifeline = true; break;
      default: throw new Error(`unknown argument ${argv[i]}`);
    }
  }
  if (!Number.isInteger(options.port) || options.port < 0 || options.port > 65535) throw new Error('--port needs 0 ... 65535');
  return options;
}

function main() {
  const log = (line) => process.stderr.write(`standin: ${line}\n`);
  const options = parseArguments(process.argv.slice(2));
  const folder = stateDir.open(options.stateDir);
  const identity = tls.identity(folder.folder);
  const state = new StandinState({
    clock: { now: () => Date.now() },
    signingSeed: stateDir.signingSeed(folder.folder),
    demoAccount: DEMO_ACCOUNT,
    script: scripts.load(options.script),
    clientConfigPath: options.clientConfig,
    productsFolder: options.products,
  });
  const server = http2.createSecureServer({ key: identity.key, cert: identity.cert, allowHTTP1: true }, makeRouter(state, log));
  const sessions = new Set();
  server.on('session', (session) => {
    sessions.add(session);
    session.on('close', () => sessions.delete(session));
  });
  const sockets = new Set();
  server.on('secureConnection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });

  const dmdataStarted = startDmdata({ identity, clock: state.clock, log });
  const stunStarted = startStun();
  let stopping = false;
  const stop = () => {
    if (stopping) return;
    stopping = true;
    dmdataStarted.then((dmdata) => dmdata.close(), () => {});
    stunStarted.then((stun) => stun.close(), () => {});
    for (const session of sessions) session.destroy();
    for (const socket of sockets) socket.destroy();
    server.close(() => {
      stateDir.removeIfTemporary(folder);
      process.exit(0);
    });
  };
  process.on('SIGINT', stop);
  process.on('SIGTERM', stop);
  if (options.stdinLifeline) {
    process.stdin.on('end', stop);
    process.stdin.on('error', stop);
    process.stdin.resume();
  }

  Promise.all([dmdataStarted, stunStarted]).then(([dmdata, stun]) => {
    state.stunUrl = stun.url;
    server.listen(options.port, '127.0.0.1', () => {
      const ready = {
        baseUrl: `https://127.0.0.1:${server.address().port}`,
        caPem: identity.caPem,
        serverKey: state.signingKey.publicText,
        demoAccount: DEMO_ACCOUNT,
        dmdata: dmdata.ready,
        stun: stun.url,
      };
      process.stdout.write(`${JSON.stringify(ready)}\n`);
      log(`listening on ${ready.baseUrl}; DMDATA on ${dmdata.ready.authBase} and ${dmdata.ready.apiBase}; STUN on ${stun.url}`);
    });
  }, (error) => {
    process.stderr.write(`standin: DMDATA or STUN hosts: ${error.message}\n`);
    process.exit(2);
  });
}

try {
  main();
} catch (error) {
  process.stderr.write(`standin: ${error.message}\n`);
  process.exit(2);
}
