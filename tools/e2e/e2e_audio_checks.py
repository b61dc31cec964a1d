#!/usr/bin/env python3
"""Checks the recording of the null sink's monitor (mono s16le): silent before the warning,
the warning sound after the stand-in's send, and speech after the sound. The sound's start is
the program's own logged time (the audio server took its first samples then); the recording
must hear it after, which parec's buffering lets it place only roughly. How soon the sound
follows the send is printed, not judged: the desktop shares the machine with whatever else
runs, so the speed of the alert path is bench/app_alert_path's and bench/app_alert_sound's to
measure; the ceilings here only catch a sound held back by something it must not wait for.
  e2e_audio_checks.py clock RAW RATE CLOCK_LOG
    samples the recording's size against the wall clock every 200 ms until stopped
  e2e_audio_checks.py check RAW RATE CLOCK_LOG WARNING_AT NEXT_AT CONSOLE
    NEXT_AT: when the next report was sent (the speech must come before it); CONSOLE: the
    program's lines, with their local time, saying when it announced
The recording lags the wall clock by what parec still buffers, so the earliest start that
the samples give is the recording's start."""
import array
import datetime
import math
import os
import re
import signal
import sys
import time

WINDOW_MS = 10
SILENT_RMS = 60  # of 32768: far below any sound or voice, far above the null sink's zeros
SOUND_CEILING_MS = 5000  # normally about 100 ms; a sound waiting on the network or speech is later
SPEECH_MIN_MS = 1000
HEARD_CEILING_MS = 5000  # from the logged start to sound in the recording


def report(name, passed, detail):
    print(f"check {name:<28} {'ok  ' if passed else 'FAIL'}  {detail}")
    return passed


def window_levels(path, rate):
    samples = array.array("h")
    with open(path, "rb") as raw:
        data = raw.read()
    samples.frombytes(data[: len(data) // 2 * 2])
    per = rate * WINDOW_MS // 1000
    levels = []
    for start in range(0, len(samples) - per + 1, per):
        chunk = samples[start:start + per]
        levels.append(math.sqrt(sum(s * s for s in chunk) / per))
    return levels, len(data)


def first_line_time(console, pattern):
    """When (epoch ms) the program first logged a line matching pattern, and the match."""
    with open(console, encoding="utf-8", errors="replace") as lines:
        for line in lines:
            found = re.match(r"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}) .*" + pattern, line)
            if found:
                at = datetime.datetime.strptime(found.group(1), "%Y-%m-%dT%H:%M:%S.%f")
                return int(at.timestamp() * 1000), found.group(found.lastindex)
    return None


def sample_clock(raw, rate, clock_log):
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    with open(clock_log, "w", encoding="utf-8") as out:
        while True:
            now_ms = int(time.time() * 1000)
            size = os.path.getsize(raw)
            print(now_ms - size * 1000 // (2 * rate), file=out, flush=True)
            time.sleep(0.2)


def recording_start(clock_log):
    with open(clock_log, encoding="utf-8") as lines:
        return min(int(line) for line in lines if line.strip())


def check(raw, rate, clock_log, warning_at, next_at, console):
    levels, _ = window_levels(raw, rate)
    start_ms = recording_start(clock_log)

    def index_at(ms):
        return max(0, min(len(levels), (ms - start_ms) // WINDOW_MS))

    def ms_of(index):
        return start_ms + index * WINDOW_MS

    ok = True
    before = levels[:index_at(warning_at)]
    loudest = max(before, default=0.0)
    ok &= report("full.silent_before", len(before) > 100 and loudest < SILENT_RMS,
                 f"{len(before) * WINDOW_MS} ms recorded before the warning, loudest RMS {loudest:.0f}")

    started = first_line_time(console, r"sound started: (\S+)$")
    if started is None:
        ok &= report("full.sound_in_time", False, "the program started no sound")
        ok &= report("full.speech_after_sound", False, "no sound, so no speech after it")
        return 1
    started_at, sound = started
    onset = next((i for i in range(index_at(warning_at - 200), len(levels))
                  if levels[i] >= SILENT_RMS), None)
    heard = onset is not None and ms_of(onset) - started_at <= HEARD_CEILING_MS
    delay = started_at - warning_at
    ok &= report("full.sound_in_time", 0 <= delay <= SOUND_CEILING_MS and heard,
                 f"{sound} started {delay} ms after the stand-in's send (a ceiling of "
                 f"{SOUND_CEILING_MS}); " + (f"heard in the recording at {ms_of(onset) - warning_at} ms"
                                             if onset is not None else "never heard in the recording"))
    if onset is None:
        return 1

    announcement = first_line_time(console, r"announcing[^:]*: (.*)$")
    if announcement is None:
        ok &= report("full.speech_after_sound", False, "the program announced nothing")
        return 1
    announced_at, text = announcement
    # Counted from the announcement, which waits for the sound to end: a sound stretched by a
    # late refill cannot pass for speech.
    voiced = sum(1 for level in levels[index_at(announced_at):index_at(next_at)]
                 if level >= SILENT_RMS) * WINDOW_MS
    ok &= report("full.speech_after_sound", voiced >= SPEECH_MIN_MS and announced_at > ms_of(onset),
                 f"{voiced} ms of voice from the announcement {announced_at - warning_at} ms after "
                 f"the send (\"{text}\") to the next report (at least {SPEECH_MIN_MS})")
    return 0 if ok else 1


def main():
    mode, raw, rate, clock_log = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
    if mode == "clock":
        return sample_clock(raw, rate, clock_log)
    warning_at, next_at, console = int(sys.argv[5]), int(sys.argv[6]), sys.argv[7]
    return check(raw, rate, clock_log, warning_at, next_at, console)


if __name__ == "__main__":
    sys.exit(main())
