#!/usr/bin/env node
'use strict';
// Writes the stand-in's weather overlay products (products/weather.<kind>.<frames>.json): the
// Himawari products, the JMA nowcast and RainViewer as tile frames whose ids name their times,
// and the Zhejiang radar mosaic and cloud image as one drawn picture each. ../shared/data holds
// no weather imagery, so the pictures and the tile stand-in's tiles are drawn by
// weather_field.js. Frame times are offsets from the moment the stand-in serves them, so the
// latest frame is always minutes old.
//   node build_weather.js
const fs = require('node:fs');
const path = require('node:path');
const { encodePng, RGBA } = require('../server/png');
const { cloudAt, cloudColour, rainColour } = require('./weather_field');

const PRODUCTS = path.join(__dirname, '..', 'products');
const MINUTE_MS = 60_000;
const HIMAWARI_PRODUCTS = ['infrared', 'enhanced', 'waterVapor', 'visible'];
const DEGREES_PER_PIXEL = 0.125;

// count frames stepMinutes apart, the latest one step before the aligned serving moment.
function tileFrames(count, stepMinutes, tileSource, zoom, attribution) {
  const frames = [];
  for (let i = 0; i < count; i += 1) {
    frames.push({ at: -(count - i) * stepMinutes * MINUTE_MS, tileSource, zoom, images: null });
  }
  return { data: { frames, attribution }, offsetTimes: { alignMs: stepMinutes * MINUTE_MS } };
}

// A picture of the field over the box, north up, one pixel every DEGREES_PER_PIXEL.
function picture(box, colourOf) {
  const width = Math.round((box.east - box.west) / DEGREES_PER_PIXEL);
  const height = Math.round((box.north - box.south) / DEGREES_PER_PIXEL);
  const rows = [];
  for (let y = 0; y < height; y += 1) {
    const row = Buffer.alloc(width * 4);
    const lat = box.north - (y + 0.5) * DEGREES_PER_PIXEL;
    for (let x = 0; x < width; x += 1) {
      const lon = box.west + (x + 0.5) * DEGREES_PER_PIXEL;
      Buffer.from(colourOf(cloudAt(lon, lat, 0))).copy(row, x * 4);
    }
    rows.push(row);
  }
  return encodePng(width, height, RGBA, rows).toString('base64');
}

function imageFrame(stepMinutes, box, colourOf, attribution) {
  const frame = { at: -stepMinutes * MINUTE_MS, tileSource: null, images: [{ bytes: picture(box, colourOf), ...box }] };
  return { data: { frames: [frame], attribution }, offsetTimes: { alignMs: stepMinutes * MINUTE_MS } };
}

function products() {
  const made = {};
  for (const product of HIMAWARI_PRODUCTS) {
    made[`weather.himawari-${product}.18`] =
      tileFrames(18, 10, `wx-himawari-${product}-{at:stamp}`, 5, '気象庁 ひまわり');
  }
  made['weather.nowcast.12'] = tileFrames(12, 5, 'wx-nowcast-{at:stamp}', 8, '気象庁 ナウキャスト');
  made['weather.rainviewer.24'] = tileFrames(24, 10, 'wx-rainviewer-{at:unix}-{at:hex}', 7, 'RainViewer');
  made['weather.zj-radar.1'] =
    imageFrame(6, { south: 12.0, west: 73.0, north: 55.0, east: 135.0 }, rainColour, '中国气象局 浙江省水利厅');
  made['weather.zj-cloud.1'] =
    imageFrame(60, { south: 0.0, west: 100.0, north: 45.0, east: 160.0 }, cloudColour, '浙江省水利厅');
  return made;
}

if (require.main === module) {
  for (const [scope, product] of Object.entries(products())) {
    fs.writeFileSync(path.join(PRODUCTS, `${scope}.json`), `${JSON.stringify(product, null, 1)}\n`);
  }
}

module.exports = { products };
