'use strict';
// One handler for every request, over HTTP/2 and HTTP/1.1: control routes,
// then the checks and faults every service request goes through, then the
// feed or the JSON API.
const { HttpError, readBody, parseJsonBody, sendError, bearerToken } = require('./http_io');
const { handleApi, requireSession } = require('./api_routes');
const { handleChallenge } = require('./feed_challenge');
const { handleStream } = require('./feed_stream');
const { handleControl } = require('./control_routes');
const scripts = require('./scripts');
const { inputKeyedPlan } = require('./input_keyed');

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function kindOf(pathname) {
  if (pathname === '/v2/feeds/challenge') return 'challenge';
  if (pathname === '/v2/feeds/stream') return 'stream';
  return 'api';
}

// A number per HTTP/2 connection, so tests can tell which requests shared one;
// a connection's number is listed in state.closedConnections once it closes.
const connectionNumbers = new WeakMap();
function connectionOf(state, req) {
  const session = req.stream?.session;
  if (!session) return null;
  if (!connectionNumbers.has(session)) {
    state.connectionCount += 1;
    const number = state.connectionCount;
    connectionNumbers.set(session, number);
    session.once('close', () => state.closedConnections.push(number));
  }
  return connectionNumbers.get(session);
}

function makeRouter(state, log) {
  // A scope the script leaves out may be a product.
  const planFor = (scopeKey, take, body = null) => {
    const name = scripts.streamName(state.script, scopeKey);
    if (name === null) {
      return state.peers.planFor(scopeKey, take ? state.challenges.issued.get(body?.nonce) : null, body) ??
        state.products.planFor(scopeKey) ?? inputKeyedPlan(state.products, scopeKey);
    }
    return scripts.connectionPlan(state.script, name, state.connectionIndex(name, take));
  };

  async function serve(ctx) {
    const { req, res, url } = ctx;
    if (url.pathname.startsWith('/_standin/')) {
      ctx.body = parseJsonBody(await readBody(req));
      return handleControl(ctx);
    }
    // A service that is down: every connection that asks is cut, as by a dead host.
    if (state.down) {
      if (req.stream) req.stream.session.destroy();
      else req.socket.destroy();
      return undefined;
    }
    const raw = await readBody(req);
    ctx.body = parseJsonBody(raw);
    state.findings.checkRequest(req, raw, ctx.body);
    const kind = kindOf(url.pathname);
    const token = bearerToken(req);
    // A stream's scope is the one of its challenge; the challenge names it in its query.
    const scopeKey = kind === 'stream' ? state.challenges.issued.get(ctx.body?.nonce)?.challenge.scope ?? null : url.searchParams.get('scope');
    const plan = kind === 'api' ? null : planFor(scopeKey, kind === 'stream', ctx.body);
    const scripted = kind === 'stream' ? plan?.faults ?? {} : { challenge: plan?.faults.challenge };
    const fault = { ...scripted, ...(state.faults.take(kind, scopeKey, url.pathname) ?? {}) };
    if (fault.delayMs) await sleep(fault.delayMs);
    if (fault.hold) await state.faults.held();
    if (fault.status) {
      const headers = fault.retryAfter !== undefined ? { 'retry-after': String(fault.retryAfter) } : {};
      return sendError(res, fault.status, fault.code ?? 'injected_failure', headers);
    }
    if (kind === 'challenge') {
      return handleChallenge(ctx, { requireSession, token, fault, hasScript: (key) => planFor(key, false) !== null });
    }
    if (kind === 'stream') {
      if (!plan) throw new HttpError(403, 'feed_challenge_unknown');
      const entry = state.challenges.issued.get(ctx.body?.nonce);
      const player = handleStream(ctx, { token, plan: { ...plan, faults: fault }, log });
      state.peers.attach(scopeKey, entry, player);
      return player;
    }
    if (!(await handleApi(ctx))) throw new HttpError(404, 'not_found');
    return undefined;
  }

  return (req, res) => {
    const started = state.clock.now();
    const url = new URL(req.url, 'https://standin');
    const ctx = { req, res, url, state, requireSession, body: null };
    const connection = url.pathname.startsWith('/_standin/') ? null : connectionOf(state, req);
    let logged = false;
    const note = () => {
      if (logged || url.pathname.startsWith('/_standin/')) return;
      logged = true;
      state.requests.push({ method: req.method, path: url.pathname, status: res.statusCode, connection });
      log(`${req.method} ${url.pathname} ${res.statusCode} ${state.clock.now() - started} ms`);
    };
    res.on('finish', note);
    res.on('close', note);
    serve(ctx).catch((error) => {
      if (res.headersSent) {
        res.destroy?.();
        return;
      }
      if (error instanceof HttpError) {
        sendError(res, error.status, error.code, error.headers);
      } else {
        log(`error: ${error.stack ?? error}`);
        sendError(res, 500, 'server_error');
      }
    });
  };
}

module.exports = { makeRouter };
