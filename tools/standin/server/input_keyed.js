'use strict';
// Input-keyed product scopes, the form of the feed's parameterised searches:
// the scope key is a prefix, "." and base64url(SHA-256(input text)), maybe
// followed by ".refresh". The challenge has already hashed the input text it
// received and refused a key that does not match it (feed_challenge.js), and
// its summary in GET /_standin/state keeps that text ("challenges[].input").
// A product file of the prefix that says {"inputKeyed": true, ...} serves
// every input; other products serve their exact scope only.
const INPUT_DIGEST = /^(.+)\.[A-Za-z0-9_-]{43}(\.refresh)?$/;

// The plan of the prefix's input-keyed product, or null.
function inputKeyedPlan(products, scopeKey) {
  const match = scopeKey === null ? null : INPUT_DIGEST.exec(scopeKey);
  if (!match) return null;
  const prefix = match[1];
  return products.products.get(prefix)?.inputKeyed === true ? products.planFor(prefix) : null;
}

module.exports = { inputKeyedPlan };
