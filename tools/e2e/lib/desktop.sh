# Shared by the end-to-end runs: checks, bounded waits, a private X desktop, the local stand-in
# and the program against it. Source it from a run script; it defines functions and the
# `started` list only, and starts nothing by itself.
#   e2e_name            the run's name, for messages (set before sourcing)
#   out                 the run's output folder (set by begin_run, before the start functions)

failures=0
check() {  # check NAME ok|fail DETAIL...
  local name=$1 verdict=$2
  shift 2
  if [[ $verdict == ok ]]; then
    printf 'check %-28s ok    %s\n' "$name" "$*"
  else
    printf 'check %-28s FAIL  %s\n' "$name" "$*"
    failures=$((failures + 1))
  fi
}
die() {
  echo "${e2e_name:-e2e}: $*" >&2
  exit 1
}
now_ms() { date +%s%3N; }

# wait_for SECONDS COMMAND...: polls every 100 ms until the command succeeds.
wait_for() {
  local deadline=$(($(now_ms) + $1 * 1000))
  shift
  until "$@"; do
    (($(now_ms) < deadline)) || return 1
    sleep 0.1
  done
}

require_tools() {  # require_tools TOOL...
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || die "$tool is missing; scripts/install-deps installs it"
  done
}

# Every process started here, stopped in reverse order however the script ends.
started=()
e2e_env=()
e2e_launcher=()
e2e_runtime=
e2e_cleanup() {
  local pid i
  for ((i = ${#started[@]} - 1; i >= 0; i--)); do
    pid=${started[i]}
    kill -TERM "$pid" 2>/dev/null || continue
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null
  done
  wait 2>/dev/null
  [[ -n $e2e_runtime ]] && rm -rf "$e2e_runtime"
}
install_cleanup() {
  trap e2e_cleanup EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
}

# begin_run [ARG...] -- "$@": takes a run's arguments: BUILD_DIR, the run's own ARGs (left in
# run_args), then OUT_DIR, by default BUILD_DIR/e2e/<e2e_name>. Sets repo, build_dir, program
# (bin/varnek, which must be built) and out, emptied, and stops every process started here however
# the script ends.
begin_run() {
  local own=()
  while (($#)) && [[ $1 != -- ]]; do
    own+=("$1")
    shift
  done
  shift
  local need=$((1 + ${#own[@]}))
  if (($# < need || $# > need + 1)); then
    echo "usage: $0 BUILD_DIR${own[*]:+ ${own[*]}} [OUT_DIR]" >&2
    exit 2
  fi
  repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
  build_dir="$(cd "$1" && pwd)" || exit 2
  program="$build_dir/bin/varnek"
  run_args=("${@:2:need-1}")
  out="${@:need+1:1}"
  out="${out:-$build_dir/e2e/$e2e_name}"
  [[ -x $program ]] || die "$program is missing; build the varnek target first"
  rm -rf "$out"
  mkdir -p "$out" || die "cannot create $out"
  out="$(cd "$out" && pwd)"
  install_cleanup
  # The run's desktop has no session bus, as none of the machine's may be reached from it. Named
  # as one that refuses at once: with none named, libdbus would autolaunch one by forking the
  # program, and under the sanitizers such a child can hang on the allocator's lock that another
  # thread held at the fork, the program with it, in its first session-bus call.
  export DBUS_SESSION_BUS_ADDRESS=unix:path=/dev/null/no-session-bus
}

# A folder for sockets and runtime files; Unix sockets need a short path.
make_runtime() {
  e2e_runtime="$(mktemp -d /tmp/vk-e2e.XXXXXX)" || die "cannot create a runtime folder"
  chmod 0700 "$e2e_runtime"
}

# start_desktop WIDTHxHEIGHT: Xvfb on a free display with openbox; exports DISPLAY.
start_desktop() {
  local display_fd display_number
  exec {display_fd}<> <(:)
  Xvfb -displayfd "$display_fd" -screen 0 "$1x24" -nolisten tcp -noreset >"$out/xvfb.log" 2>&1 &
  started+=($!)
  read -r -t 30 -u "$display_fd" display_number || die "Xvfb did not start (see $out/xvfb.log)"
  exec {display_fd}<&-
  export DISPLAY=":$display_number"
  openbox --sm-disable >"$out/openbox.log" 2>&1 &
  started+=($!)
  wait_for 30 wm_running || die "openbox did not start (see $out/openbox.log)"
}
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# start_pulseaudio RATE: a private PulseAudio with a mono null sink "varnek_e2e" at RATE as the
# default sink, under $e2e_runtime; exports PULSE_SERVER and sets pulse_pid. Record what the
# program plays from "varnek_e2e.monitor".
start_pulseaudio() {
  local runtime=$e2e_runtime
  mkdir -p "$runtime/pulse" "$runtime/pulse-home"
  HOME="$runtime/pulse-home" XDG_RUNTIME_DIR="$runtime" XDG_CONFIG_HOME="$runtime/pulse-home" \
    pulseaudio --daemonize=no --exit-idle-time=-1 --disallow-exit -n --use-pid-file=no \
    --load="module-native-protocol-unix socket=$runtime/pulse/native auth-anonymous=1" \
    --load="module-null-sink sink_name=varnek_e2e rate=$1 channels=1" \
    >"$out/pulseaudio.log" 2>&1 &
  pulse_pid=$!
  started+=($pulse_pid)
  export PULSE_SERVER="unix:$runtime/pulse/native"
  wait_for 30 pactl info >/dev/null 2>&1 || die "PulseAudio did not start (see $out/pulseaudio.log)"
  pactl set-default-sink varnek_e2e || die "no null sink"
}

# start_standin REPO SCENARIO: the stand-in as scripts/demo starts it, its state under
# $out/standin; sets standin_ready (its JSON ready line) and standin_log (one line per
# request: "standin: METHOD /path status ...").
start_standin() {
  local repo=$1 scenario=$2
  mkdir -p "$out/standin"
  standin_log="$out/standin.log"
  node "$repo/tools/standin/server.js" --port 0 --state-dir "$out/standin" --script "$scenario" \
    --client-config "$repo/tools/standin/scenarios/demo-client-config.json" \
    >"$out/standin.ready" 2>"$standin_log" &
  started+=($!)
  wait_for 30 test -s "$out/standin.ready" || die "the stand-in did not start (see $standin_log)"
  standin_ready=$(head -n1 "$out/standin.ready")
}
standin_field() {
  node -e 'const r = JSON.parse(process.argv[1]); const v = r[process.argv[2]]; process.stdout.write(typeof v === "string" ? v : JSON.stringify(v));' "$standin_ready" "$1"
}
# standin_state: the stand-in's state (its /_standin/state) as JSON.
standin_state() {
  curl -sf --cacert "$(standin_field caPem)" "$(standin_field baseUrl)/_standin/state"
}
# standin_control ROUTE JSON: posts to one of the stand-in's /_standin/ control routes.
standin_control() {
  curl -sf --cacert "$(standin_field caPem)" -H 'Content-Type: application/json' -d "$2" \
    "$(standin_field baseUrl)/_standin/$1" >/dev/null
}
# The service requests the stand-in has answered so far (its own control routes excluded).
standin_requests() { grep -cE '^standin: [A-Z]+ /' "$standin_log"; }

# start_program PROGRAM DATA_DIR LOG [ARG...]: the program against the stand-in with the demo
# account, as scripts/demo runs it, on its own data and XDG folders; sets program_pid. On the X
# display unless e2e_platform names another Qt platform; e2e_env (NAME=VALUE words) adds to its
# environment and e2e_launcher (words) runs it through another program.
start_program() {
  local program=$1 data=$2 log=$3
  shift 3
  local xdg="$data/../xdg"
  mkdir -p "$data" "$xdg/config" "$xdg/cache" "$xdg/data" "$xdg/state"
  install -d -m 0700 "$xdg/runtime"
  # libxkbcommon-x11 hands strndup an atom name without its terminating zero, which the
  # sanitizer's strndup wrapper reads past on some keymaps; the library's own read is bounded.
  env VARNEK_DATA_DIR="$data" \
    VARNEK_SERVICE_BASE="$(standin_field baseUrl)" \
    VARNEK_FEED_KEY="$(standin_field serverKey)" \
    VARNEK_EXTRA_CA="$(standin_field caPem)" \
    VARNEK_DMDATA_AUTH_BASE="$(standin_field baseUrl)" \
    VARNEK_DMDATA_API_BASE="$(standin_field baseUrl)" \
    VARNEK_DEMO_ACCOUNT="$(standin_field demoAccount)" \
    XDG_CONFIG_HOME="$xdg/config" XDG_CACHE_HOME="$xdg/cache" XDG_DATA_HOME="$xdg/data" \
    XDG_STATE_HOME="$xdg/state" XDG_RUNTIME_DIR="$xdg/runtime" \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}intercept_strndup=0" \
    QT_QPA_PLATFORM="${e2e_platform:-xcb}" \
    "${e2e_env[@]}" "${e2e_launcher[@]}" "$program" "$@" >"$log" 2>&1 &
  program_pid=$!
  started+=($program_pid)
}

# program_window [OTHER_THAN]: a top-level window of program_pid, once it has one; given a window,
# another one than that (a dialog over the main window).
program_window() {
  local id
  for id in $(xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -o '0x[0-9a-f]*'); do
    [[ -n ${1:-} ]] && ((id == $1)) && continue
    if xprop -id "$id" _NET_WM_PID 2>/dev/null | grep -q "= $program_pid\$"; then
      echo "$id"
      return 0
    fi
  done
  return 1
}

# screen_settled: the screen looks the same in two grabs 400 ms apart.
screen_settled() {
  local first second
  first=$(import -window root rgb:- 2>/dev/null | md5sum)
  sleep 0.4
  second=$(import -window root rgb:- 2>/dev/null | md5sum)
  [[ $first == "$second" ]]
}

# stop_program: ends the program the way the desktop ends a session; sets program_status.
stop_program() {
  local status
  if kill -0 "$program_pid" 2>/dev/null; then
    kill -TERM "$program_pid"
    wait "$program_pid"
    status=$?
    [[ $status == 143 || $status == 0 ]] && program_status="ran until stopped" ||
      program_status="ended with $status"
  else
    wait "$program_pid"
    program_status="ended early with $?"
  fi
}

check_no_crash() {  # check_no_crash NAME LOG
  if [[ $program_status == "ran until stopped" ]] &&
    ! grep -qE 'AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer|runtime error:|Segmentation fault|terminate called' "$2"; then
    check "$1.no_crash" ok "$program_status, no sanitizer report"
  else
    check "$1.no_crash" fail "$program_status; see $2"
  fi
}
