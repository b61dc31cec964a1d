#!/usr/bin/env bash
# Runs the whole program (offscreen) against the local stand-in under a limit of 96 descriptors,
# with a preloaded helper (fd_pressure/fd_pressure.c) that, once the program has started up, every
# 10 s takes every descriptor the program could get for 8 s, so that its connects, accepts and opens fail with EMFILE and then
# succeed again. The stand-in cuts the warning stream's connection every 11 s, so the program
# must connect anew, mostly while it has no descriptor to spare. Checks that each warning of the
# scenario still reaches the program, that its opens did fail, and that no sanitizer reports
# anything.
#   fd_pressure.sh BUILD_DIR PRELOAD_LIBRARY [OUT_DIR]
set -uo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# Far above what the program holds at rest (about 45 on eight cores, most of them the wakeup
# descriptors of its pools' threads), so that every hold has descriptors to take on any machine.
readonly limit=96 warnings=6 reports=5
# A reconnect that falls into a hold waits out the feed's back-off; the last warning is sent
# about 90 s after the start. The ceiling is far above that.
readonly ceiling_s=400

e2e_name=fd_pressure
# shellcheck source=lib/desktop.sh
source "$here/lib/desktop.sh"
begin_run PRELOAD_LIBRARY -- "$@"
preload=${run_args[0]}

require_tools node prlimit
[[ -f $preload ]] || die "$preload is missing; build the varnek_fd_pressure target first"

start_standin "$repo" "$here/fd_pressure.json"

# Terms accepted and a home set, so that the program goes straight to the home screen.
data="$out/data"
mkdir -p "$data/data"
printf '{"termsAcceptedVersion":5,"termsAcceptedAt":"%s","localLat":"33.5597","localLon":"133.5311","localName":"高知市"}' \
  "$(date -u +%Y-%m-%dT%H:%M:%S.000Z)" >"$data/data/settings.json"
log="$out/program.log"
e2e_platform=offscreen
e2e_env=(UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}print_stacktrace=1"
  VARNEK_FD_PRESSURE="reserve=8 start=$out/start-pressure hold=8000 period=10000 rounds=9"
  LD_PRELOAD="$preload")
e2e_launcher=(prlimit --nofile=$limit:$limit)
start_program "$program" "$data" "$log"

alive() { kill -0 "$program_pid" 2>/dev/null; }
# The pressure starts once start-up is over: the first warning's last report is on the screen, so
# every thread, sound and view its road needs exists, however long the machine took to get there.
first_warning_shown_or_ended() { grep -qs "^demo: EEW fdp-1 #$reports " "$log" || ! alive; }
wait_for "$ceiling_s" first_warning_shown_or_ended
touch "$out/start-pressure"
last_seen_or_ended() { grep -qs "^demo: EEW fdp-$warnings #$reports " "$log" || ! alive; }
wait_for "$ceiling_s" last_seen_or_ended
end=$(grep -m1 -A12 '^fd-pressure: ended by signal' "$log")
if alive; then
  check running ok "the program runs on"
else
  check running fail "the program ended (see $log)${end:+: $end}"
fi
kill -TERM "$program_pid" 2>/dev/null
wait "$program_pid" 2>/dev/null

missing=()
for ((k = 1; k <= warnings; k++)); do
  for ((n = 1; n <= reports; n++)); do
    grep -q "^demo: EEW fdp-$k #$n " "$log" || missing+=("fdp-$k #$n")
  done
done
if ((${#missing[@]} == 0)); then
  check warnings ok "all $((warnings * reports)) reports reached the screen"
else
  check warnings fail "missing: ${missing[*]}"
fi
holds=$(grep -c '^fd-pressure: holding [1-9]' "$log")
refused=$(awk '/^fd-pressure: released / { total += $(NF - 1) } END { print total + 0 }' "$log")
if ((holds > 0 && refused > 0)); then
  check pressure ok "$holds holds of every free descriptor; $refused opens of the program failed"
else
  check pressure fail "$holds holds, $refused failed opens: the pressure did not bite"
fi
if grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$log"; then
  check sanitizers fail "$(grep -m1 -E 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$log")"
else
  check sanitizers ok "no report"
fi
exit $((failures > 0))
