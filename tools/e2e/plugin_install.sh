#!/usr/bin/env bash
# A user installs a plugin, on a private desktop (Xvfb with openbox), as a new user would after
# the demo sign-in: the menu's plugin page, "安装 .vke", the path of the sample's process plugin
# packed as a .vke typed in, the permissions it asks for allowed; then its shapes on the map, its
# metrics in the page's preview, and its removal by the tile's uninstall button. Checks what the
# program says of its plugins on the console in a demo run (its plugin and plugin data lines),
# the plugin's folder and the recorded consent, the map's pixels under the plugin's colour, and
# that nothing crashed.
#   plugin_install.sh BUILD_DIR [OUT_DIR]
# BUILD_DIR holds bin/varnek and bin/varnek_plugin_sample (the sample's program, which the
# plugin runs); OUT_DIR (default BUILD_DIR/e2e/plugin_install) receives the logs, the data folder,
# the package and the screenshots (home, menu, plugins, install_dialog, consent, installed,
# map_before, map_overlays, tile_expanded, uninstall_dialog, uninstalled and the steps between). Prints one line per check; exits
# non-zero when one fails.
set -uo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
readonly plugin_id=sample-process
# Where the window is put, and where its controls are in it at that size (logical pixels from
# its top-left corner): the navigation rail's map and menu entries, the menu's plugin entry, and
# on the plugin page its back and install buttons and the first tile's expand and uninstall
# buttons.
readonly window_w=1440 window_h=860
readonly rail_map_xy="40 140" rail_menu_xy="40 350" menu_plugins_xy="830 429"
readonly page_back_xy="47 39" page_install_xy="78 113"
readonly tile_expand_xy="1382 176" tile_uninstall_xy="326 274"

e2e_name=plugin_install
# shellcheck source=lib/desktop.sh
source "$here/lib/desktop.sh"
begin_run -- "$@"
sample="$repo/app/tests/plugin_runtime/data/sample"

require_tools Xvfb openbox xdotool xprop import convert node python3
[[ -x $build_dir/bin/varnek_plugin_sample ]] ||
  die "$build_dir/bin/varnek_plugin_sample is missing; build the varnek_plugin_sample target first"
data="$out/run/data"
log="$out/program.log"
make_runtime

# The sample's process plugin as a package: its manifest and the messages its program prints.
package="$out/sample-process.vke"
python3 - "$sample/process/plugin.json" "$sample/messages.ndjson" "$package" <<'PY' ||
import sys, zipfile
with zipfile.ZipFile(sys.argv[3], "w", zipfile.ZIP_DEFLATED) as package:
    package.write(sys.argv[1], "plugin.json")
    package.write(sys.argv[2], "messages.ndjson")
PY
  die "cannot pack $package"

# Terms accepted and set up, at home in 輪島, where the sample's shapes lie.
mkdir -p "$data/data"
printf '{"setupDone":true,"termsAcceptedVersion":5,"termsAcceptedAt":"%s","localName":"輪島","localLat":"37.3900","localLon":"136.9000"}' \
  "$(date -u +%Y-%m-%dT%H:%M:%S.000Z)" >"$data/data/settings.json"

start_desktop 1600x900
start_standin "$repo" "$here/plugin_install.json"
# The plugin names its program without a folder: it is found in PATH, as a user's would be.
e2e_env=(PATH="$build_dir/bin:$PATH")
start_program "$program" "$data" "$log"
wait_for 120 program_window >/dev/null || die "the program's window never appeared (see $log)"
window=$(program_window)
xdotool windowmove --sync "$window" 0 0 windowsize --sync "$window" "$window_w" "$window_h"

grab() { import -window root "$out/$1.png" 2>>"$out/import.log"; }
settled_grab() {  # settled_grab NAME: once the screen stops changing (at most 15 s)
  wait_for 15 screen_settled || echo "$e2e_name: the screen kept changing before $1" >&2
  grab "$1"
}
screen_sum() { import -window root rgb:- 2>/dev/null | md5sum; }
screen_differs_from() { [[ $(screen_sum) != "$1" ]]; }
# step NAME COMMAND...: runs the command (a click, keys), waits until the screen shows something
# else and then stops changing, however slow the machine, and grabs it as NAME.
step() {
  local name=$1 before
  shift
  before=$(screen_sum)
  "$@"
  wait_for 60 screen_differs_from "$before" ||
    echo "$e2e_name: the screen did not change after $* (see $name.png)" >&2
  settled_grab "$name"
}
click() {  # click "X Y": one left click at that point of the window
  local x y
  read -r x y <<<"$1"
  xdotool mousemove --window "$window" --sync "$x" "$y" click 1
}
keys() {  # keys KEY...: typed into the program's window
  xdotool windowactivate --sync "$window" >/dev/null 2>&1
  xdotool key --clearmodifiers --delay 100 "$@"
}
said() { grep -qF -- "$1" "$log"; }  # said LINE: the program wrote this console line
plugin_folder() { find "$data" -path "*/plugins/$plugin_id" -type d -print -quit; }

# ---------------------------------------------------------------- home ---------
# The feed's challenge comes once the sign-in is through and the home screen runs.
challenged() { grep -qE '^standin: [A-Z]+ /v2/feeds/challenge ' "$standin_log"; }
wait_for 180 challenged || die "the home screen never reached the feed (see $log and $standin_log)"
settled_grab home
# The home screen shows the map already; the click only makes sure of it.
click "$rail_map_xy"
settled_grab map_before

# ---------------------------------------------------------------- install ------
step menu click "$rail_menu_xy"
step plugins click "$menu_plugins_xy"
step install_dialog click "$page_install_xy"
# The dialog's field has the focus; Enter presses its default button, "安装".
xdotool type --delay 20 "$package"
step consent keys Return
# The consent dialog: "允许并启用" is its default button.
keys Return

enabled_line="demo: plugin $plugin_id on ok"
# The sample's five shapes and its region, and its two metrics; its events and cards grow as its
# rule derives more from its lines.
data_line="6 overlays, [0-9]+ cards, metrics: PGA=12.5gal, PGV=0.8cm/s"
shows_data() { grep -qE "^demo: plugin data .*$data_line\$" "$log"; }
if wait_for 120 said "$enabled_line"; then
  check install.running ok "\"$enabled_line\""
else
  check install.running fail "no \"$enabled_line\" (see $log and $out/consent.png)"
fi
if wait_for 60 shows_data; then
  check install.data ok "\"$(grep -E "^demo: plugin data .*$data_line\$" "$log" | tail -n1)\""
else
  check install.data fail "no data line ending \"$data_line\"; last: $(grep '^demo: plugin data' "$log" | tail -n1)"
fi
folder=$(plugin_folder)
if [[ -n $folder && -f $folder/plugin.json && -f $folder/messages.ndjson ]]; then
  check install.folder ok "${folder#"$out/"} holds the package's files"
else
  check install.folder fail "no plugin folder with plugin.json and messages.ndjson under $data"
fi
consent_file=$(find "$data" -name plugins_consent.json -print -quit)
if [[ -n $consent_file ]] && grep -q "$plugin_id" "$consent_file"; then
  check install.consent ok "${consent_file#"$out/"} records $plugin_id"
else
  check install.consent fail "no plugins_consent.json naming $plugin_id under $data"
fi
settled_grab installed

# ---------------------------------------------------------------- the map ------
step menu_again click "$page_back_xy"
step map_overlays click "$rail_map_xy"
verdict=$(python3 "$here/e2e_plugin_pixels.py" "$out/map_before.png" "$out/map_overlays.png")
check map.overlays "${verdict%% *}" "${verdict#* }"

# ---------------------------------------------------------------- uninstall ----
step menu_third click "$rail_menu_xy"
step plugins_again click "$menu_plugins_xy"
step tile_expanded click "$tile_expand_xy"
step uninstall_dialog click "$tile_uninstall_xy"
# "卸载" is the confirmation's default button.
keys Return
removed_line="demo: plugin $plugin_id removed"
if wait_for 60 said "$removed_line"; then
  check uninstall.removed ok "\"$removed_line\""
else
  check uninstall.removed fail "no \"$removed_line\" (see $log and $out/uninstall_dialog.png)"
fi
empty_line="demo: plugin data 0 events, 0 stations, 0 overlays, 0 cards, metrics: none"
if wait_for 30 said "$empty_line"; then
  check uninstall.data ok "\"$empty_line\""
else
  check uninstall.data fail "no \"$empty_line\"; last: $(grep '^demo: plugin data' "$log" | tail -n1)"
fi
no_folder() { [[ -z $(plugin_folder) ]]; }
if wait_for 30 no_folder; then
  check uninstall.folder ok "no $plugin_id folder left under ${data#"$out/"}"
else
  check uninstall.folder fail "$(plugin_folder) is still there"
fi
settled_grab uninstalled

stop_program
check_no_crash program "$log"
if ((failures)); then
  echo "$e2e_name: checks failed; files in $out"
  exit 1
fi
echo "$e2e_name: every check passed; files in $out"
