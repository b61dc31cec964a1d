#!/usr/bin/env bash
# A new user's first start, by keys and one click only, on a private desktop (Xvfb with
# openbox): the terms screen, where the agreement is ticked and accepted; the demo account
# signing in; the setup wizard, where a land point of its map is picked and Enter pressed four
# times; then the home screen. Checks that nothing reached the stand-in before the acceptance,
# what settings.json holds afterwards, and that a second start on that folder reaches the feed
# without any key and leaves those settings alone.
#   first_run.sh BUILD_DIR [OUT_DIR]
# BUILD_DIR holds bin/varnek; OUT_DIR (default BUILD_DIR/e2e/first_run) receives the logs, the
# data folder and the screenshots (terms, step_0 .. step_3, home, second_start). Prints one
# line per check; exits non-zero when one fails.
set -uo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
e2e_name=first_run
# shellcheck source=lib/desktop.sh
source "$here/lib/desktop.sh"
begin_run -- "$@"

require_tools Xvfb openbox xdotool xprop import convert node python3
data="$out/run/data"
settings="$data/data/settings.json"
make_runtime

start_desktop 1600x900
start_standin "$repo" "$repo/tools/standin/scenarios/demo.json"

shot() { import -window root "$out/$1.png" 2>>"$out/import.log"; }
# The demo's earthquake keeps the map moving, so a still screen is waited for only briefly.
settled_shot() {  # settled_shot NAME: once the screen stops changing (at most 8 s)
  wait_for 8 screen_settled || echo "first_run: the screen kept changing before $1" >&2
  shot "$1"
}
keys() {  # keys KEY...: typed into the program's window
  xdotool windowactivate --sync "$window" >/dev/null 2>&1
  xdotool key --clearmodifiers --delay 150 "$@"
}
json_field() {  # json_field FILE KEY: the key's value as JSON, or nothing
  python3 -c 'import json,sys
try:
    v = json.load(open(sys.argv[1])).get(sys.argv[2])
except Exception:
    sys.exit(1)
print(json.dumps(v, ensure_ascii=False))' "$1" "$2"
}

# ---------------------------------------------------------------- first start --
start_program "$program" "$data" "$out/first.log"
wait_for 120 program_window >/dev/null || die "the program's window never appeared (see $out/first.log)"
window=$(program_window)
settled_shot terms
before_accept=$(standin_requests)
if ((before_accept == 0)); then
  check first.quiet_before_accept ok "no request reached the stand-in before the acceptance key"
else
  check first.quiet_before_accept fail "$before_accept requests before the acceptance key (see $standin_log)"
fi

# The terms screen starts on the document: Tab reaches the agreement, Space ticks it, three
# more Tabs pass the diagnostics switch and Decline, Enter accepts.
keys Tab space Tab Tab Tab Return
accepted() { [[ $(json_field "$settings" termsAcceptedVersion) == 5 ]]; }
wait_for 30 accepted || check first.accepted fail "settings.json holds no acceptance"

# The demo account signs in and the home screen lays the wizard over itself.
pick_point=
# In a grab of the window alone, where the desktop's black cannot pass for the map's sea.
find_land() {
  import -window "$window" "$out/step_0_window.png" 2>>"$out/import.log" &&
    pick_point=$(python3 "$here/e2e_land_pixel.py" "$out/step_0_window.png")
}
wait_for 120 find_land || die "no wizard map with land appeared (see $out/step_0_window.png)"
settled_shot step_0_before
# The camera may have moved meanwhile, and under load the land may still be drawing.
wait_for 120 find_land || die "the wizard's map lost its land (see $out/step_0_window.png)"
read -r pick_x pick_y <<<"$pick_point"
xdotool mousemove --window "$window" --sync "$pick_x" "$pick_y" click 1
# The Enter keys below must not come before the wizard has taken the point.
picked() {
  import -window "$window" "$out/step_0_picked.png" 2>>"$out/import.log" &&
    python3 "$here/e2e_wizard_picked.py" "$out/step_0_window.png" "$out/step_0_picked.png"
}
if wait_for 30 picked; then
  check first.map_pick ok "the wizard took the click at $pick_x,$pick_y"
else
  check first.map_pick fail "the wizard showed no place after the click at $pick_x,$pick_y" \
    "(see $out/step_0_window.png and $out/step_0_picked.png)"
fi
settled_shot step_0
for step in 1 2 3; do
  keys Return
  settled_shot "step_$step"
done
keys Return
done_setup() { [[ $(json_field "$settings" setupDone) == true ]]; }
wait_for 30 done_setup || check first.setup_done fail "settings.json never got setupDone"
settled_shot home

verdicts=$(python3 - "$settings" <<'PY'

import json, re, sys
try:
    s = json.load(open(sys.argv[1]))
except Exception as error:
    print(f"fail first.settings_file cannot read settings.json: {error}")
    sys.exit()
def line(ok, name, detail):
    print(("ok" if ok else "fail"), name, detail)
line(s.get("termsAcceptedVersion") == 5, "first.terms_version", f"termsAcceptedVersion {s.get('termsAcceptedVersion')!r}")
at = s.get("termsAcceptedAt", "")
line(isinstance(at, str) and at.endswith("Z"), "first.terms_time", f"termsAcceptedAt {at!r}")
line(s.get("crashReporting") is False, "first.no_crash_reports", f"crashReporting {s.get('crashReporting')!r}")
line(s.get("setupDone") is True, "first.setup_done", f"setupDone {s.get('setupDone')!r}")
four = re.compile(r"^-?\d+\.\d{4}$")
lat, lon = s.get("localLat", ""), s.get("localLon", "")
line(bool(four.match(str(lat)) and four.match(str(lon))), "first.home_point", f"localLat {lat!r}, localLon {lon!r}")
name = s.get("localName", "")
line(isinstance(name, str) and name.strip() != "", "first.home_name", f"localName {name!r}")
PY
)
while read -r verdict name detail; do check "$name" "$verdict" "$detail"; done <<<"$verdicts"
stop_program
check_no_crash first "$out/first.log"

# ---------------------------------------------------------------- second start -
watched="termsAcceptedVersion termsAcceptedAt crashReporting setupDone localLat localLon localName"
remembered=$(for key in $watched; do json_field "$settings" "$key"; done)
# The stand-in writes a request's line once it is answered, so the long-lived stream shows
# only when it ends; the challenge that opens it is answered at once.
feed_lines() { grep -cE "^standin: [A-Z]+ /v2/feeds/$1 " "$standin_log"; }
challenges_before=$(feed_lines challenge)
streams_before=$(feed_lines stream)
start_program "$program" "$data" "$out/second.log"
challenged() { (($(feed_lines challenge) > challenges_before)); }
wait_for 120 challenged || echo "first_run: no feed challenge on the second start" >&2
wait_for 60 program_window >/dev/null && settled_shot second_start
now=$(for key in $watched; do json_field "$settings" "$key"; done)
if [[ $now == "$remembered" ]]; then
  check second.settings_kept ok "$(echo "$now" | tr '\n' ' ')"
else
  check second.settings_kept fail "before: $(echo "$remembered" | tr '\n' ' ') after: $(echo "$now" | tr '\n' ' ')"
fi
stop_program
if challenged && wait_for 10 bash -c "(( \$(grep -cE '^standin: [A-Z]+ /v2/feeds/stream ' '$standin_log') > $streams_before ))"; then
  check second.feed ok "the feed was reached without any key"
else
  check second.feed fail "no feed challenge and stream on the second start (see $standin_log)"
fi
check_no_crash second "$out/second.log"

if ((failures)); then
  echo "first_run: checks failed; files in $out"
  exit 1
fi
echo "first_run: every check passed; files in $out"
