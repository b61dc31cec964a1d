'use strict';
// Writes the data of a ShakeMap grid scope to standard output: a synthetic MMI
// field of 300 × 200 cells around an epicentre off Miyagi, falling with
// distance, with two holes of cells without data (NaN), as little-endian
// 32-bit floats in gzip and standard base64; and its MMI 4, 5 and 6 contours.
//   node shakemap_grid.js [--nx N --ny N]
const zlib = require('node:zlib');

const WEST = 139.0;
const EAST = 145.0;
const SOUTH = 36.0;
const NORTH = 40.0;
const EPICENTRE = { lon: 142.4, lat: 38.3 };
const KM_PER_DEGREE = 111.2;

function option(args, name, fallback) {
  const at = args.indexOf(name);
  if (at < 0) return fallback;
  const value = Number.parseInt(args[at + 1], 10);
  if (!Number.isInteger(value) || value < 2) throw new Error(`${name} needs a whole number of at least 2`);
  return value;
}

function distanceKm(lon, lat) {
  const dx = (lon - EPICENTRE.lon) * KM_PER_DEGREE * Math.cos((EPICENTRE.lat * Math.PI) / 180);
  const dy = (lat - EPICENTRE.lat) * KM_PER_DEGREE;
  return Math.hypot(dx, dy);
}

function mmiAt(lon, lat) {
  return Math.max(1, 8.8 - 1.6 * Math.log(1 + distanceKm(lon, lat) / 20));
}

// One hole over the sea east of the epicentre, one square in the south-west corner.
function isHole(column, row, nx, ny) {
  const u = column / (nx - 1);
  const v = row / (ny - 1);
  return Math.hypot(u - 0.85, v - 0.6) < 0.08 || (u < 0.1 && v < 0.15);
}

function gridData(nx, ny) {
  const bytes = Buffer.alloc(nx * ny * 4);
  for (let row = 0; row < ny; row += 1) {
    const lat = SOUTH + ((NORTH - SOUTH) * row) / (ny - 1);
    for (let column = 0; column < nx; column += 1) {
      const lon = WEST + ((EAST - WEST) * column) / (nx - 1);
      const value = isHole(column, row, nx, ny) ? Number.NaN : mmiAt(lon, lat);
      bytes.writeFloatLE(value, (row * nx + column) * 4);
    }
  }
  return { nx, ny, bounds: [WEST, SOUTH, EAST, NORTH], float32Gzip: zlib.gzipSync(bytes).toString('base64') };
}

// The circle where the field equals mmi, as one closed [lon, lat] line.
function contour(mmi) {
  const radiusKm = 20 * (Math.exp((8.8 - mmi) / 1.6) - 1);
  const points = [];
  for (let step = 0; step <= 36; step += 1) {
    const angle = (step / 36) * 2 * Math.PI;
    const lat = EPICENTRE.lat + (radiusKm * Math.sin(angle)) / KM_PER_DEGREE;
    const lon = EPICENTRE.lon + (radiusKm * Math.cos(angle)) / (KM_PER_DEGREE * Math.cos((EPICENTRE.lat * Math.PI) / 180));
    points.push([Number(lon.toFixed(4)), Number(lat.toFixed(4))]);
  }
  return { value: mmi, color: '#ffffff', weight: 1, lines: [points] };
}

if (require.main === module) {
  const args = process.argv.slice(2);
  const data = { grid: gridData(option(args, '--nx', 300), option(args, '--ny', 200)), contours: [4, 5, 6].map(contour) };
  process.stdout.write(`${JSON.stringify(data)}\n`);
}

module.exports = { gridData, contour, mmiAt };
