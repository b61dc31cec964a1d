#!/usr/bin/env bash
# Plays one early warning of the local stand-in through the whole program on a private
# desktop (Xvfb with openbox, a PulseAudio null sink, speech-dispatcher with espeak-ng) and
# checks what a user would see and hear: the panel and rings on screen, the window held on
# top and asking for attention, the warning sound and the announcement after it, the frame
# statistics, and no crash. A second run without sound and speech servers must show the
# same warning and say once that each output is unavailable. A third runs `make run`'s own
# script on a fresh demo folder: after the demo's fifth warning the home screen, not the setup
# wizard, is on top, the earthquake list holds the week before the earthquake, and the
# program's own hypocentre estimate lies within 30 km of JMA's epicentre.
#   demo_alert.sh BUILD_DIR [OUT_DIR]
# BUILD_DIR holds bin/varnek; OUT_DIR (default BUILD_DIR/e2e/demo_alert) receives the logs,
# the screenshots and the recording. Prints one line per check; exits non-zero when one fails.
set -uo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
scenario="$here/demo_short.json"

# The first report of demo_short.json is a forecast.
readonly first_report_kind=予報
readonly home_lat=33.49 home_lon=133.43  # 土佐市, about 105 km from the first epicentre
readonly rate=16000                      # recording sample rate, mono s16le

e2e_name=demo_alert
# shellcheck source=lib/desktop.sh
source "$here/lib/desktop.sh"
begin_run -- "$@"

require_tools Xvfb openbox pulseaudio pactl parec speech-dispatcher espeak-ng import convert \
  identify xprop xwininfo xmessage node python3
make_runtime
runtime=$e2e_runtime
start_desktop 1600x900

# ---------------------------------------------------------------- sound --------
start_sound_servers() {
  start_pulseaudio "$rate"

  # espeak-ng's hundred voice variants make its voice list 13,000 entries long, which the
  # speech client library parses in quadratic time; under the sanitizer's string wrappers that
  # takes longer than the run, so the program's engine would never open. Its own copy of
  # espeak-ng's data, without the variants, lists one voice per language.
  local system_data espeak_data="$runtime/espeak/espeak-ng-data" entry
  system_data=$(espeak-ng --version | sed -n 's/.*Data at: //p')
  [[ -d $system_data/voices ]] || die "espeak-ng names no data folder"
  mkdir -p "$espeak_data"
  for entry in "$system_data"/*; do
    [[ ${entry##*/} == voices ]] || ln -s "$entry" "$espeak_data/"
  done
  # Its own home and pid file: another speech-dispatcher of the machine must not count.
  mkdir -p "$runtime/speechd-home"
  HOME="$runtime/speechd-home" XDG_RUNTIME_DIR="$runtime" XDG_CONFIG_HOME="$runtime/speechd-home" \
    ESPEAK_DATA_PATH="$runtime/espeak" \
    speech-dispatcher -s -t 0 -c unix_socket -S "$runtime/speechd.sock" -P "$runtime/speechd.pid" \
    -L "$out" -l 3 >"$out/speech-dispatcher.log" 2>&1 &
  speechd_pid=$!
  started+=($speechd_pid)
  wait_for 30 test -S "$runtime/speechd.sock" || die "speech-dispatcher did not start"
}

stop_sound_servers() {
  kill -TERM "$speechd_pid" "$pulse_pid" 2>/dev/null
  wait_for 10 bash -c "! kill -0 $speechd_pid 2>/dev/null && ! kill -0 $pulse_pid 2>/dev/null" ||
    kill -KILL "$speechd_pid" "$pulse_pid" 2>/dev/null
}

# ---------------------------------------------------------------- one run ------
# The program's console lines carry their wall-clock time, to follow the warning's road.
export QT_MESSAGE_PATTERN='%{time yyyy-MM-ddTHH:mm:ss.zzz} %{if-category}%{category}: %{endif}%{message}'
# run_program NAME: a fresh stand-in with this scenario and the program on a fresh data folder,
# as `make run` starts them; sets run_dir, log, standin_pid and program_pid.
run_program() {
  local name=$1
  run_dir="$out/$name"
  log="$run_dir/console.log"
  mkdir -p "$run_dir/data/data"
  # Terms accepted, setup done, speech on, a home point, both wave rings.
  printf '{"setupDone":true,"termsAcceptedVersion":5,"termsAcceptedAt":"%s","ttsEnabled":true,"localName":"土佐市","localLat":"%s","localLon":"%s","showSWave":true}' \
    "$(date -u +%Y-%m-%dT%H:%M:%S.000Z)" "$home_lat" "$home_lon" >"$run_dir/data/data/settings.json"
  out="$run_dir" start_standin "$repo" "$scenario"
  standin_pid=${started[-1]}
  # The sanitizer's allocator hands freed memory back to the system every 5 s by default, from
  # whichever thread frees next; on a loaded virtual machine that call (page releases and the
  # TLB flushes they force on every core) has held the UI thread for 1 to 4 s, and the feed's
  # reports, read on that thread, with it. Keeping the memory makes the frames the program's own.
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}allocator_release_to_os_interval_ms=-1" \
    SPEECHD_ADDRESS="unix_socket:$runtime/speechd.sock" SPEECHD_CMD=/bin/false \
    start_program "$program" "$run_dir/data" "$log" --stats --stats-log
}
end_run() {
  stop_program
  kill -TERM "$standin_pid" 2>/dev/null
  wait "$standin_pid" 2>/dev/null
}

# sent_at LIST [N]: the epoch ms at which the stand-in sent the Nth (default first) list
# named LIST ("alerts wolfxEew #1", "snapshot jmaList"), once it has.
sent_at() {
  sed -n "s/^standin: sent $1 at \([0-9]*\)$/\1/p" "$standin_log" | sed -n "${2:-1}p"
}
has_sent() { [[ -n $(sent_at "$@") ]]; }
# The program prints a line once its earthquake state holds a report.
holds_first_report() { grep -q "^demo: EEW 20240417231454 #1 " "$log"; }
until_ms() { (($(now_ms) >= $1)); }
# shows_warning_at: the epoch ms at which the program was first seen holding the first
# report (polled, so at most 100 ms late); the screenshots count from there, as the user's
# warning begins when it is on screen, and the map's flight to the epicentre with it.
shows_warning_at() {
  wait_for 60 holds_first_report && now_ms
}

screenshot() {  # screenshot NAME
  import -window root "$run_dir/$1.png" 2>>"$run_dir/import.log"
}

# ---------------------------------------------------------------- full run -----
start_sound_servers
parec -d varnek_e2e.monitor --raw --format=s16le --rate=$rate --channels=1 --latency-msec=20 \
  >"$out/full.raw" 2>"$out/parec.log" &
parec_pid=$!
started+=($parec_pid)
wait_for 10 test -s "$out/full.raw" || die "parec records nothing"

python3 "$here/e2e_audio_checks.py" clock "$out/full.raw" "$rate" "$out/recording_clock.log" &
started+=($!)
clock_pid=$!

run_program full
wait_for 300 program_window >/dev/null || die "full: the program's window never appeared"
window=$(program_window)
# The window's state, sampled until the end of the run.
python3 "$here/e2e_watch_window.py" "$window" >"$run_dir/window_states.log" 2>&1 &
watcher_pid=$!
started+=($watcher_pid)
wait_for 300 has_sent "snapshot jmaList" ||
  die "full: the stand-in never sent the first list (see $standin_log)"
# The user works in another window when the warning comes, so the raise is observable.
xmessage -geometry 400x120+1100+700 "another program" >/dev/null 2>&1 &
started+=($!)
other_active() { ! xprop -root _NET_ACTIVE_WINDOW | grep -q "$window\$"; }
wait_for 10 other_active || echo "demo_alert: the program's window kept the focus" >&2
screenshot before

wait_for 60 has_sent "alerts wolfxEew #1" || die "full: the stand-in never sent the first report"
warning_at=$(sent_at "alerts wolfxEew #1")
shown_at=$(shows_warning_at) || die "${run_dir##*/}: the program never took the first report"
wait_for 5 until_ms $((shown_at + 1000))
screenshot warning_1s
# Two more tries for the rings, should the map's flight show its end late.
wait_for 5 until_ms $((shown_at + 2000))
screenshot warning_2s
wait_for 5 until_ms $((shown_at + 3000))
screenshot warning_3s
wait_for 15 until_ms $((shown_at + 10000))
screenshot warning_10s
wait_for 60 has_sent "snapshot jmaList" 2 || die "full: the stand-in never sent the report list"
report_at=$(sent_at "snapshot jmaList" 2)
wait_for 10 until_ms $((report_at + 2000))
screenshot after_report
# The top-most hold ends 20 s after the raise; watch a little past it.
wait_for 30 until_ms $((warning_at + 24000))
end_run
kill -TERM "$watcher_pid" "$clock_pid" "$parec_pid" 2>/dev/null
wait "$watcher_pid" "$clock_pid" "$parec_pid" 2>/dev/null
stop_sound_servers

echo "full run: warning sent at $warning_at, held by the program $((shown_at - warning_at)) ms later (polled), report list at $report_at; files in $out"
python3 "$here/e2e_screen_checks.py" "$run_dir/warning_1s.png,$run_dir/warning_2s.png,$run_dir/warning_3s.png" "$run_dir/warning_10s.png" \
  "$first_report_kind" || failures=$((failures + 1))
python3 "$here/e2e_window_checks.py" "$run_dir/window_states.log" "$warning_at" "$log" ||
  failures=$((failures + 1))
python3 "$here/e2e_audio_checks.py" check "$out/full.raw" "$rate" "$out/recording_clock.log" "$warning_at" \
  "$(sent_at 'alerts wolfxEew #2')" "$log" ||
  failures=$((failures + 1))
stats_lines=$(grep -c 'VKSTATS' "$log")
stats_during=$(awk '/^demo: EEW 20240417231454 #1 /{w=1} w && /VKSTATS/{n++} END{print n+0}' "$log")
if ((stats_lines >= 10 && stats_during >= 5)); then
  check full.frame_stats ok "$stats_lines VKSTATS lines, $stats_during after the warning"
else
  check full.frame_stats fail "$stats_lines VKSTATS lines, $stats_during after the warning"
fi
check_no_crash full "$log"

# ---------------------------------------------------------------- degraded -----
# No sound server and no speech server: PulseAudio is stopped, speech-dispatcher is gone and
# cannot be spawned again.
run_program degraded
wait_for 300 has_sent "alerts wolfxEew #1" || die "degraded: the stand-in never sent the first report"
shown_at=$(shows_warning_at) || die "${run_dir##*/}: the program never took the first report"
wait_for 5 until_ms $((shown_at + 1000))
screenshot warning_1s
# Two more tries for the rings, should the map's flight show its end late.
wait_for 5 until_ms $((shown_at + 2000))
screenshot warning_2s
wait_for 5 until_ms $((shown_at + 3000))
screenshot warning_3s
wait_for 15 until_ms $((shown_at + 10000))
screenshot warning_10s
end_run
for said in "sound output unavailable: " "speech unavailable: "; do
  count=$(grep -c "$said" "$log")
  if ((count == 1)); then
    check "degraded.${said%%:*}" ok "said once: $(grep -m1 "$said" "$log" | sed 's/.*\('"$said"'\)/\1/')"
  else
    check "degraded.${said%%:*}" fail "said $count times"
  fi
done
# Shown as in the full run: the panel's badge and the growing rings.
python3 "$here/e2e_screen_checks.py" --prefix degraded "$run_dir/warning_1s.png,$run_dir/warning_2s.png,$run_dir/warning_3s.png" \
  "$run_dir/warning_10s.png" "$first_report_kind" || failures=$((failures + 1))
check_no_crash degraded "$log"

# ---------------------------------------------------------------- make run -----
# scripts/demo as `make run` starts it, with its own scenario and first-run settings, still
# without sound and speech servers.
run_dir="$out/make_run"
log="$run_dir/console.log"
mkdir -p "$run_dir"
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}allocator_release_to_os_interval_ms=-1:intercept_strndup=0" \
  SPEECHD_ADDRESS="unix_socket:$runtime/speechd.sock" SPEECHD_CMD=/bin/false QT_QPA_PLATFORM=xcb \
  VARNEK_BUILD_DIR="$build_dir" VARNEK_DEMO_DIR="$run_dir/demo" "$repo/scripts/demo" >"$log" 2>&1 &
demo_pid=$!
started+=($demo_pid)
# The program is the script's child; its window is found by its pid.
demo_program() { program_pid=$(pgrep -P "$demo_pid" -x varnek) && program_window >/dev/null; }
wait_for 300 demo_program || die "make_run: the program's window never appeared (see $log)"
window=$(program_window)
holds_fifth_report() { grep -q "^demo: EEW 20240417231454 #5 " "$log"; }
wait_for 300 holds_fifth_report || die "make_run: the program never took the fifth report (see $log)"
fifth_at=$(now_ms)
wait_for 5 until_ms $((fifth_at + 2000))
screenshot after_fifth_warning
geometry=$(xwininfo -id "$window" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
  /^ *Width/{w=$NF} /^ *Height/{h=$NF} END{print x, y, w, h}')
# shellcheck disable=SC2086 # four numbers
python3 "$here/e2e_home_checks.py" "$run_dir/after_fifth_warning.png" $geometry || failures=$((failures + 1))
# The phone station's server is off until the user switches it on: no port of its range listens.
# A listening socket (state 0A) of the system's tables counts when the program holds it.
lan_listeners=""
while read -r _ local _ state _ _ _ _ _ inode _; do
  port=$((16#${local##*:}))
  if [[ $state == 0A ]] && ((port >= 8787 && port <= 8796)) &&
    find "/proc/$program_pid/fd" -lname "socket:\[$inode\]" 2>/dev/null | grep -q .; then
    lan_listeners+=" $port"
  fi
done < <(tail -q -n +2 /proc/net/tcp /proc/net/tcp6)
if [[ -z $lan_listeners ]]; then
  check make_run.no_lan_station ok "no port 8787–8796 listens on the home screen"
else
  check make_run.no_lan_station fail "the program listens on the user's network at port$lan_listeners"
fi
# The earthquake page shows the list the program holds, which the demo's observer counts.
listed=$(sed -n 's/^demo: earthquake list holds \([0-9]*\) events.*/\1/p' "$log" | tail -n1)
if ((${listed:-0} >= 20)); then
  check make_run.earthquake_list ok "$listed events listed by the fifth warning"
else
  check make_run.earthquake_list fail "${listed:-no} events listed by the fifth warning (at least 20)"
fi
# Ten seconds of the warning on screen, frames drawn all along: the console takes what
# happens (reports, sounds, announcements), never a line per frame.
program_lines() { grep -cvE '^(demo|standin): ' "$log"; }
lines_before=$(program_lines)
wait_for 15 until_ms $((fifth_at + 12000))
quiet_lines=$(($(program_lines) - lines_before))
if ((quiet_lines <= 100)); then
  check make_run.quiet_console ok "$quiet_lines program lines in 10 s of warning"
else
  check make_run.quiet_console fail "$quiet_lines program lines in 10 s of warning (at most 100; see $log)"
fi
# The program's own estimate, solved from the demo's station frames, lies near JMA's epicentre.
own_estimate() { grep -q "^demo: hypo " "$log"; }
if wait_for 60 own_estimate; then
  estimates=$(grep -c "^demo: hypo " "$log")
  latest=$(grep "^demo: hypo " "$log" | tail -n1)
  off_km=$(python3 - "$repo/tools/standin/scenarios/demo.json" "$latest" <<'PY'
import json, math, re, sys
steps = json.load(open(sys.argv[1]))["streams"]["catalog"]["steps"]
quake = [step for step in steps if step.get("kind") == "alerts"][-1]["events"][0]["epicenter"]
lat, lon = map(float, re.search(r" (-?[\d.]+),(-?[\d.]+) ", sys.argv[2]).groups())
dy = (lat - quake["latitude"]) * 110.574
dx = (lon - quake["longitude"]) * 111.32 * math.cos(math.radians((lat + quake["latitude"]) / 2))
print(round(math.hypot(dx, dy), 1))
PY
)
  if [[ -n $off_km ]] && python3 -c "import sys; sys.exit(not float(sys.argv[1]) <= 30)" "$off_km"; then
    check make_run.own_estimate ok "$estimates reports, the latest $off_km km from JMA's epicentre: ${latest#demo: hypo }"
  else
    check make_run.own_estimate fail "the latest of $estimates reports ${off_km:-?} km from JMA's epicentre (at most 30): ${latest#demo: hypo }"
  fi
else
  check make_run.own_estimate fail "no estimate of its own (see $log)"
fi
kill -TERM "$demo_pid"
wait "$demo_pid"
status=$?
[[ $status == 143 ]] && program_status="ran until stopped" || program_status="ended early with $status"
check_no_crash make_run "$log"

if ((failures)); then
  echo "demo_alert: checks failed; files in $out"
  exit 1
fi
echo "demo_alert: every check passed; files in $out"
