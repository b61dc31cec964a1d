'use strict';
// Contour lines of a regular grid by marching squares: for each level, the cell edges where the
// values cross it, joined into polylines through the edges neighbouring cells share. Cells with
// a corner without data (NaN) draw nothing; a saddle cell is resolved by its centre's mean.

// values: row-major, row 0 at the south; bounds: [west, south, east, north] of the outer samples.
// Answers lines of [lon, lat] points rounded to 4 decimals.
function contourLines({ nx, ny, bounds, values }, level) {
  const [west, south, east, north] = bounds;
  const dx = (east - west) / (nx - 1);
  const dy = (north - south) / (ny - 1);
  const at = (column, row) => values[row * nx + column];
  // An edge by its lower-left sample: 'h' runs east from it, 'v' north.
  const crossing = new Map();
  const edgePoint = (kind, column, row) => {
    const key = `${kind}${column},${row}`;
    if (!crossing.has(key)) {
      const a = at(column, row);
      const b = kind === 'h' ? at(column + 1, row) : at(column, row + 1);
      const t = (level - a) / (b - a);
      const lon = west + (column + (kind === 'h' ? t : 0)) * dx;
      const lat = south + (row + (kind === 'v' ? t : 0)) * dy;
      crossing.set(key, [Number(lon.toFixed(4)), Number(lat.toFixed(4))]);
    }
    return key;
  };
  const segments = [];
  for (let row = 0; row + 1 < ny; row += 1) {
    for (let column = 0; column + 1 < nx; column += 1) {
      // Corners south-west, south-east, north-east, north-west, each with its two edges.
      const corners = [at(column, row), at(column + 1, row), at(column + 1, row + 1), at(column, row + 1)];
      if (corners.some(Number.isNaN)) continue;
      const above = corners.map((value) => value >= level);
      if (above.every((a) => a === above[0])) continue;
      const south = ['h', column, row];
      const eastEdge = ['v', column + 1, row];
      const northEdge = ['h', column, row + 1];
      const westEdge = ['v', column, row];
      const cornerEdges = [[south, westEdge], [south, eastEdge], [eastEdge, northEdge], [northEdge, westEdge]];
      const centreAbove = corners.reduce((sum, value) => sum + value, 0) / 4 >= level;
      const saddle = above[0] === above[2] && above[1] === above[3];
      if (saddle) {
        // The corners on the other side of the level from the centre are cut off one by one.
        above.forEach((isAbove, corner) => {
          if (isAbove !== centreAbove) segments.push(cornerEdges[corner].map((edge) => edgePoint(...edge)));
        });
      } else {
        const crossed = [south, eastEdge, northEdge, westEdge].filter((_, side) => above[side] !== above[(side + 1) % 4]);
        segments.push(crossed.map((edge) => edgePoint(...edge)));
      }
    }
  }
  return joined(segments).map((keys) => keys.map((key) => crossing.get(key)));
}

// Joins segments of edge keys into the longest chains: open chains from their ends first, then
// closed rings.
function joined(segments) {
  const byKey = new Map();
  segments.forEach(([a, b], index) => {
    for (const key of [a, b]) {
      if (!byKey.has(key)) byKey.set(key, []);
      byKey.get(key).push(index);
    }
  });
  const used = new Array(segments.length).fill(false);
  const walk = (start, index) => {
    const chain = [start];
    let key = start;
    let next = index;
    while (next !== undefined && !used[next]) {
      used[next] = true;
      const [a, b] = segments[next];
      key = a === key ? b : a;
      chain.push(key);
      next = byKey.get(key).find((candidate) => !used[candidate]);
    }
    return chain;
  };
  const lines = [];
  for (const [key, indices] of byKey) {
    if (indices.length === 1 && !used[indices[0]]) lines.push(walk(key, indices[0]));
  }
  segments.forEach(([a], index) => {
    if (!used[index]) lines.push(walk(a, index));
  });
  return lines;
}

module.exports = { contourLines };
