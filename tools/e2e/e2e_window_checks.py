#!/usr/bin/env python3
"""Checks the window states sampled by e2e_watch_window.py: held above other windows after the
warning's send, released no sooner than 20 s after the program's raise (its own logged time; the
scenario's reports fall within one raise interval, so only the first ask raises), and attention
asked for (_NET_WM_STATE_DEMANDS_ATTENTION or the urgency hint of WM_HINTS). How soon the window
rises and goes back is printed; its limits are ceilings for a loaded machine, not timings.
  e2e_window_checks.py STATES_LOG WARNING_AT CONSOLE"""
import datetime
import re
import sys

URGENCY_HINT = 1 << 8
HELD_MS = 20000
CEILING_MS = 5000  # normally a few hundred ms


def report(name, passed, detail):
    print(f"check {name:<28} {'ok  ' if passed else 'FAIL'}  {detail}")
    return passed


def raise_times(console):
    """The epoch ms of each raise the program asked for an early warning."""
    times = []
    with open(console, encoding="utf-8", errors="replace") as lines:
        for line in lines:
            found = re.match(r"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}) .*window raise asked: eew", line)
            if found:
                at = datetime.datetime.strptime(found.group(1), "%Y-%m-%dT%H:%M:%S.%f")
                times.append(int(at.timestamp() * 1000))
    return times


def main():
    log, warning_at, console = sys.argv[1], int(sys.argv[2]), sys.argv[3]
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
        ok &= report("full.on_top", above_on - warning_at <= CEILING_MS,
                     f"above {above_on - warning_at} ms after the warning (a ceiling of {CEILING_MS})")
        raises = [t for t in raise_times(console) if t >= warning_at]
        if above_off is None:
            ok &= report("full.on_top_released", False, "still above at the end of the run")
        elif not raises:
            ok &= report("full.on_top_released", False, "the program logged no raise")
        else:
            held = above_off - raises[0]
            ok &= report("full.on_top_released", HELD_MS <= held <= HELD_MS + CEILING_MS,
                         f"released {held} ms after the raise, {above_off - warning_at} ms "
                         f"after the warning ({HELD_MS} at least, a ceiling of {HELD_MS + CEILING_MS})")
    if attention is None:
        ok &= report("full.attention", False, "no attention asked for after the warning")
    else:
        ok &= report("full.attention", True, f"asked for {attention - warning_at} ms after the warning")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
