'use strict';
// Product scopes: the one-shot resources the app's product clients read
// ("tsunami.jma", "bulletins.jma", ...), served for every scope the script
// leaves out. Each scope is a JSON file products/<scope>.json, replaceable
// while the stand-in runs through POST /_standin/products. A product is one of:
//   {"data": value, "expiresInMs"?, "gzip"?}   one resource; the stream then stays
//                                              open until the client closes it
//   {"disabled": true}                          the scope is switched off
//   {"resources": [{"at"?, "data", "expiresInMs"?, "gzip"?}], "then"?: "end" | "drop" | "stay",
//    "relativeTimes"?: true}
//                                              timed resources, then a clean end, a
//                                              broken connection, or an open stream; with
//                                              relativeTimes each object's "at" in "data" is
//                                              ms after the serving moment (the whole second
//                                              the stream was asked for in)
// A one-resource product may add "offsetTimes": {"alignMs": n}: then every whole-number "at"
// in its data is ms after the serving moment rounded down to a multiple of alignMs (negative
// for the past), and in the object holding it "{at:stamp}" (yyyyMMddHHmmss, UTC), "{at:unix}"
// (seconds) and "{at:hex}" (seconds, 12 hexadecimal digits) in texts name that time, as tile
// frame ids carry it.
// "<scope>.refresh" without a file of its own is served as "<scope>".
const fs = require('node:fs');
const path = require('node:path');

const SESSION_MS = 300_000;
const HEARTBEAT_MS = 10_000;
const ENDINGS = new Set(['end', 'drop', 'stay']);
const REFRESH = '.refresh';

function fail(scope, why) {
  throw new Error(`product ${scope}: ${why}`);
}

function checkResource(resource, where) {
  if (!resource || typeof resource !== 'object' || !('data' in resource)) fail(where, 'a resource needs "data"');
  if (resource.at !== undefined && (!Number.isInteger(resource.at) || resource.at < 0)) fail(where, '"at" must be a whole number of ms');
  if (resource.expiresInMs !== undefined && (!Number.isInteger(resource.expiresInMs) || resource.expiresInMs < 1)) {
    fail(where, '"expiresInMs" must be a positive whole number');
  }
}

// Throws with a readable reason when the product cannot be served.
function check(scope, product) {
  if (!product || typeof product !== 'object' || Array.isArray(product)) fail(scope, 'must be a JSON object');
  const forms = ['data', 'disabled', 'resources'].filter((key) => key in product);
  if (forms.length !== 1) fail(scope, 'needs exactly one of "data", "disabled" or "resources"');
  if ('disabled' in product && product.disabled !== true) fail(scope, '"disabled" must be true');
  if ('data' in product) checkResource(product, scope);
  if ('resources' in product) {
    if (!Array.isArray(product.resources)) fail(scope, '"resources" must be a list');
    product.resources.forEach((resource, index) => checkResource(resource, `${scope}.resources[${index}]`));
  }
  if (product.then !== undefined && !ENDINGS.has(product.then)) fail(scope, '"then" must be "end", "drop" or "stay"');
  if (product.relativeTimes !== undefined && (product.relativeTimes !== true || !('resources' in product))) {
    fail(scope, '"relativeTimes" must be true, on timed resources');
  }
  if (product.offsetTimes !== undefined) {
    const align = product.offsetTimes?.alignMs;
    if (!('data' in product) || !Number.isInteger(align) || align < 1) {
      fail(scope, '"offsetTimes" needs a positive whole "alignMs", on a one-resource product');
    }
  }
  return product;
}

// Every products/<scope>.json of the folder.
function loadFolder(folder) {
  const products = new Map();
  if (!folder || !fs.existsSync(folder)) return products;
  for (const name of fs.readdirSync(folder).sort()) {
    if (!name.endsWith('.json')) continue;
    const scope = name.slice(0, -'.json'.length);
    products.set(scope, check(scope, JSON.parse(fs.readFileSync(path.join(folder, name), 'utf8'))));
  }
  return products;
}

function resourceStep(resource) {
  return { at: resource.at ?? 0, type: 'resource', data: resource.data, expiresInMs: resource.expiresInMs, gzip: resource.gzip === true };
}

// The data with its "at" moved from an offset to a time after servedAt.
function retimed(data, servedAt) {
  if (!data || typeof data !== 'object' || Array.isArray(data) || !Number.isInteger(data.at)) return data;
  return { ...data, at: servedAt + data.at };
}

function timeNames(ms) {
  const seconds = Math.floor(ms / 1000);
  return {
    stamp: new Date(ms).toISOString().replace(/[-:T]/g, '').slice(0, 14),
    unix: String(seconds),
    hex: seconds.toString(16).padStart(12, '0'),
  };
}

// The data with every whole-number "at" moved from an offset to a time after base, and the
// time's names filled into the texts beside it.
function offsetTimes(data, base) {
  if (Array.isArray(data)) return data.map((item) => offsetTimes(item, base));
  if (!data || typeof data !== 'object') return data;
  const moved = Object.fromEntries(Object.entries(data).map(([key, value]) => [key, offsetTimes(value, base)]));
  if (!Number.isInteger(data.at)) return moved;
  moved.at = base + data.at;
  const names = timeNames(moved.at);
  for (const [key, value] of Object.entries(moved)) {
    if (typeof value === 'string') moved[key] = value.replace(/\{at:(stamp|unix|hex)\}/g, (_, name) => names[name]);
  }
  return moved;
}

// The stream plan of a product, in the form of a script's connection plan; now is the serving
// moment in ms since the epoch.
function planOf(product, now) {
  let steps;
  if (product.disabled) {
    steps = [{ at: 0, type: 'disabled' }, { at: 0, type: 'end' }];
  } else if ('data' in product) {
    const align = product.offsetTimes?.alignMs;
    steps = [resourceStep(align ? { ...product, data: offsetTimes(product.data, Math.floor(now / align) * align) } : product)];
  } else {
    const servedAt = Math.floor(now / 1000) * 1000;
    const resources = product.relativeTimes
      ? product.resources.map((resource) => ({ ...resource, data: retimed(resource.data, servedAt) }))
      : product.resources;
    steps = resources.map(resourceStep);
    const last = Math.max(0, ...steps.map((step) => step.at));
    const then = product.then ?? 'end';
    if (then !== 'stay') steps.push({ at: last, type: then });
  }
  return { sessionMs: SESSION_MS, heartbeatMs: HEARTBEAT_MS, faults: {}, steps };
}

class ProductBook {
  // clock: {now()}, for products served with relative times.
  constructor(folder, clock) {
    this.folder = folder;
    this.clock = clock;
    this.reset();
  }

  // Back to the files.
  reset() {
    this.products = loadFolder(this.folder);
  }

  // {scope: product or null}: replaces or removes scopes; nothing changes when one is invalid.
  replace(changes) {
    if (!changes || typeof changes !== 'object' || Array.isArray(changes)) throw new Error('products are a JSON object of scopes');
    for (const [scope, product] of Object.entries(changes)) {
      if (product !== null) check(scope, product);
    }
    for (const [scope, product] of Object.entries(changes)) {
      if (product === null) this.products.delete(scope);
      else this.products.set(scope, product);
    }
  }

  // The plan of a scope key, or null when it is no product. "<scope>.refresh", the fresh
  // reading a client forces, is served from the scope's own product unless it has a file.
  planFor(scopeKey) {
    if (scopeKey === null) return null;
    const product = this.products.get(scopeKey) ??
      (scopeKey.endsWith(REFRESH) ? this.products.get(scopeKey.slice(0, -REFRESH.length)) : undefined);
    return product ? planOf(product, this.clock.now()) : null;
  }

  scopes() {
    return [...this.products.keys()];
  }
}

module.exports = { ProductBook, check };
