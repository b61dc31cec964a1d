'use strict';
// Everything the stand-in remembers while it runs. reset() forgets all of it
// but the keys, the certificate and the script.
const crypto = require('node:crypto');
const keys = require('../wire/keys');
const { Accounts } = require('./accounts');
const { ChallengeBook } = require('./feed_challenge');
const { FaultBook } = require('./faults');
const { Findings } = require('./findings');
const { ProductBook } = require('./products');
const { PeerBook } = require('./peer_sharing');

class StandinState {
  constructor({ clock, signingSeed, demoAccount, script, clientConfigPath, productsFolder = null }) {
    this.clock = clock;
    this.signingKey = keys.signingKeyFromSeed(signingSeed);
    // Signs what a fault wants the client to refuse.
    this.rogueSigningKey = keys.signingKeyFromSeed(keys.randomSeed());
    this.script = script;
    this.clientConfigPath = clientConfigPath;
    this.accounts = new Accounts(clock, demoAccount);
    this.challenges = new ChallengeBook(clock);
    this.faults = new FaultBook();
    this.findings = new Findings(clock);
    this.products = new ProductBook(productsFolder, clock);
    this.peers = new PeerBook(this);
    // The "stun:" url of the stand-in's STUN server (stun.js), which WebRTC offers name.
    this.stunUrl = null;
    this.openStreams = 0;
    // Frames a stalled or silenced stream did not send, counted so tests await the silence.
    this.withheldFrames = 0;
    this.connectionCount = 0;
    this.closedConnections = [];
    this.reset();
  }

  reset() {
    this.accounts.reset();
    for (const user of this.script.accounts) this.accounts.addUser(user);
    this.challenges.reset();
    this.faults.clear();
    this.findings.clear();
    this.products.reset();
    this.peers.reset();
    this.requests = [];
    // Every feed stream answered: its scope and who closed it ("client", "server" or null while open).
    this.streams = [];
    this.reportedDevices = [];
    this.connections = new Map();
    this.listSequences = new Map();
    // The last list sent on any connection, which "replay" sends again.
    this.lastList = null;
    this.down = false;
    // A new epoch restarts the sequences, as a restarted service would.
    this.epoch = crypto.randomBytes(6).toString('hex');
  }

  nextListSequence(source) {
    const next = (this.listSequences.get(source) ?? 0) + 1;
    this.listSequences.set(source, next);
    return next;
  }

  // 0-based number of the next connection of a stream; counted when taken.
  connectionIndex(name, take) {
    const index = this.connections.get(name) ?? 0;
    if (take) this.connections.set(name, index + 1);
    return index;
  }

  summary() {
    return {
      ...this.accounts.summary(),
      challenges: this.challenges.summary(),
      armedFaults: this.faults.armed,
      heldRequests: this.faults.holds.length,
      openStreams: this.openStreams,
      withheldFrames: this.withheldFrames,
      closedConnections: this.closedConnections,
      connections: Object.fromEntries(this.connections),
      streams: this.streams,
      reportedDevices: this.reportedDevices,
      requests: this.requests,
    };
  }
}

module.exports = { StandinState };
