'use strict';
// The DMDATA stand-in: an authorisation host (authorisation page, token
// endpoint with PKCE S256, revocation) and an API host (contracts, socket
// start and close, the "dmdata.v2" WebSocket, and the /_standin/dmdata/
// control routes), each on its own TLS port of 127.0.0.1. It checks what
// clients send and lists what it found wrong, as the service stand-in does.
const crypto = require('node:crypto');
const https = require('node:https');
const { HttpError, readBody, sendJson } = require('./http_io');
const { Findings } = require('./findings');
const channels = require('./dmdata_channel');
const telegrams = require('./dmdata_telegrams');

const DEMO = { apiKey: 'dm-standin-demo-key-7c41', clientId: 'CId.standin-demo' };
const SUBPROTOCOL = 'dmdata.v2';
const TOKEN_LIFETIME_S = 3600;
const TICKET_LIFETIME_S = 300;
const AUTHORIZE_ORDER = ['client_id', 'response_type', 'redirect_uri', 'response_mode', 'scope', 'state', 'code_challenge_method', 'code_challenge'];
const SOCKET_BODY_ORDER = ['classifications', 'types', 'test', 'formatMode', 'appName'];
const DEFAULT_CONTRACTS = [
  { id: 1, planId: 101, planName: '緊急地震速報（予報）', classification: 'eew.forecast', price: { day: 0, month: 0 }, start: '2024-01-01T00:00:00+09:00', isValid: true },
  { id: 2, planId: 201, planName: '地震・津波関連', classification: 'telegram.earthquake', price: { day: 0, month: 0 }, start: '2024-01-01T00:00:00+09:00', isValid: true },
];

const randomToken = (prefix) => `${prefix}-${crypto.randomBytes(12).toString('hex')}`;
const s256 = (verifier) => crypto.createHash('sha256').update(verifier, 'utf8').digest('base64url');
// Both error shapes of the API carry this object: as the body of an error
// status, or of a 200 answer whose "status" is "error".
const apiError = (message, code) => ({ responseId: randomToken('r'), status: 'error', error: { message, code } });

function isLoopbackRedirect(text) {
  try {
    const url = new URL(text);
    return url.protocol === 'http:' && url.hostname === '127.0.0.1' && url.port !== '';
  } catch {
    return false;
  }
}

class DmdataStandin {
  constructor(clock, log) {
    this.clock = clock;
    this.log = log;
    this.findings = new Findings(clock);
    this.channels = new Set();
    this.reset();
  }

  reset() {
    for (const channel of this.channels) channel.close();
    this.channels.clear();
    this.findings.clear();
    this.clients = new Set([DEMO.clientId]);
    this.apiKeys = new Set([DEMO.apiKey]);
    this.contracts = DEFAULT_CONTRACTS;
    this.refuseAuthorization = null;
    this.grants = new Map(); // code -> {clientId, redirectUri, challenge}
    this.accessTokens = new Map(); // token -> expiry (ms)
    this.refreshTokens = new Map(); // token -> client id
    this.tickets = new Map(); // ticket -> {id, expiresAt}
    this.sockets = new Map(); // id -> {classifications, types, channel}
    this.nextSocketId = 1000;
    this.armed = [];
    this.revoked = [];
    this.received = [];
    this.requests = [];
    this.sentTelegrams = 0;
  }

  summary() {
    return {
      findings: this.findings.items,
      revoked: this.revoked,
      sockets: [...this.sockets.keys()],
      channels: [...this.channels].filter((c) => c.open).length,
      received: this.received,
      requests: this.requests,
      sentTelegrams: this.sentTelegrams,
    };
  }

  // {host: "auth" or "api", path?, status, message?, inBody?}: the next matching
  // request is answered with this error; inBody gives 200 with "status" "error".
  arm(fault) {
    if (!['auth', 'api'].includes(fault?.host)) throw new HttpError(400, '"host" must be "auth" or "api"');
    if (!Number.isInteger(fault.status) || fault.status < 100 || fault.status > 599) throw new HttpError(400, '"status" must be an HTTP status');
    if ('path' in fault && (typeof fault.path !== 'string' || !fault.path.startsWith('/'))) throw new HttpError(400, '"path" must be a request path');
    this.armed.push(fault);
  }

  takeFault(host, pathname) {
    const index = this.armed.findIndex((f) => f.host === host && (f.path === undefined || pathname.startsWith(f.path)));
    return index < 0 ? null : this.armed.splice(index, 1)[0];
  }

  issueTokens(clientId, previousRefresh) {
    const access = randomToken('access');
    this.accessTokens.set(access, this.clock.now() + TOKEN_LIFETIME_S * 1000);
    this.refreshTokens.delete(previousRefresh);
    const refresh = randomToken('refresh');
    this.refreshTokens.set(refresh, clientId);
    return { access_token: access, token_type: 'Bearer', expires_in: TOKEN_LIFETIME_S, refresh_token: refresh, scope: 'contract.list socket.start socket.close eew.get.forecast telegram.get.earthquake' };
  }

  expireAccessTokens() {
    for (const token of this.accessTokens.keys()) this.accessTokens.set(token, 0);
  }

  authorised(req) {
    const header = req.headers.authorization ?? '';
    if (header.startsWith('Bearer ')) {
      const expiry = this.accessTokens.get(header.slice(7));
      return expiry !== undefined && expiry > this.clock.now();
    }
    if (header.startsWith('Basic ')) {
      const pair = Buffer.from(header.slice(6), 'base64').toString('utf8');
      return pair.endsWith(':') && this.apiKeys.has(pair.slice(0, -1));
    }
    return false;
  }

  // GET /account/oauth2/v1/auth: the user "agrees" at once; the answer sends the
  // browser back to the loopback redirect with the code (or the refusal) and the state.
  authorize(req, res, url) {
    const query = url.searchParams;
    const order = [...query.keys()];
    if (order.join(',') !== AUTHORIZE_ORDER.join(',')) this.findings.add(req, 'authorize-parameters', order.join(','));
    if (query.get('response_type') !== 'code' || query.get('code_challenge_method') !== 'S256' || (query.get('code_challenge') ?? '').length !== 43) {
      this.findings.add(req, 'authorize-pkce', 'not a PKCE S256 code request');
    }
    const redirectUri = query.get('redirect_uri') ?? '';
    if (!isLoopbackRedirect(redirectUri)) {
      this.findings.add(req, 'authorize-redirect', redirectUri);
      throw new HttpError(400, 'invalid_redirect_uri');
    }
    const back = new URL(redirectUri);
    if (this.refuseAuthorization) {
      back.searchParams.set('error', this.refuseAuthorization);
      back.searchParams.set('error_description', 'The user refused the authorization.');
    } else if (!this.clients.has(query.get('client_id'))) {
      back.searchParams.set('error', 'invalid_client');
      back.searchParams.set('error_description', 'Unknown client.');
    } else {
      const code = randomToken('code');
      this.grants.set(code, { clientId: query.get('client_id'), redirectUri, challenge: query.get('code_challenge') });
      back.searchParams.set('code', code);
    }
    back.searchParams.set('state', query.get('state') ?? '');
    res.writeHead(302, { location: back.toString(), 'content-length': 0 });
    res.end();
  }

  token(req, form) {
    const grant = form.get('grant_type');
    if (grant === 'authorization_code') {
      const issued = this.grants.get(form.get('code'));
      if (!issued) return [400, { error: 'invalid_grant', error_description: 'Unknown or used code.' }];
      this.grants.delete(form.get('code'));
      if (issued.clientId !== form.get('client_id') || issued.redirectUri !== form.get('redirect_uri')) {
        this.findings.add(req, 'token-grant', 'client or redirect differs from the grant');
        return [400, { error: 'invalid_grant', error_description: 'Client or redirect differs.' }];
      }
      if (s256(form.get('code_verifier') ?? '') !== issued.challenge) {
        this.findings.add(req, 'token-pkce', 'verifier does not match the challenge');
        return [400, { error: 'invalid_grant', error_description: 'PKCE verification failed' }];
      }
      return [200, this.issueTokens(issued.clientId, null)];
    }
    if (grant === 'refresh_token') {
      const clientId = this.refreshTokens.get(form.get('refresh_token'));
      if (clientId === undefined || clientId !== form.get('client_id')) return [400, { error: 'invalid_grant' }];
      return [200, this.issueTokens(clientId, form.get('refresh_token'))];
    }
    this.findings.add(req, 'token-grant-type', grant ?? '');
    return [400, { error: 'unsupported_grant_type' }];
  }

  async serveAuth(req, res, url) {
    const fault = this.takeFault('auth', url.pathname);
    if (fault) return sendJson(res, fault.status, { error: 'server_error', error_description: fault.message ?? 'injected failure' });
    if (req.method === 'GET' && url.pathname === '/account/oauth2/v1/auth') return this.authorize(req, res, url);
    if (req.method !== 'POST' || !(req.headers['content-type'] ?? '').startsWith('application/x-www-form-urlencoded')) {
      this.findings.add(req, 'form-post', `${req.method} ${req.headers['content-type'] ?? ''}`);
      throw new HttpError(400, 'invalid_request');
    }
    const form = new URLSearchParams((await readBody(req)).toString('utf8'));
    if (url.pathname === '/account/oauth2/v1/token') {
      const [status, answer] = this.token(req, form);
      return sendJson(res, status, answer);
    }
    if (url.pathname === '/account/oauth2/v1/revoke') {
      const token = form.get('token') ?? '';
      this.revoked.push(token);
      this.accessTokens.delete(token);
      this.refreshTokens.delete(token);
      return sendJson(res, 200, {});
    }
    throw new HttpError(404, 'not_found');
  }

  startSocket(req, res, body) {
    const order = body && typeof body === 'object' ? Object.keys(body) : [];
    if (order.join(',') !== SOCKET_BODY_ORDER.join(',')) this.findings.add(req, 'socket-body-order', order.join(','));
    const classifications = Array.isArray(body?.classifications) ? body.classifications : [];
    if (classifications.length === 0) return sendJson(res, 400, apiError('classifications is required.', 400));
    const contracted = new Set(this.contracts.filter((c) => c.isValid).map((c) => c.classification));
    const missing = classifications.find((c) => !contracted.has(c));
    if (missing) return sendJson(res, 403, apiError(`No contract for ${missing}.`, 403));
    if (this.sockets.size > 0) this.findings.add(req, 'socket-one-at-a-time', `open: ${[...this.sockets.keys()].join(',')}`);
    const id = this.nextSocketId;
    this.nextSocketId += 1;
    const ticket = randomToken('ticket');
    this.tickets.set(ticket, { id, expiresAt: this.clock.now() + TICKET_LIFETIME_S * 1000 });
    this.sockets.set(id, { classifications, types: Array.isArray(body.types) ? body.types : [], channel: null });
    const url = `wss://${req.headers.host}/v2/websocket?ticket=${ticket}`;
    return sendJson(res, 200, {
      responseId: randomToken('r'),
      responseTime: new Date(this.clock.now()).toISOString(),
      status: 'ok',
      ticket,
      websocket: { id, url, protocol: [SUBPROTOCOL], expiration: TICKET_LIFETIME_S },
      classifications,
      test: 'no',
      types: this.sockets.get(id).types,
      formats: ['xml'],
      appName: body.appName ?? null,
    });
  }

  async serveApi(req, res, url) {
    if (req.headers.accept !== 'application/json') this.findings.add(req, 'api-accept', req.headers.accept ?? '');
    const raw = await readBody(req);
    if (!this.authorised(req)) return sendJson(res, 401, apiError('Unauthorized.', 401));
    const fault = this.takeFault('api', url.pathname);
    if (fault) return sendJson(res, fault.inBody ? 200 : fault.status, apiError(fault.message ?? 'Injected failure.', fault.status));
    if (req.method === 'GET' && url.pathname === '/v2/contract') {
      return sendJson(res, 200, { responseId: randomToken('r'), status: 'ok', items: this.contracts });
    }
    if (req.method === 'POST' && url.pathname === '/v2/socket') {
      let body = null;
      try {
        body = JSON.parse(raw.toString('utf8'));
      } catch {
        return sendJson(res, 400, apiError('Invalid JSON.', 400));
      }
      return this.startSocket(req, res, body);
    }
    const closing = /^\/v2\/socket\/(\d+)$/.exec(url.pathname);
    if (req.method === 'DELETE' && closing) {
      const id = Number(closing[1]);
      const socket = this.sockets.get(id);
      if (!socket) return sendJson(res, 404, apiError('Socket not found.', 404));
      this.sockets.delete(id);
      socket.channel?.close();
      return sendJson(res, 200, { responseId: randomToken('r'), status: 'ok' });
    }
    return sendJson(res, 404, apiError('Not found.', 404));
  }

  // The realtime channel: the ticket of a socket start, used once, within its lifetime.
  upgrade(req, socket) {
    const url = new URL(req.url, 'https://dmdata');
    const ticket = this.tickets.get(url.searchParams.get('ticket'));
    this.tickets.delete(url.searchParams.get('ticket'));
    if (url.pathname !== '/v2/websocket' || !ticket || ticket.expiresAt <= this.clock.now() || !this.sockets.has(ticket.id)) {
      this.findings.add(req, 'channel-ticket', 'unknown, used or expired ticket');
      socket.end('HTTP/1.1 403 Forbidden\r\nConnection: close\r\nContent-Length: 0\r\n\r\n');
      return;
    }
    const channel = channels.accept(req, socket, SUBPROTOCOL);
    if (!channel) {
      this.findings.add(req, 'channel-subprotocol', req.headers['sec-websocket-protocol'] ?? '');
      return;
    }
    const record = this.sockets.get(ticket.id);
    record.channel = channel;
    this.channels.add(channel);
    channel.onText = (text) => this.received.push(text);
    channel.onClose = () => {
      this.channels.delete(channel);
      // A channel that ends closes its server-side socket, as DMDATA does.
      if (this.sockets.get(ticket.id)?.channel === channel) this.sockets.delete(ticket.id);
    };
    channel.sendJson({
      type: 'start',
      socketId: ticket.id,
      classifications: record.classifications,
      types: record.types,
      test: 'no',
      formats: ['xml'],
      appName: 'standin',
      time: new Date(this.clock.now()).toISOString(),
    });
  }

  // Ends every channel from the server's side, and with it its server-side socket.
  closeChannels() {
    for (const [id, socket] of this.sockets) {
      if (socket.channel) this.sockets.delete(id);
    }
    for (const channel of this.channels) channel.close();
  }

  broadcast(message) {
    const open = [...this.channels].filter((c) => c.open);
    for (const channel of open) channel.sendJson(message);
    return open.length;
  }

  // {sample, packing?, test?} | {ping} | {error?, close?} | {message}: sent on every open channel.
  send(body) {
    if (body?.sample !== undefined) {
      let message;
      try {
        message = telegrams.dataMessage(body, randomToken('tg'), this.clock.now());
      } catch (error) {
        throw new HttpError(400, error.message);
      }
      this.sentTelegrams += 1;
      return this.broadcast(message);
    }
    if (body?.ping !== undefined) return this.broadcast({ type: 'ping', pingId: body.ping });
    if (body?.message !== undefined) return this.broadcast(body.message);
    if ('error' in (body ?? {}) || 'close' in (body ?? {})) {
      const message = { type: 'error' };
      if (body.error !== undefined) message.error = body.error;
      if (body.close !== undefined) message.close = body.close;
      const sent = this.broadcast(message);
      if (body.close === true) this.closeChannels();
      return sent;
    }
    throw new HttpError(400, 'send needs "sample", "ping", "error", "close" or "message"');
  }

  // The early-warning series, one telegram every intervalMs (0: all at once).
  replay({ packing = 'gzip', intervalMs = 0 } = {}) {
    if (!Number.isInteger(intervalMs) || intervalMs < 0) throw new HttpError(400, '"intervalMs" must be a whole number');
    const series = telegrams.vxse45Series();
    if (intervalMs === 0) {
      for (const sample of series) this.send({ sample, packing });
    } else {
      series.forEach((sample, index) => setTimeout(() => this.send({ sample, packing }), index * intervalMs).unref());
    }
    return series.length;
  }

  control(req, url, body) {
    const route = `${req.method} ${url.pathname.slice('/_standin/dmdata'.length)}`;
    switch (route) {
      case 'GET /state': return this.summary();
      case 'POST /reset': this.reset(); return { ok: true };
      case 'POST /arm': this.arm(body); return { ok: true, armed: this.armed.length };
      case 'POST /expire-tokens': this.expireAccessTokens(); return { ok: true };
      case 'POST /authorization':
        if (body?.refuse !== null && typeof body?.refuse !== 'string') throw new HttpError(400, '"refuse" must be an OAuth error or null');
        this.refuseAuthorization = body.refuse;
        return { ok: true };
      case 'POST /contracts':
        if (!Array.isArray(body?.items)) throw new HttpError(400, '"items" must be a list');
        this.contracts = body.items;
        return { ok: true };
      case 'POST /send': return { ok: true, channels: this.send(body) };
      case 'POST /replay': return { ok: true, telegrams: this.replay(body ?? {}) };
      case 'POST /close-channels':
        this.closeChannels();
        return { ok: true };
      default: throw new HttpError(404, 'not_found');
    }
  }

  async serveApiHost(req, res) {
    const url = new URL(req.url, 'https://dmdata');
    if (url.pathname.startsWith('/_standin/dmdata/')) {
      const raw = await readBody(req);
      let body = null;
      if (raw.length > 0) {
        try {
          body = JSON.parse(raw.toString('utf8'));
        } catch {
          throw new HttpError(400, 'invalid_json');
        }
      }
      return sendJson(res, 200, this.control(req, url, body));
    }
    return this.serveApi(req, res, url);
  }
}

function handlerOf(standin, serve) {
  return (req, res) => {
    const url = new URL(req.url, 'https://dmdata');
    res.on('finish', () => {
      if (url.pathname.startsWith('/_standin/')) return;
      standin.requests.push({ method: req.method, path: url.pathname, status: res.statusCode });
      standin.log(`dmdata ${req.method} ${url.pathname} ${res.statusCode}`);
    });
    serve(req, res, url).catch((error) => {
      if (res.headersSent) return res.destroy();
      if (error instanceof HttpError) return sendJson(res, error.status, { error: error.code });
      standin.log(`dmdata error: ${error.stack ?? error}`);
      return sendJson(res, 500, { error: 'server_error' });
    });
  };
}

function listen(server) {
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => resolve(`https://127.0.0.1:${server.address().port}`));
  });
}

// Starts both hosts; resolves to {ready (for the ready line), close()}.
async function startDmdata({ identity, clock, log }) {
  const standin = new DmdataStandin(clock, log);
  const tlsOptions = { key: identity.key, cert: identity.cert };
  const authHost = https.createServer(tlsOptions, handlerOf(standin, (req, res, url) => standin.serveAuth(req, res, url)));
  const apiHost = https.createServer(tlsOptions, handlerOf(standin, (req, res) => standin.serveApiHost(req, res)));
  apiHost.on('upgrade', (req, socket) => standin.upgrade(req, socket));
  const [authBase, apiBase] = await Promise.all([listen(authHost), listen(apiHost)]);
  return {
    ready: { authBase, apiBase, apiKey: DEMO.apiKey, clientId: DEMO.clientId },
    close() {
      for (const channel of standin.channels) channel.socket.destroy();
      authHost.closeAllConnections();
      apiHost.closeAllConnections();
      authHost.close();
      apiHost.close();
    },
  };
}

module.exports = { startDmdata };
