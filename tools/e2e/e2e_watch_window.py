#!/usr/bin/env python3
"""Samples a window's _NET_WM_STATE and WM_HINTS every 50 ms until stopped; prints one line
per change: epoch ms, the state atoms (comma-separated, "-" for none) and the WM_HINTS flags."""
import signal
import subprocess
import sys
import time


def xprop(window, *arguments):
    return subprocess.run(["xprop", "-id", window, "-notype", *arguments], capture_output=True,
                          text=True, check=False).stdout


def sample(window):
    # The flags word of WM_HINTS as a number; the urgency hint is its bit 8.
    flags = xprop(window, "-f", "WM_HINTS", "32i", " $0", "WM_HINTS").split()
    hints = flags[1] if len(flags) > 1 and flags[1].lstrip("-").isdigit() else "0"
    states = "-"
    state = xprop(window, "_NET_WM_STATE")
    if "=" in state:
        atoms = [atom.strip() for atom in state.split("=", 1)[1].split(",") if atom.strip()]
        states = ",".join(atoms) or "-"
    return states, hints


def main():
    window = sys.argv[1]
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    last = None
    while True:
        current = sample(window)
        if current != last:
            print(int(time.time() * 1000), current[0], current[1], flush=True)
            last = current
        time.sleep(0.05)


if __name__ == "__main__":
    main()
