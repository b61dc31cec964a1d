#!/usr/bin/env python3
"""Looks at what the live video page shows and what reaches the sound sink.

    e2e_live_checks.py point SHOT.png RRGGBB
        prints "X Y", the centre of the pixels of that colour (within 24 per channel), or
        exits 1 when there are fewer than 20 of them; finds a tile by its icon's tint
    e2e_live_checks.py video SHOT.png FILM [FILM_FRAMES]
        exits 0 when the picture in the shot matches a frame of the film (decoded by ffmpeg,
        or read from FILM_FRAMES, written on first use); prints the best match
    e2e_live_checks.py moving SHOT_A.png SHOT_B.png FILM [FILM_FRAMES]
        exits 0 when both shots show the film, at different frames: frames keep arriving
    e2e_live_checks.py frames FILM FILM_FRAMES
        decodes the film's frames into FILM_FRAMES ahead of the first comparison
    e2e_live_checks.py failure SHOT.png
        exits 0 when the page is dimmed under a few lines of light text; prints "X Y" of the
        lowest one, the Retry button, and how many lines of text lie above it
    e2e_live_checks.py sound RAW RATE
        exits 0 when the s16le mono recording holds sound: a 100 ms window loud enough
"""
import math
import os
import struct
import subprocess
import sys

from e2e_ppm import read_ppm

# The film's frames and the shot's picture are compared at this size, small enough to forgive
# scaling, the bars' shading and a frame or two of difference.
SMALL_W, SMALL_H = 48, 27
# Mean difference per channel (0-255) below which the picture is the film's.
MATCH_LIMIT = 28
DARK = 40
# The page's bottom bar, over the last rows of the window.
BOTTOM_BAR = 80


def load(path, crop=None, size=None):
    """Width, height and RGB bytes of the image, cropped (w, h, x, y) and scaled if asked."""
    args = ["convert", path]
    if crop:
        args += ["-crop", "%dx%d+%d+%d" % crop, "+repage"]
    if size:
        args += ["-resize", "%dx%d!" % size]
    args += ["-depth", "8", "ppm:-"]
    return read_ppm(subprocess.run(args, check=True, capture_output=True).stdout)


def brightness(pixels, i):
    return (pixels[i] + pixels[i + 1] + pixels[i + 2]) // 3


def longest_run(flags, gap):
    """(start, end) of the longest run of true flags, bridging up to `gap` false ones."""
    best, start, last = (0, -1), None, None
    for i, flag in enumerate(flags):
        if not flag:
            continue
        if start is None or i - last > gap + 1:
            start = i
        last = i
        if last - start > best[1] - best[0]:
            best = (start, last)
    return best


def picture_box(path):
    """(w, h, x, y) of the 16:9 picture on the page: the widest run of columns lit across the
    lower middle of the window, the picture's height from its width, its bottom where the
    lit rows in those columns end."""
    width, height, pixels = load(path)
    band = range(int(height * 0.55), int(height * 0.75), 3)
    lit_columns = [sum(brightness(pixels, (y * width + x) * 3) > DARK for y in band) > len(band) // 10
                   for x in range(width)]
    left, right = longest_run(lit_columns, 12)
    w = right - left + 1
    h = round(w * 9 / 16)
    columns = range(left, right + 1, 4)
    lit_rows = [sum(brightness(pixels, (y * width + x) * 3) > DARK for x in columns) > len(columns) // 10
                for y in range(height)]
    bottom = max((y for y, lit in enumerate(lit_rows) if lit), default=height - 1)
    return w, h, left, max(0, bottom - h + 1)


def middle(box):
    """The picture's middle half, clear of the bars drawn over its top and bottom."""
    w, h, x, y = box
    return (w * 3 // 4, h // 2, x + w // 8, y + h // 4)


def film_frames(film, cache):
    """The film's frames' middle halves at the compared size, every frame of one pass."""
    if cache and os.path.exists(cache):
        with open(cache, "rb") as f:
            raw = f.read()
    else:
        crop = "crop=iw*3/4:ih/2:iw/8:ih/4,scale=%d:%d" % (SMALL_W, SMALL_H)
        raw = subprocess.run(["ffmpeg", "-v", "error", "-i", film, "-an", "-vf", crop, "-f", "rawvideo",
                              "-pix_fmt", "rgb24", "pipe:1"], check=True, capture_output=True).stdout
        if cache:
            with open(cache, "wb") as f:
                f.write(raw)
    size = SMALL_W * SMALL_H * 3
    return [raw[i:i + size] for i in range(0, len(raw) - size + 1, size)]


def difference(a, b):
    return sum(abs(p - q) for p, q in zip(a, b)) / len(a)


def best_frame(shot, film, cache):
    """(box, index of the film's nearest frame, its score, the score of black), or None."""
    box = picture_box(shot)
    if box[0] < 160:
        return None
    _, _, picture = load(shot, middle(box), (SMALL_W, SMALL_H))
    scores = [difference(picture, frame) for frame in film_frames(film, cache)]
    best = min(range(len(scores)), key=scores.__getitem__)
    return box, best, scores[best], difference(picture, bytes(len(picture)))


def shows_film(found):
    return found is not None and found[2] <= MATCH_LIMIT and found[2] < found[3] / 2


def video(shot, film, cache=None):
    found = best_frame(shot, film, cache)
    if found is None:
        print("no picture on the page")
        return 1
    (w, h, x, y), best, score, black = found
    print(f"picture {w}x{h}+{x}+{y} matches film frame {best} by {score:.1f} "
          f"(limit {MATCH_LIMIT}; black scores {black:.1f})")
    return 0 if shows_film(found) else 1


def moving(shot_a, shot_b, film, cache=None):
    found = [best_frame(shot, film, cache) for shot in (shot_a, shot_b)]
    frames = [f"frame {f[1]} by {f[2]:.1f}" if f else "no picture" for f in found]
    print(f"the film's nearest frames: {frames[0]}, then {frames[1]}")
    return 0 if all(map(shows_film, found)) and found[0][1] != found[1][1] else 1


def frames(film, cache):
    film_frames(film, cache)
    return 0


def point(shot, colour):
    target = [int(colour[i:i + 2], 16) for i in (0, 2, 4)]
    width, height, pixels = load(shot)
    xs, ys = [], []
    for i in range(0, width * height * 3, 3):
        if all(abs(pixels[i + c] - target[c]) <= 24 for c in range(3)):
            xs.append(i // 3 % width)
            ys.append(i // 3 // width)
    if len(xs) < 20:
        return 1
    print(sum(xs) // len(xs), sum(ys) // len(ys))
    return 0


def failure(shot):
    """The overlay dims the whole page; its icon, title, detail and Retry button sit in a
    centred column above the bottom bar. Counts the column's bands of light pixels."""
    width, height, pixels = load(shot)
    lit = lambda x, y: brightness(pixels, (y * width + x) * 3) > 120
    # The page: right of the rail, in the lower two thirds; mostly dark when dimmed.
    sample = [(x, y) for y in range(height // 3, height, 7) for x in range(width // 8, width, 7)]
    dark_share = sum(brightness(pixels, (y * width + x) * 3) <= DARK for x, y in sample) / len(sample)
    columns = range(width // 2 - 120, width // 2 + 121, 2)
    # Clear of the play and mute buttons in the bottom bar.
    rows = [any(lit(x, y) for x in columns) for y in range(height // 4, height - BOTTOM_BAR)]
    bands, start = [], None
    for offset, flag in enumerate(rows + [False]):
        if flag and start is None:
            start = offset
        elif not flag and start is not None:
            bands.append((start + height // 4, offset - 1 + height // 4))
            start = None
    # Bands closer than 3 rows are one (the anti-aliased parts of one glyph row).
    merged = []
    for band in bands:
        if merged and band[0] - merged[-1][1] <= 3:
            merged[-1] = (merged[-1][0], band[1])
        else:
            merged.append(band)
    print(f"dark share {dark_share:.2f}, light bands {merged}")
    if dark_share < 0.85 or not 3 <= len(merged) <= 5:
        return 1
    top, bottom = merged[-1]
    xs = [x for y in range(top, bottom + 1) for x in columns if lit(x, y)]
    print(f"retry {sum(xs) // len(xs)} {(top + bottom) // 2}; {len(merged) - 1} bands above it")
    return 0


def sound(raw_path, rate):
    with open(raw_path, "rb") as f:
        raw = f.read()
    window = int(rate) // 10 * 2
    loudest = 0.0
    for start in range(0, len(raw) - window + 1, window):
        samples = struct.unpack("<%dh" % (window // 2), raw[start:start + window])
        loudest = max(loudest, math.sqrt(sum(s * s for s in samples) / len(samples)))
    print(f"loudest 100 ms: RMS {loudest:.0f} of {len(raw) // 2 / int(rate):.1f} s recorded")
    return 0 if loudest >= 300 else 1


def main(argv):
    commands = {"point": point, "video": video, "moving": moving, "frames": frames, "failure": failure,
                "sound": sound}
    if len(argv) < 2 or argv[1] not in commands:
        print(__doc__, file=sys.stderr)
        return 2
    return commands[argv[1]](*argv[2:])


if __name__ == "__main__":
    sys.exit(main(sys.argv))
