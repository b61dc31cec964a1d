#!/usr/bin/env node
'use strict';
// Writes the stand-in's moment-tensor and CENC products (products/moment.*.json and
// products/cenc.*.json) from the Global CMT and USGS files (gcmt_products.js and
// cenc_products.js tell the rules).
//   node build_moment_cenc.js [--data DIR] [--check]
//   (default DIR: ../shared/data beside the repository; --check compares the committed
//   products with a fresh build and fails when they differ)
const fs = require('node:fs');
const path = require('node:path');
const { buildMomentProducts } = require('./gcmt_products');
const { buildCencProducts } = require('./cenc_products');

const PRODUCTS = path.join(__dirname, '..', 'products');
const DEFAULT_DATA = path.join(__dirname, '..', '..', '..', '..', 'shared', 'data');
const isBuilt = (name) => name.startsWith('moment.') || name.startsWith('cenc.');

function build(dataDir) {
  return { ...buildMomentProducts(dataDir), ...buildCencProducts(dataDir) };
}

// {file name: text} of the products.
function files(products) {
  return Object.fromEntries(Object.entries(products).map(([scope, product]) => [`${scope}.json`, `${JSON.stringify(product, null, 1)}\n`]));
}

// The names of committed files that differ from the build, are missing or are left over.
function differences(built) {
  const committed = fs.readdirSync(PRODUCTS).filter(isBuilt);
  const names = new Set([...committed, ...Object.keys(built)]);
  return [...names].filter((name) => !committed.includes(name) || fs.readFileSync(path.join(PRODUCTS, name), 'utf8') !== built[name]);
}

function write(built) {
  for (const name of fs.readdirSync(PRODUCTS).filter(isBuilt)) fs.rmSync(path.join(PRODUCTS, name));
  for (const [name, text] of Object.entries(built)) fs.writeFileSync(path.join(PRODUCTS, name), text);
}

if (require.main === module) {
  const argv = process.argv.slice(2);
  const at = argv.indexOf('--data');
  const dataDir = at >= 0 ? path.resolve(argv[at + 1] ?? '') : DEFAULT_DATA;
  if (!fs.existsSync(dataDir)) throw new Error(`no shared data at ${dataDir}; give --data`);
  const built = files(build(dataDir));
  if (argv.includes('--check')) {
    const stale = differences(built);
    if (stale.length > 0) {
      process.stderr.write(`not what build_moment_cenc.js builds: ${stale.join(', ')}; run it again\n`);
      process.exit(1);
    }
  } else {
    write(built);
  }
}

module.exports = { build, files, differences, DEFAULT_DATA };
