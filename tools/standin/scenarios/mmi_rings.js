'use strict';
// Closed rings around the cells of a regular grid whose value reaches a level (marching
// squares). The grid counts as below the level outside its edge, so a ring that reaches the
// edge runs along it and every ring closes.

// The crossing of the level on the edge between two grid nodes, as [lon, lat].
function crossing(grid, level, a, b) {
  const va = grid.value(a[0], a[1]);
  const vb = grid.value(b[0], b[1]);
  const t = Number.isFinite(va) && Number.isFinite(vb) ? (level - va) / (vb - va) : Number.isFinite(va) ? 0 : 1;
  return grid.position(a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]));
}

// grid: {columns, rows, value(column, row) (NaN outside), position(column, row) → [lon, lat]
// (rounded as the rings should carry them)}.
// Node (column, row) runs from (-1, -1) to (columns, rows) so the outside ring is included.
function rings(grid, level) {
  const inside = (c, r) => grid.value(c, r) >= level;
  const segments = [];
  for (let r = -1; r < grid.rows; r += 1) {
    for (let c = -1; c < grid.columns; c += 1) {
      const corners = [[c, r], [c + 1, r], [c + 1, r + 1], [c, r + 1]]; // tl, tr, br, bl
      const edges = corners.map((from, i) => [from, corners[(i + 1) % 4]]); // top, right, bottom, left
      const cut = edges.map(([a, b]) => inside(a[0], a[1]) !== inside(b[0], b[1]));
      const cutEdges = [0, 1, 2, 3].filter((i) => cut[i]);
      const lines = [];
      if (cutEdges.length === 2) {
        lines.push(cutEdges);
      } else if (cutEdges.length === 4) {
        // A saddle: the centre's side decides which corners the two lines cut off.
        const centre = corners.reduce((sum, [cc, rr]) => sum + grid.value(cc, rr), 0) / 4;
        const cutOffInside = !(centre >= level);
        const edgesAt = [[3, 0], [0, 1], [1, 2], [2, 3]]; // the two edges at tl, tr, br, bl
        edgesAt.forEach((pair, corner) => {
          if (inside(corners[corner][0], corners[corner][1]) === cutOffInside) lines.push(pair);
        });
      }
      for (const line of lines) {
        segments.push({ keys: line.map((i) => edgeKey(edges[i])), ends: line.map((i) => edges[i]) });
      }
    }
  }
  return linkSegments(segments, (end) => crossing(grid, level, end[0], end[1]));
}

function edgeKey([a, b]) {
  const [p, q] = a[0] < b[0] || (a[0] === b[0] && a[1] < b[1]) ? [a, b] : [b, a];
  return `${p[0]},${p[1]},${q[0]},${q[1]}`;
}

function linkSegments(segments, pointOf) {
  const byKey = new Map();
  segments.forEach((segment, index) => {
    for (const key of segment.keys) byKey.set(key, [...(byKey.get(key) ?? []), index]);
  });
  const used = new Set();
  const found = [];
  for (let start = 0; start < segments.length; start += 1) {
    if (used.has(start)) continue;
    used.add(start);
    const ring = [pointOf(segments[start].ends[0])];
    let key = segments[start].keys[1];
    let end = segments[start].ends[1];
    for (;;) {
      const point = pointOf(end);
      // A level met exactly at a node gives the node twice.
      if (point[0] !== ring.at(-1)[0] || point[1] !== ring.at(-1)[1]) ring.push(point);
      const next = (byKey.get(key) ?? []).find((index) => !used.has(index));
      if (next === undefined) break;
      used.add(next);
      const at = segments[next].keys[0] === key ? 1 : 0;
      key = segments[next].keys[at];
      end = segments[next].ends[at];
    }
    found.push(ring);
  }
  return found;
}

// The area of a ring of [lon, lat] in km², on a plane around its mean latitude.
function ringAreaKm2(ring) {
  const meanLat = ring.reduce((sum, [, lat]) => sum + lat, 0) / ring.length;
  const kmX = 111.32 * Math.cos((meanLat * Math.PI) / 180);
  const kmY = 110.574;
  let twice = 0;
  for (let i = 0; i + 1 < ring.length; i += 1) {
    twice += ring[i][0] * kmX * ring[i + 1][1] * kmY - ring[i + 1][0] * kmX * ring[i][1] * kmY;
  }
  return Math.abs(twice) / 2;
}

module.exports = { rings, ringAreaKm2 };
