'use strict';
// The moment-tensor products of the stand-in, from the Global CMT quick-CMT file in
// ../shared/data/gcmt (Dziewonski, Chou and Woodhouse 1981, doi:10.1029/JB086iB04p02825;
// Ekström, Nettles and Dziewonski 2012, doi:10.1016/j.pepi.2012.04.002):
// - "moment.catalog.200": the newest 200 of its 860 solutions, newest first, with every
//   field of the record the app reads; the catalogue's total is 860;
// - "moment.image.<mtId>": a drawing of the ball for the newest solutions and the 2019-06-18
//   off-Yamagata event (the catalogue publishes no pictures), one image whose base64 is
//   damaged and one that is no picture.
// A solution's mtId is its place in the file (1 = oldest). Moments and axis values are given
// in N·m (the file's dyn·cm exponent less 7); Mw = ⅔(log10 M0 − 16.1) with M0 in dyn·cm.
// DC and CLVD shares follow from ε = −λmin/|λmax| of the deviatoric eigenvalues (the isotropic
// part of a quick CMT is 0).
const fs = require('node:fs');
const path = require('node:path');
const { readNdk } = require('./ndk');
const { ballPng } = require('./ball_png');

const NDK = path.join('gcmt', 'qcmt_2018-02_2019-09.ndk');
const LIST_LENGTH = 200;
const DRAWN_NEWEST = 10;
const YAMAGATA = 'C201906181322A';
const BALL_SIDE = 200;
const DYN_CM_PER_N_M = 7;

const round = (value, digits) => Number(value.toFixed(digits));

function readCatalogue(dataDir) {
  const { records, rejected } = readNdk(fs.readFileSync(path.join(dataDir, NDK), 'utf8'));
  if (rejected.length > 0) throw new Error(`${NDK}: ${rejected.map((r) => `line ${r.line}: ${r.reason}`).join('; ')}`);
  return records.map((record, index) => ({ ...record, mtId: index + 1 }));
}

// The magnitude the hypocentre line gives: Ms, else mb (0 stands for none).
function hypocentreMagnitude(hypocentre) {
  if (hypocentre.ms > 0) return { magnitude: hypocentre.ms, type: 'Ms' };
  if (hypocentre.mb > 0) return { magnitude: hypocentre.mb, type: 'mb' };
  return { magnitude: null, type: null };
}

// DC and CLVD percentages from the principal values by the ε rule.
function decomposition(axes) {
  const values = [axes.t.value, axes.n.value, axes.p.value].sort((a, b) => Math.abs(a) - Math.abs(b));
  const epsilon = -values[0] / Math.abs(values[2]);
  const clvd = round(200 * Math.abs(epsilon), 1);
  return { percentDc: round(100 - clvd, 1), percentClvd: clvd, percentIso: 0 };
}

function solution(record, fullCount) {
  const { hypocentre, centroid, tensor, axes } = record;
  const { magnitude, type } = hypocentreMagnitude(hypocentre);
  const m0DynCm = axes.scalarMoment * 10 ** tensor.exponent;
  return {
    mtId: record.mtId,
    eventId: record.mtId,
    eventUnid: record.id,
    eventTime: hypocentre.time,
    centroidTime: hypocentre.time + Math.round(centroid.timeShift * 1000),
    region: hypocentre.region,
    mtRegion: hypocentre.region,
    catalog: 'GCMT',
    preferred: true,
    eventLatitude: hypocentre.latitude,
    eventLongitude: hypocentre.longitude,
    eventDepth: hypocentre.depth,
    eventMagnitude: magnitude,
    eventMagnitudeType: type,
    mtLatitude: centroid.latitude,
    mtLongitude: centroid.longitude,
    mtDepth: centroid.depth,
    mw: round((2 / 3) * (Math.log10(m0DynCm) - 16.1), 2),
    m0: axes.scalarMoment,
    m0Exponent: tensor.exponent - DYN_CM_PER_N_M,
    strike1: axes.plane1.strike,
    dip1: axes.plane1.dip,
    rake1: axes.plane1.rake,
    strike2: axes.plane2.strike,
    dip2: axes.plane2.dip,
    rake2: axes.plane2.rake,
    mrr: tensor.mrr,
    mtt: tensor.mtt,
    mpp: tensor.mpp,
    mrt: tensor.mrt,
    mrp: tensor.mrp,
    mtp: tensor.mtp,
    tensorExponent: tensor.exponent - DYN_CM_PER_N_M,
    ...decomposition(axes),
    pAzimuth: axes.p.azimuth,
    pPlunge: axes.p.plunge,
    tAzimuth: axes.t.azimuth,
    tPlunge: axes.t.plunge,
    nAzimuth: axes.n.azimuth,
    nPlunge: axes.n.plunge,
    tValue: axes.t.value,
    pValue: axes.p.value,
    nValue: axes.n.value,
    axisExponent: tensor.exponent - DYN_CM_PER_N_M,
    fullCount,
  };
}

// {scope: product} of every moment-tensor product.
function buildMomentProducts(dataDir) {
  const records = readCatalogue(dataDir);
  const newest = records.slice(-LIST_LENGTH).reverse();
  const products = { 'moment.catalog.200': { data: newest.map((record) => solution(record, records.length)) } };
  const drawn = newest.slice(0, DRAWN_NEWEST);
  const yamagata = records.find((record) => record.id === YAMAGATA);
  if (!yamagata) throw new Error(`${YAMAGATA} is not in ${NDK}`);
  for (const record of [...drawn, yamagata]) {
    products[`moment.image.${record.mtId}`] = { data: { png: ballPng(record.tensor, BALL_SIDE).toString('base64') } };
  }
  const [damaged, notPicture] = newest.slice(DRAWN_NEWEST, DRAWN_NEWEST + 2);
  products[`moment.image.${damaged.mtId}`] = { data: { png: 'iVBORw0KGgo*not base64*' } };
  products[`moment.image.${notPicture.mtId}`] = { data: { png: Buffer.from('GCMT publishes no pictures').toString('base64') } };
  return products;
}

module.exports = { buildMomentProducts, readCatalogue, hypocentreMagnitude };
