'use strict';
// Readers of the ShakeMap 3.5 files in ../shared/data/usgs-shakemap (U.S. Geological Survey,
// public domain): grid.xml, info.xml and stationlist.xml, as the stand-in's ShakeMap products
// need them.
const fs = require('node:fs');
const path = require('node:path');

function attributes(tag) {
  return Object.fromEntries([...tag.matchAll(/\s([\w-]+)="([^"]*)"/g)].map((match) => [match[1], match[2]]));
}

function element(xml, name, where) {
  const tag = new RegExp(`<${name}\\s[^>]*>`).exec(xml)?.[0];
  if (!tag) throw new Error(`no <${name}> in ${where}`);
  return attributes(tag);
}

// grid.xml: the root's attributes, the grid's shape and each field's values by name, rows from
// the south as the stand-in's grids read.
function readGridXml(folder) {
  const file = path.join(folder, 'grid.xml');
  const xml = fs.readFileSync(file, 'utf8');
  const root = element(xml, 'shakemap_grid', file);
  const gridShape = element(xml, 'grid_specification', file);
  const names = [...xml.matchAll(/<grid_field index="(\d+)" name="([^"]+)"/g)].map((match) => [Number(match[1]) - 1, match[2]]);
  const nx = Number(gridShape.nlon);
  const ny = Number(gridShape.nlat);
  const body = /<grid_data>([\s\S]*)<\/grid_data>/.exec(xml)?.[1];
  if (!body) throw new Error(`no <grid_data> in ${file}`);
  const rows = body.trim().split('\n');
  if (rows.length !== nx * ny) throw new Error(`${file}: ${rows.length} points for ${nx} × ${ny}`);
  const fields = Object.fromEntries(names.map(([, name]) => [name, new Float64Array(nx * ny)]));
  rows.forEach((line, index) => {
    const parts = line.trim().split(/\s+/).map(Number);
    // Published north to south: row r of the file is row ny-1-r from the south.
    const row = ny - 1 - Math.floor(index / nx);
    const at = row * nx + (index % nx);
    for (const [column, name] of names) fields[name][at] = parts[column];
  });
  const bounds = [Number(gridShape.lon_min), Number(gridShape.lat_min), Number(gridShape.lon_max), Number(gridShape.lat_max)];
  return { root, nx, ny, bounds, fields };
}

// info.xml: its tags' values by name.
function readInfoXml(folder) {
  const xml = fs.readFileSync(path.join(folder, 'info.xml'), 'utf8');
  return Object.fromEntries([...xml.matchAll(/<tag name="([^"]*)" value="([^"]*)"/g)].map((match) => [match[1], match[2]]));
}

const HORIZONTAL = (component) => !/Z$/.test(component.name);

// stationlist.xml: the map version and the stations, each with the largest horizontal
// amplitudes of its components (PGA in %g, PGV in cm/s) and its flags.
function readStationListXml(folder) {
  const file = path.join(folder, 'stationlist.xml');
  const xml = fs.readFileSync(file, 'utf8');
  const mapVersion = element(xml, 'shakemap-data', file).map_version;
  const stations = [...xml.matchAll(/<station\s[^>]*>([\s\S]*?)<\/station>/g)].map(([whole, inner]) => {
    const station = attributes(/<station\s[^>]*>/.exec(whole)[0]);
    const components = [...inner.matchAll(/<comp\s[^>]*>([\s\S]*?)<\/comp>/g)].map(([comp, amplitudes]) => ({
      name: attributes(/<comp\s[^>]*>/.exec(comp)[0]).name,
      amplitudes: Object.fromEntries([...amplitudes.matchAll(/<(\w+)\s([^>]*)\/>/g)].map((match) => [match[1], attributes(` ${match[2]}`)])),
    }));
    return { ...station, components: components.filter(HORIZONTAL) };
  });
  return { mapVersion, stations };
}

// "Mon Nov 16 18:50:13 UTC 2015" as epoch milliseconds.
function grindTime(text) {
  const match = /^\w{3} (\w{3}) (\d{1,2}) (\d\d:\d\d:\d\d) UTC (\d{4})$/.exec(text);
  if (!match) throw new Error(`unreadable grind time "${text}"`);
  return Date.parse(`${match[2]} ${match[1]} ${match[4]} ${match[3]} UTC`);
}

module.exports = { readGridXml, readInfoXml, readStationListXml, grindTime };
