'use strict';
// Marching-squares contours: rings close, holes cut lines open, saddles split by their centre.
const test = require('node:test');
const assert = require('node:assert/strict');
const { contourLines } = require('../scenarios/contour_lines');

const grid = (rows) => ({ nx: rows[0].length, ny: rows.length, bounds: [0, 0, rows[0].length - 1, rows.length - 1], values: rows.flat() });

test('contour lines of small grids', () => {
  const cases = [
    // A peak in the middle: one ring through the four edge midpoints, closed on itself.
    { rows: [[0, 0, 0], [0, 2, 0], [0, 0, 0]], level: 1, lines: [[[1, 0.5], [1.5, 1], [1, 1.5], [0.5, 1], [1, 0.5]]] },
    // A cell without data breaks the ring: one open line around the rest.
    { rows: [[0, 0, 0], [0, 2, 0], [0, 0, NaN]], level: 1, lines: [[[1.5, 1], [1, 0.5], [0.5, 1], [1, 1.5]]] },
    // A saddle whose centre is below the level keeps its two high corners apart.
    { rows: [[2, 0], [0, 2]], level: 1.5, lines: [[[0.25, 0], [0, 0.25]], [[1, 0.75], [0.75, 1]]] },
    { rows: [[0, 0], [0, 0]], level: 1, lines: [] },
  ];
  for (const { rows, level, lines } of cases) {
    const traced = contourLines(grid(rows), level);
    const sorted = (list) => list.map((line) => JSON.stringify(line)).sort();
    // A ring may start anywhere and either way round: compare its set of points.
    if (lines.length === 1 && lines[0].length === 5) {
      assert.equal(traced.length, 1);
      assert.deepEqual(traced[0][0], traced[0].at(-1));
      assert.deepEqual(sorted(traced[0].slice(1).map((p) => [p])), sorted(lines[0].slice(1).map((p) => [p])));
    } else {
      const normal = (list) => list.map((line) => (JSON.stringify(line) < JSON.stringify([...line].reverse()) ? line : [...line].reverse()));
      assert.deepEqual(sorted(normal(traced)), sorted(normal(lines)), JSON.stringify(rows));
    }
  }
});
