#!/usr/bin/env python3
"""Checks the window states sampled by e2e_watch_window.py against the warning's send time:
held above other windows within 1 s of it and released 20 to 22 s after it, and attention
asked for (_NET_WM_STATE_DEMANDS_ATTENTION or the urgency hint of WM_HINTS)."""
import sys

URGENCY_HINT = 1 << 8


def report(name, passed, detail):
    print(f"check {name:<28} {'ok  ' if passed else 'FAIL'}  {detail}")
    return passed


def main():
    log, warning_at = sys.argv[1], int(sys.argv[2])
    samples = []
    with open(log, encoding="utf-8") as lines:
        for line in lines:
            parts = line.split()
            if len(parts) == 3 and parts[0].isdigit():
                samples.append((int(parts[0]), parts[1].split(","), int(parts[2])))
    above_on = next((t for t, states, _ in samples
                     if t >= warning_at and "_NET_WM_STATE_ABOVE" in states), None)
    above_off = None
    if above_on is not None:
        above_off = next((t for t, states, _ in samples
                          if t > above_on and "_NET_WM_STATE_ABOVE" not in states), None)
    attention = next((t for t, states, hints in samples if t >= warning_at and (
        "_NET_WM_STATE_DEMANDS_ATTENTION" in states or hints & URGENCY_HINT)), None)
    ok = True
    if above_on is None:
        ok &= report("full.on_top", False, "never above other windows after the warning")
    else:
        ok &= report("full.on_top", above_on - warning_at <= 1000,
                     f"above {above_on - warning_at} ms after the warning (at most 1000)")
        if above_off is None:
            ok &= report("full.on_top_released", False, "still above at the end of the run")
        else:
            held = above_off - warning_at
            ok &= report("full.on_top_released", 20000 <= held <= 22000,
                         f"released {held} ms after the warning (20000 to 22000)")
    if attention is None:
        ok &= report("full.attention", False, "no attention asked for after the warning")
    else:
        ok &= report("full.attention", True, f"asked for {attention - warning_at} ms after the warning")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
