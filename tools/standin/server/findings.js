'use strict';
// Checks every request against what a client of the service must send, and
// keeps what it finds for GET /_standin/findings. A finding never changes the answer.
const { orderedHeaders } = require('./http_io');

const FEED_MEDIA_TYPE = 'application/vnd.varnek.feed.v2';
const FEED_CAPABILITIES = 'catalog-sources-v1';

// Body members in the order the client must write them.
const BODY_ORDER = {
  'POST /v1/accounts/login': ['username', 'password', 'captchaId', 'captchaCode', 'rememberDays', 'feedKey'],
  'POST /v1/accounts/register': ['username', 'password', 'captchaId', 'captchaCode', 'rememberDays', 'feedKey'],
  'POST /v1/accounts/login/verify': ['challenge', 'code'],
  'PUT /v1/accounts/profile': ['nickname', 'bio', 'accent', 'avatar'],
  'DELETE /v1/accounts/me': ['password', 'code'],
  'POST /v1/devices/first-launch': ['id', 'platform', 'osVersion', 'architecture', 'appVersion', 'build'],
  'POST /v2/feeds/challenge': ['input'],
  'POST /v2/feeds/stream': ['nonce', 'signature', 'keyAgreement', 'peer'],
};
const OPTIONAL_MEMBERS = new Set(['POST /v2/feeds/challenge input', 'POST /v2/feeds/stream peer']);

class Findings {
  constructor(clock) {
    this.clock = clock;
    this.items = [];
  }

  add(req, rule, detail) {
    this.items.push({
      at: new Date(this.clock.now()).toISOString(),
      method: req.method,
      path: new URL(req.url, 'https://standin').pathname,
      rule,
      detail,
    });
  }

  clear() {
    this.items = [];
  }

  // The header and body rules of the service's client; body is the parsed JSON or null.
  checkRequest(req, rawBody, body) {
    const route = `${req.method} ${new URL(req.url, 'https://standin').pathname}`;
    // The clock probe is a bare time request, not a request of the API client.
    if (route === 'GET /v1/time') return;
    const isStream = route === 'POST /v2/feeds/stream';
    this.checkHeaders(req, rawBody.length > 0, isStream);
    this.checkBodyOrder(req, route, body);
  }

  checkHeaders(req, hasBody, isStream) {
    const headers = orderedHeaders(req);
    const value = (name) => headers.find(([n]) => n === name)?.[1];
    const expected = { accept: isStream ? FEED_MEDIA_TYPE : 'application/json', 'x-varnek-platform': 'windows', 'x-varnek-build': '86' };
    for (const [name, wanted] of Object.entries(expected)) {
      if (value(name) === undefined) this.add(req, 'header-missing', `no ${name} header`);
      else if (value(name) !== wanted) this.add(req, 'header-value', `${name} is "${value(name)}", expected "${wanted}"`);
    }
    if (!value('x-varnek-device')) this.add(req, 'header-missing', 'no x-varnek-device header');
    if (isStream && value('x-varnek-feed-capabilities') !== FEED_CAPABILITIES) {
      this.add(req, 'header-value', `x-varnek-feed-capabilities must be "${FEED_CAPABILITIES}"`);
    }
    const contentType = value('content-type');
    if (hasBody && !isJsonUtf8(contentType)) {
      this.add(req, 'content-type', `a body needs content-type "application/json; charset=utf-8", got "${contentType ?? ''}"`);
    }
    if (!hasBody && contentType !== undefined) {
      this.add(req, 'content-type', 'a request without body carries no content-type');
    }
    const order = ['accept', 'x-varnek-device', 'x-varnek-platform', 'x-varnek-build', 'authorization', 'content-type'];
    const seen = headers.map(([name]) => name).filter((name) => order.includes(name));
    const sorted = [...seen].sort((a, b) => order.indexOf(a) - order.indexOf(b));
    if (seen.join() !== sorted.join()) {
      this.add(req, 'header-order', `headers came as ${seen.join(', ')}; expected ${sorted.join(', ')}`);
    }
  }

  checkBodyOrder(req, route, body) {
    const expected = BODY_ORDER[route];
    if (!expected || body === null) return;
    const required = expected.filter((name) => !OPTIONAL_MEMBERS.has(`${route} ${name}`));
    const keys = Object.keys(body);
    const missing = required.filter((name) => !keys.includes(name));
    const extra = keys.filter((name) => !expected.includes(name));
    if (missing.length || extra.length) {
      this.add(req, 'body-members', `missing [${missing.join(', ')}], unexpected [${extra.join(', ')}]`);
      return;
    }
    const wanted = expected.filter((name) => keys.includes(name));
    if (keys.join() !== wanted.join()) {
      this.add(req, 'body-order', `members came as ${keys.join(', ')}; expected ${wanted.join(', ')}`);
    }
  }
}

function isJsonUtf8(contentType) {
  if (!contentType) return false;
  const [type, ...parameters] = contentType.split(';').map((part) => part.trim().toLowerCase());
  return type === 'application/json' && parameters.includes('charset=utf-8');
}

module.exports = { Findings, FEED_MEDIA_TYPE };
