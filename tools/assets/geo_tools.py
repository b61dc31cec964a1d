"""Geometry and table helpers shared by the place-name asset builders.

Python 3 standard library only. Coordinates are (lon, lat) degrees; a ring is a
list of points without the closing repetition of its first point; a polygon is
a list of rings (ring 0 outer, further rings holes).
"""
import csv
import io
import json
import os
import pathlib

ROOT = pathlib.Path(__file__).resolve().parents[2]
# VARNEK_SHARED_DATA points elsewhere when the checkout is not beside shared/.
SHARED_DATA = pathlib.Path(os.environ.get("VARNEK_SHARED_DATA", ROOT.parent / "shared" / "data"))
TABLES = ROOT / "tools" / "assets"  # our own name tables beside the builders
NE_GEOMETRY = SHARED_DATA / "natural-earth" / "geometry-v4.0.0"
NE_ATTRIBUTES = SHARED_DATA / "natural-earth" / "attributes-v5.1"


def data_path(*parts):
    return SHARED_DATA.joinpath(*parts)


def read_json(path):
    with open(path, encoding="utf-8") as stream:
        return json.load(stream)


def read_csv(path):
    with open(path, encoding="utf-8", newline="") as stream:
        return list(csv.DictReader(stream))


def read_cp932_csv(path):
    """JMA code tables are CP932 (Shift_JIS) CSV files."""
    return list(csv.DictReader(io.StringIO(pathlib.Path(path).read_bytes().decode("cp932"))))


def read_tsv(path):
    """Our own tables: tab-separated, '#' comments, first row is the header."""
    lines = [line for line in pathlib.Path(path).read_text(encoding="utf-8").splitlines()
             if line.strip() and not line.startswith("#")]
    header = lines[0].split("\t")
    rows = []
    for number, line in enumerate(lines[1:], start=2):
        cells = line.split("\t")
        if len(cells) != len(header):
            raise ValueError(f"{path}: row {number} has {len(cells)} cells, expected {len(header)}")
        rows.append(dict(zip(header, cells)))
    return rows


def polygons_of(geometry):
    """The polygons of a GeoJSON Polygon or MultiPolygon; nothing for others."""
    if not geometry:
        return []
    if geometry["type"] == "Polygon":
        raw = [geometry["coordinates"]]
    elif geometry["type"] == "MultiPolygon":
        raw = geometry["coordinates"]
    else:
        return []
    polygons = []
    for polygon in raw:
        rings = [open_ring(ring) for ring in polygon]
        rings = [ring for ring in rings if len(ring) >= 3]
        if rings and len(polygon[0]) >= 4:
            polygons.append(rings)
    return polygons


def open_ring(ring):
    points = [(float(p[0]), float(p[1])) for p in ring]
    if len(points) > 1 and points[0] == points[-1]:
        points.pop()
    return points


def ring_area(ring):
    """Area in square degrees (absolute)."""
    total = 0.0
    for i, (x1, y1) in enumerate(ring):
        x2, y2 = ring[(i + 1) % len(ring)]
        total += x1 * y2 - x2 * y1
    return abs(total) / 2.0


def bbox(points):
    lons = [p[0] for p in points]
    lats = [p[1] for p in points]
    return min(lons), min(lats), max(lons), max(lats)


def boxes_overlap(a, b):
    return a[0] <= b[2] and b[0] <= a[2] and a[1] <= b[3] and b[1] <= a[3]


def ring_centre(ring):
    """A representative point: the middle of the ring's box."""
    box = bbox(ring)
    return (box[0] + box[2]) / 2.0, (box[1] + box[3]) / 2.0


# --- clipping to a longitude/latitude box (Sutherland-Hodgman) -------------

def _clip_edge(points, inside, cross):
    out = []
    for i, current in enumerate(points):
        previous = points[i - 1]
        if inside(current):
            if not inside(previous):
                out.append(cross(previous, current))
            out.append(current)
        elif inside(previous):
            out.append(cross(previous, current))
    return out


def _cross_lon(x):
    def cross(a, b):
        t = (x - a[0]) / (b[0] - a[0])
        return x, a[1] + t * (b[1] - a[1])
    return cross


def _cross_lat(y):
    def cross(a, b):
        t = (y - a[1]) / (b[1] - a[1])
        return a[0] + t * (b[0] - a[0]), y
    return cross


def clip_ring(ring, box):
    min_lon, min_lat, max_lon, max_lat = box
    points = ring
    for inside, cross in (
            (lambda p: p[0] >= min_lon, _cross_lon(min_lon)),
            (lambda p: p[0] <= max_lon, _cross_lon(max_lon)),
            (lambda p: p[1] >= min_lat, _cross_lat(min_lat)),
            (lambda p: p[1] <= max_lat, _cross_lat(max_lat))):
        if not points:
            break
        points = _clip_edge(points, inside, cross)
    return points if len(points) >= 3 else []


def clip_polygon(polygon, box):
    """The part of a polygon inside a box, or None. The box is convex, so the
    clipped rings keep even-odd containment (edges along the box may double)."""
    outer = clip_ring(polygon[0], box)
    if not outer:
        return None
    holes = [clipped for clipped in (clip_ring(hole, box) for hole in polygon[1:]) if clipped]
    return [outer] + holes


# --- simplification that keeps shared borders shared ------------------------

def _douglas_peucker(points, tolerance):
    """Indices of points kept, end points always."""
    if len(points) <= 2:
        return list(range(len(points)))
    keep = {0, len(points) - 1}
    stack = [(0, len(points) - 1)]
    squared = tolerance * tolerance
    while stack:
        first, last = stack.pop()
        ax, ay = points[first]
        bx, by = points[last]
        dx, dy = bx - ax, by - ay
        length = dx * dx + dy * dy
        worst, worst_index = -1.0, None
        for i in range(first + 1, last):
            px, py = points[i]
            if length == 0.0:
                d = (px - ax) ** 2 + (py - ay) ** 2
            else:
                t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length))
                d = (px - ax - t * dx) ** 2 + (py - ay - t * dy) ** 2
            if d > worst:
                worst, worst_index = d, i
        if worst_index is not None and worst > squared:
            keep.add(worst_index)
            stack.append((first, worst_index))
            stack.append((worst_index, last))
    return sorted(keep)


def _key(point):
    return round(point[0], 7), round(point[1], 7)


class TopologySimplifier:
    """Douglas-Peucker per arc: rings are cut where the set of rings sharing a
    vertex changes, and every arc is simplified once in a canonical direction,
    so neighbouring areas keep one common border without gaps or overlaps."""

    def __init__(self, layers):
        # layers: list of lists of polygons; the result has the same shape.
        self._layers = layers
        self._owners = {}
        ring_id = 0
        for polygons in layers:
            for polygon in polygons:
                for ring in polygon:
                    for point in ring:
                        self._owners.setdefault(_key(point), set()).add(ring_id)
                    ring_id += 1
        self._arcs = {}

    def simplify(self, tolerance):
        result = []
        for polygons in self._layers:
            simplified = []
            for polygon in polygons:
                rings = [self._simplify_ring(ring, tolerance) for ring in polygon]
                if rings[0]:
                    simplified.append([ring for ring in rings if ring])
            result.append(simplified)
        return result

    def _simplify_arc(self, points, tolerance):
        keys = tuple(_key(p) for p in points)
        reverse = keys[::-1] < keys
        canonical = keys[::-1] if reverse else keys
        cached = self._arcs.get((canonical, tolerance))
        if cached is None:
            ordered = points[::-1] if reverse else points
            cached = [ordered[i] for i in _douglas_peucker(ordered, tolerance)]
            self._arcs[(canonical, tolerance)] = cached
        return cached[::-1] if reverse else cached

    def _simplify_ring(self, ring, tolerance):
        owners = [frozenset(self._owners[_key(p)]) for p in ring]
        count = len(ring)
        nodes = [i for i in range(count)
                 if len(owners[i]) > 1 and (owners[i] != owners[i - 1]
                                            or owners[i] != owners[(i + 1) % count])]
        if not nodes:
            # A ring on its own (or shared whole): start at its smallest vertex.
            start = min(range(count), key=lambda i: _key(ring[i]))
            nodes = [start]
        out = []
        for n, start in enumerate(nodes):
            end = nodes[(n + 1) % len(nodes)]
            length = (end - start) % count or count
            arc = [ring[(start + k) % count] for k in range(length + 1)]
            out.extend(self._simplify_arc(arc, tolerance)[:-1])
        if len(out) < 3:
            # Smaller than the tolerance: keep a coarse outline all the same.
            closed = ring + [ring[0]]
            finer = [closed[i] for i in _douglas_peucker(closed, tolerance / 10)][:-1]
            out = ring if len(ring) <= 8 or len(finer) < 3 else finer
        return out if len(out) >= 3 else []


def flat(ring, decimals):
    """A ring as the flat lon, lat, ... list the app reads."""
    values = []
    for lon, lat in ring:
        values.append(round(lon, decimals))
        values.append(round(lat, decimals))
    return values


def flat_polygon(polygon, decimals):
    return [flat(ring, decimals) for ring in polygon]
