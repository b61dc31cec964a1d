#!/usr/bin/env node
'use strict';
// Writes the stand-in's typhoon products (products/typhoon.active.json, typhoon.year.<year>.json
// and typhoon.track.<id>.json) from the public best tracks (typhoon_tracks.js tells the rules):
// 2015-2021 and 2023's SANVU, MAWAR and GUCHOL from JMA's best track, 2023 and 2024's other
// storms from IBTrACS, and the storms active in IBTrACS's ACTIVE file (PEIPAH, TAPAH and the
// East Pacific's KIKO) as the active list. Every other year of the last 31 has an empty list.
//   node build_typhoons.js [--data DIR] [--now YEAR]
//   (default ../shared/data beside the repository; the lists reach back 31 years from YEAR)
const fs = require('node:fs');
const path = require('node:path');
const tracks = require('./typhoon_tracks');

const PRODUCTS = path.join(__dirname, '..', 'products');
const CITIES = path.join(__dirname, '..', '..', '..', 'assets', 'data', 'cities.json');
const DEFAULT_DATA = path.join(__dirname, '..', '..', '..', '..', 'shared', 'data');
const ACTIVE_NAMES = new Set(['PEIPAH', 'TAPAH', 'KIKO']);
const JMA_YEARS_FROM_IBTRACS = new Set(['SANVU', 'MAWAR', 'GUCHOL']);
const JMA_EXTRATROPICAL = 6;

function option(argv, name, fallback) {
  const index = argv.indexOf(name);
  return index >= 0 ? argv[index + 1] : fallback;
}

function build(argv) {
  const data = path.resolve(option(argv, '--data', DEFAULT_DATA));
  const lastYear = Number(option(argv, '--now', String(new Date().getUTCFullYear())));
  const read = (file) => fs.readFileSync(path.join(data, file), 'utf8');
  const cities = JSON.parse(fs.readFileSync(CITIES, 'utf8')).cities;
  const years = new Map();
  const products = new Map();
  const add = ({ brief, track }, year) => {
    if (!years.has(year)) years.set(year, []);
    years.get(year).push(brief);
    products.set(`typhoon.track.${brief.id}`, { data: track });
  };

  for (const file of ['jma-besttrack/bst_2015-2021_excerpt.txt', 'jma-besttrack/bst_2023_excerpt.txt']) {
    for (const storm of tracks.readJmaBestTrack(read(file))) {
      const id = `20${storm.number}`;
      add(tracks.feedTrack({
        id, name: storm.name, isActive: false, points: storm.points, agency: '日本', cities, extratropicalGrade: JMA_EXTRATROPICAL,
      }), Number(id.slice(0, 4)));
    }
  }

  const clean = tracks.readIbtracsClean(read('ibtracs/ibtracs_last3years_clean.csv'));
  const activeIds = new Map();
  for (const year of [2023, 2024, 2025]) {
    for (const { storm, id, named } of tracks.numberIbtracs(clean, year)) {
      if (year === 2025) {
        activeIds.set(storm.name, id);
        continue;
      }
      if (year === 2023 && JMA_YEARS_FROM_IBTRACS.has(storm.name)) continue;
      add(tracks.feedTrack({
        id, name: named ? storm.name : tracks.DEPRESSION, isActive: false, points: storm.points, agency: '日本', cities,
      }), year);
    }
  }

  const active = [];
  for (const storm of tracks.readIbtracsActive(read('ibtracs/ibtracs.ACTIVE.list.v04r01.csv'))) {
    if (!ACTIVE_NAMES.has(storm.name)) continue;
    const year = new Date(storm.points[0].at).getUTCFullYear();
    const id = storm.basin === 'WP' ? activeIds.get(storm.name) : `${year}${storm.basin}`;
    if (!id) throw new Error(`${storm.name}: not in the last three years' list`);
    const made = tracks.feedTrack({ id, name: storm.name, isActive: true, points: storm.points, agency: '美国', cities });
    add(made, year);
    active.push(made.brief);
  }

  products.set('typhoon.active', { data: active });
  for (let year = lastYear - 30; year <= lastYear; year += 1) {
    products.set(`typhoon.year.${year}`, { data: years.get(year) ?? [] });
  }
  return products;
}

function write(products) {
  for (const name of fs.readdirSync(PRODUCTS)) {
    if (name.startsWith('typhoon.')) fs.rmSync(path.join(PRODUCTS, name));
  }
  for (const [scope, product] of products) {
    fs.writeFileSync(path.join(PRODUCTS, `${scope}.json`), `${JSON.stringify(product)}\n`);
  }
}

if (require.main === module) write(build(process.argv.slice(2)));

module.exports = { build };
