'use strict';
// Reading requests and writing JSON answers, the same over HTTP/2 and HTTP/1.1.

const MAX_BODY_BYTES = 1 << 20;

class HttpError extends Error {
  constructor(status, code, headers = {}) {
    super(code);
    this.status = status;
    this.code = code;
    this.headers = headers;
  }
}

function readBody(req) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    let size = 0;
    req.on('data', (chunk) => {
      size += chunk.length;
      if (size > MAX_BODY_BYTES) {
        reject(new HttpError(413, 'body_too_large'));
        req.destroy();
        return;
      }
      chunks.push(chunk);
    });
    req.on('end', () => resolve(Buffer.concat(chunks)));
    req.on('error', reject);
  });
}

// The body as a JSON object, or null when the request has none.
function parseJsonBody(bytes) {
  if (bytes.length === 0) return null;
  let value;
  try {
    value = JSON.parse(bytes.toString('utf8'));
  } catch {
    throw new HttpError(400, 'invalid_json');
  }
  if (value === null || typeof value !== 'object' || Array.isArray(value)) {
    throw new HttpError(400, 'invalid_json');
  }
  return value;
}

// An answer sent as this text exactly, whatever it holds.
class JsonText {
  constructor(text) {
    this.text = text;
  }
}

function sendJson(res, status, value, headers = {}) {
  const body = Buffer.from(value instanceof JsonText ? value.text : JSON.stringify(value), 'utf8');
  res.writeHead(status, {
    'content-type': 'application/json; charset=utf-8',
    'content-length': body.length,
    ...headers,
  });
  res.end(body);
}

function sendError(res, status, code, headers = {}) {
  sendJson(res, status, { error: code }, headers);
}

// The headers in the order the client sent them: [[lower-case name, value], ...].
function orderedHeaders(req) {
  const pairs = [];
  for (let i = 0; i + 1 < req.rawHeaders.length; i += 2) {
    pairs.push([req.rawHeaders[i].toLowerCase(), req.rawHeaders[i + 1]]);
  }
  return pairs;
}

function bearerToken(req) {
  const match = /^Bearer (\S+)$/.exec(req.headers.authorization ?? '');
  return match ? match[1] : null;
}

module.exports = { HttpError, JsonText, readBody, parseJsonBody, sendJson, sendError, orderedHeaders, bearerToken };
