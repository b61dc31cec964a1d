'use strict';
// DMDATA "data" messages built from JMA's official XML samples, packed the
// three ways DMDATA sends a body: base64 of gzip, base64 of a ZIP archive, or
// plain UTF-8 text.
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');

const SAMPLES_FOLDER = path.join(__dirname, '..', '..', '..', 'app', 'tests', 'support', 'data', 'jma_xml');
const PACKINGS = new Set(['gzip', 'zip', 'plain']);
// The early-warning series a demo replays: one quake's forecasts, first to last.
const VXSE45_SERIES = /^77_01_\d+_240613_VXSE45\.xml$/;

const CRC_TABLE = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; n += 1) {
    let c = n;
    for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

function crc32(bytes) {
  let crc = 0xffffffff;
  for (const byte of bytes) crc = CRC_TABLE[(crc ^ byte) & 0xff] ^ (crc >>> 8);
  return (crc ^ 0xffffffff) >>> 0;
}

// A ZIP archive of one deflated entry, as DMDATA zips a telegram.
function zipOne(name, data) {
  const nameBytes = Buffer.from(name, 'utf8');
  const packed = zlib.deflateRawSync(data);
  const crc = crc32(data);
  const local = Buffer.alloc(30);
  local.writeUInt32LE(0x04034b50, 0);
  local.writeUInt16LE(20, 4); // version needed
  local.writeUInt16LE(0x0800, 6); // UTF-8 name
  local.writeUInt16LE(8, 8); // deflate
  local.writeUInt32LE(crc, 14);
  local.writeUInt32LE(packed.length, 18);
  local.writeUInt32LE(data.length, 22);
  local.writeUInt16LE(nameBytes.length, 26);
  const central = Buffer.alloc(46);
  central.writeUInt32LE(0x02014b50, 0);
  central.writeUInt16LE(20, 4);
  central.writeUInt16LE(20, 6);
  central.writeUInt16LE(0x0800, 8);
  central.writeUInt16LE(8, 10);
  central.writeUInt32LE(crc, 16);
  central.writeUInt32LE(packed.length, 20);
  central.writeUInt32LE(data.length, 24);
  central.writeUInt16LE(nameBytes.length, 28);
  const centralOffset = local.length + nameBytes.length + packed.length;
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(1, 8);
  end.writeUInt16LE(1, 10);
  end.writeUInt32LE(central.length + nameBytes.length, 12);
  end.writeUInt32LE(centralOffset, 16);
  return Buffer.concat([local, nameBytes, packed, central, nameBytes, end]);
}

function typeOf(fileName) {
  const match = /_([A-Z]{4}\d{2})\.xml$/.exec(fileName);
  if (!match) throw new Error(`${fileName} is not a JMA XML sample name`);
  return match[1];
}

function classificationOf(type) {
  return type === 'VXSE45' ? 'eew.forecast' : 'telegram.earthquake';
}

// The sample's bytes; only plain file names of the samples folder are read.
function readSample(fileName) {
  if (typeof fileName !== 'string' || path.basename(fileName) !== fileName || !fileName.endsWith('.xml')) {
    throw new Error('"sample" must be the file name of a JMA XML sample');
  }
  const file = path.join(SAMPLES_FOLDER, fileName);
  if (!fs.existsSync(file)) throw new Error(`no sample ${fileName}`);
  return fs.readFileSync(file);
}

// The "data" message of one sample: {sample, packing = "gzip", test = false}, id from the caller.
function dataMessage({ sample, packing = 'gzip', test = false }, id, now) {
  if (!PACKINGS.has(packing)) throw new Error('"packing" must be "gzip", "zip" or "plain"');
  const xml = readSample(sample);
  const type = typeOf(sample);
  const message = {
    type: 'data',
    version: '2.0',
    classification: classificationOf(type),
    id,
    passing: [{ name: 'standin', time: new Date(now).toISOString() }],
    head: { type, author: 'JPOS', time: new Date(now).toISOString(), test: test === true, xml: true },
    xmlReport: { control: { title: type, status: test ? '試験' : '通常' } },
    format: 'xml',
  };
  if (packing === 'gzip') {
    Object.assign(message, { compression: 'gzip', encoding: 'base64', body: zlib.gzipSync(xml).toString('base64') });
  } else if (packing === 'zip') {
    Object.assign(message, { compression: 'zip', encoding: 'base64', body: zipOne(`${type}.xml`, xml).toString('base64') });
  } else {
    Object.assign(message, { compression: null, encoding: 'utf-8', body: xml.toString('utf8') });
  }
  return message;
}

// The sample file names of the early-warning series, in sending order.
function vxse45Series() {
  return fs.readdirSync(SAMPLES_FOLDER).filter((name) => VXSE45_SERIES.test(name)).sort();
}

module.exports = { dataMessage, vxse45Series, zipOne, crc32 };
