#!/usr/bin/env bash
# Watches NHK Live (home page 5) through the whole program on a private desktop (Xvfb with
# openbox, a PulseAudio null sink) against the local stand-in, which streams the test film as
# live television (tools/e2e/live_video.json): the picture matches a frame ffmpeg decodes from
# the film and keeps moving, the sound reaches the sink, leaving the page makes the client close
# the stand-in's media stream, a stream of garbage packets shows the failure overlay with the
# player's message, Retry plays the film again, and a live HLS playlist cut from the film, served
# on 127.0.0.1 and set as the page's own URL through its dialog, plays until the page is left.
#   live_video.sh BUILD_DIR [OUT_DIR]
# BUILD_DIR holds bin/varnek; OUT_DIR (default BUILD_DIR/e2e/live_video) receives the logs, the
# screenshots and the recording. Prints one line per check; exits non-zero when one fails.
set -uo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
readonly rate=16000             # recording sample rate, mono s16le
readonly live_tint=e879f9       # the NHK Live tile's icon on the menu page
# Every wait is far above what an idle machine needs: the program runs under the sanitizers
# beside other work, and the player decodes in software.
readonly ceiling_s=90

e2e_name=live_video
# shellcheck source=lib/desktop.sh
source "$here/lib/desktop.sh"
begin_run -- "$@"
film="$repo/tools/standin/fixtures/media/bbb_360p_6s.mp4"

require_tools Xvfb openbox pulseaudio pactl parec import convert xdotool xprop xwininfo ffmpeg \
  curl node python3
checks() { python3 "$here/e2e_live_checks.py" "$@"; }
# Decoded before any clock runs: the first comparison would otherwise pay for it.
checks frames "$film" "$out/film.rgb" || die "ffmpeg cannot decode $film"
make_runtime
start_desktop 1600x900
start_pulseaudio "$rate"
parec -d varnek_e2e.monitor --raw --format=s16le --rate=$rate --channels=1 --latency-msec=20 \
  >"$out/sound.raw" 2>"$out/parec.log" &
started+=($!)
wait_for 10 test -s "$out/sound.raw" || die "parec records nothing"

start_standin "$repo" "$here/live_video.json"
# The live HLS playlist: the film cut into 2 s segments as its SOURCE note does, paced and looped
# by ffmpeg, which keeps a window of three and deletes the older ones; a plain HTTP server on
# 127.0.0.1 serves the folder. Started now, so that the window is full when it is asked for.
hls="$out/hls"
mkdir -p "$hls"
ffmpeg -v error -nostdin -re -stream_loop -1 -i "$film" -map 0 -c copy -f hls -hls_time 2 \
  -hls_list_size 3 -hls_flags delete_segments+temp_file -hls_segment_filename "$hls/segment_%03d.ts" \
  "$hls/live.m3u8" 2>"$out/hls_ffmpeg.log" &
started+=($!)
python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$hls" >"$out/hls_server.ready" \
  2>"$out/hls_server.log" &
started+=($!)
data="$out/data"
mkdir -p "$data/data"
printf '{"setupDone":true,"termsAcceptedVersion":5,"termsAcceptedAt":"%s","localName":"高知市","localLat":"33.5597","localLon":"133.5311"}' \
  "$(date -u +%Y-%m-%dT%H:%M:%S.000Z)" >"$data/data/settings.json"
log="$out/console.log"
# The program's lines carry their time: the view logs the first frame it takes from each player.
e2e_env=("QT_MESSAGE_PATTERN=%{time yyyy-MM-dd HH:mm:ss.zzz} %{message}")
start_program "$program" "$data" "$log"
wait_for 300 program_window >/dev/null || die "the program's window never appeared (see $log)"
window=$(program_window)

shot() { import -window "$window" "$out/$1.png" 2>>"$out/import.log"; }
click() {  # click X Y: in the program's window
  xdotool windowactivate --sync "$window" >/dev/null 2>&1
  xdotool mousemove --window "$window" --sync "$1" "$2" click 1
}
# The rail's destinations, top to bottom: Map, Earthquake, Tsunami, Menu.
rail_click() {
  local geometry
  geometry=$(rail_point "$1") || die "no rail destination $1"
  # shellcheck disable=SC2086 # two numbers
  click $geometry
}
rail_point() { echo "40 $((152 + 68 * $1))"; }

# open_live NAME: from any page, the menu's NHK Live tile; sets live_opened_at.
open_live() {
  local tile
  # Clicked again on every look: a click while the window still starts up may go nowhere.
  find_tile() {
    rail_click 3
    # The tile lies below the fold of a small window.
    xdotool mousemove --window "$window" --sync 670 500 click --repeat 10 --delay 50 5
    sleep 0.5
    shot "$1_menu" && tile=$(checks point "$out/$1_menu.png" "$live_tint")
  }
  wait_for "$ceiling_s" find_tile "$1" || die "$1: no NHK Live tile on the menu (see $out/$1_menu.png)"
  # shellcheck disable=SC2086 # two numbers
  click $tile
  live_opened_at=$(now_ms)
}
# shows_film NAME: the page's picture matches the film's; sets shown_at, when the shot was taken.
shows_film() {
  shown_at=$(now_ms)
  shot "$1" && checks video "$out/$1.png" "$film" "$out/film.rgb" >"$out/$1.match"
}
# first_frame_after MS: how long after that moment (ms since the epoch) the page's view took its
# first frame from a player, by the program's log.
first_frame_after() {
  local day time stamp
  while read -r day time _; do
    stamp=$(date -d "$day $time" +%s%3N)
    if ((stamp >= $1)); then
      echo "$((stamp - $1))"
      return 0
    fi
  done < <(grep -E '^[0-9-]+ [0-9:.]+ video frames:' "$log")
  echo "?"
  return 1
}
# media_streams: the stand-in's media.nhk streams as "closedBy" words, oldest first.
media_streams() {
  standin_state | python3 -c 'import json, sys
print(" ".join(str(s["closedBy"]) for s in json.load(sys.stdin)["streams"] if s["scope"] == "media.nhk"))'
}
last_closed_by_client() { [[ $(media_streams) =~ client$ ]]; }

# ---------------------------------------------------------------- the film plays --
wait_for "$ceiling_s" screen_settled || echo "live_video: the screen kept changing" >&2
shot home
sound_start=$(stat -c %s "$out/sound.raw")
# The film: the page connects again by itself when a stream breaks after playing, and must
# find the film then too, so the stages pick the stand-in's connections rather than count them.
standin_control connections '{"media.nhk": 1}' || die "the stand-in took no connection number"
open_live first
if wait_for "$ceiling_s" shows_film playing; then
  check film.picture ok "first frame $(first_frame_after "$live_opened_at") ms after the tile, on the screen" \
    "by $((shown_at - live_opened_at)) ms: $(cat "$out/playing.match")"
else
  check film.picture fail "$(cat "$out/playing.match" 2>/dev/null) (see $out/playing.png)"
fi
# keeps_playing NAME SHOT: a later shot shows another frame of the film than SHOT. Taken again
# every 2 s: the film opens on a still scene, whose frames a short while apart match one frame,
# and on a loaded machine the picture may show the first frame a while before it plays.
keeps_playing() {
  local moved
  moved_on() {
    sleep 2
    shot "$1_later" &&
      moved=$(checks moving "$out/$1.png" "$out/$1_later.png" "$film" "$out/film.rgb")
  }
  if wait_for 20 moved_on "$2"; then
    check "$1.moving" ok "$moved"
  else
    check "$1.moving" fail "$moved (see $out/$2.png, $out/$2_later.png)"
  fi
}
keeps_playing film playing
heard() {
  tail -c +"$((sound_start + 1))" "$out/sound.raw" >"$out/sound_live.raw" &&
    checks sound "$out/sound_live.raw" "$rate" >"$out/sound.verdict"
}
if wait_for "$ceiling_s" heard; then
  check film.sound ok "$(cat "$out/sound.verdict")"
else
  check film.sound fail "$(cat "$out/sound.verdict") on the null sink"
fi

# ---------------------------------------------------------------- leaving -------
rail_click 0
if wait_for "$ceiling_s" last_closed_by_client; then
  check leave.stream_closed ok "media.nhk streams closed by: $(media_streams)"
else
  check leave.stream_closed fail "media.nhk streams closed by: $(media_streams)"
fi

# ---------------------------------------------------------------- garbage -------
# The stand-in's first media stream is garbage packets, then its end; Retry gets the film.
standin_control connections '{"media.nhk": 0}' || die "the stand-in took no connection number"
open_live garbage
failure_shown() { shot failure && checks failure "$out/failure.png" >"$out/failure.verdict"; }
if wait_for "$ceiling_s" failure_shown; then
  check garbage.overlay ok "$(tr '\n' ' ' <"$out/failure.verdict")"
else
  check garbage.overlay fail "$(tr '\n' ' ' <"$out/failure.verdict") (see $out/failure.png)"
fi
# Icon, title and the player's message above the button.
if grep -q '; 3 bands above it' "$out/failure.verdict"; then
  check garbage.message ok "the overlay carries a detail line"
else
  check garbage.message fail "no detail line under the title (see $out/failure.png)"
fi

# ---------------------------------------------------------------- retry ---------
retry=$(sed -n 's/^retry \([0-9]*\) \([0-9]*\);.*/\1 \2/p' "$out/failure.verdict")
if [[ -n $retry ]]; then
  # shellcheck disable=SC2086 # two numbers
  click $retry
  retried_at=$(now_ms)
  if wait_for "$ceiling_s" shows_film retried; then
    check retry.picture ok "first frame $(first_frame_after "$retried_at") ms after Retry, on the screen" \
      "by $((shown_at - retried_at)) ms: $(cat "$out/retried.match")"
  else
    check retry.picture fail "$(cat "$out/retried.match" 2>/dev/null) (see $out/retried.png)"
  fi
  keeps_playing retry retried
else
  check retry.picture fail "no Retry button found"
fi
rail_click 0
if wait_for "$ceiling_s" last_closed_by_client; then
  check retry.stream_closed ok "media.nhk streams closed by: $(media_streams)"
else
  check retry.stream_closed fail "media.nhk streams closed by: $(media_streams)"
fi

# ---------------------------------------------------------------- custom URL ----
hls_port=$(sed -n 's/^Serving HTTP on 127\.0\.0\.1 port \([0-9]*\).*/\1/p' "$out/hls_server.ready")
[[ -n $hls_port ]] || die "the HLS server did not start (see $out/hls_server.log)"
hls_url="http://127.0.0.1:$hls_port/live.m3u8"
window_full() { (($(grep -c '^segment_' "$hls/live.m3u8" 2>/dev/null) == 3)); }
wait_for "$ceiling_s" window_full || die "ffmpeg made no live playlist (see $out/hls_ffmpeg.log)"
# segments_fetched: the segments the HTTP server has handed out, oldest first.
segments_fetched() { sed -n 's/.*"GET \/\(segment_[0-9]*\.ts\) .*/\1/p' "$out/hls_server.log"; }
# The feed plays first: the change of source must let it go.
feed_streams=$(media_streams | wc -w)
open_live hls
wait_for "$ceiling_s" shows_film hls_feed || echo "live_video: the feed did not play before the URL was set" >&2
# The link button ends the page's top bar, under the window's own bars.
link_point() { echo "$(($(xwininfo -id "$window" | sed -n 's/^ *Width: //p') - 28)) 129"; }
# A tap while the page's bars are hidden only shows them: clicked until the dialog opens.
source_dialog_opened() {
  # shellcheck disable=SC2046 # two numbers
  click $(link_point)
  wait_for 3 program_window "$window" >/dev/null
}
if wait_for "$ceiling_s" source_dialog_opened; then
  dialog=$(program_window "$window")
  # The field has the focus and no text (the page plays the feed).
  xdotool windowactivate --sync "$dialog" >/dev/null 2>&1
  xdotool type --delay 20 "$hls_url"
  import -window "$dialog" "$out/source_dialog.png" 2>>"$out/import.log"
  # No button takes Enter, and keys to reach Confirm were lost now and then on a loaded machine:
  # Confirm, the first of the two buttons at the dialog's bottom right, is clicked where it sits
  # until the dialog has gone.
  confirm_point() {
    xwininfo -id "$dialog" | awk '/^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print w - 137, h - 27 }'
  }
  dialog_gone() { ! program_window "$window" >/dev/null; }
  source_confirmed() {
    # shellcheck disable=SC2046 # two numbers
    xdotool mousemove --window "$dialog" $(confirm_point) click 1 >/dev/null 2>&1
    wait_for 3 dialog_gone
  }
  wait_for "$ceiling_s" source_confirmed || echo "live_video: the source dialog did not close" >&2
  confirmed_at=$(now_ms)
  # Only once the new player's frames reach the page: until the keys are taken, the feed plays.
  hls_shown() { first_frame_after "$confirmed_at" >/dev/null && shows_film hls; }
  if wait_for "$ceiling_s" hls_shown; then
    check hls.picture ok "first frame $(first_frame_after "$confirmed_at") ms after Confirm, on the" \
      "screen by $((shown_at - confirmed_at)) ms: $(cat "$out/hls.match")"
  else
    check hls.picture fail "$(cat "$out/hls.match" 2>/dev/null) (see $out/hls.png, $out/source_dialog.png)"
  fi
  keeps_playing hls hls
  # The picture is the playlist's, not the feed's: the page let the feed go and fetches segments.
  if (($(media_streams | wc -w) > feed_streams)) && last_closed_by_client &&
    (($(segments_fetched | wc -l) >= 2)); then
    check hls.source ok "$(segments_fetched | wc -l) segments fetched," \
      "$(segments_fetched | head -n1) to $(segments_fetched | tail -n1); media.nhk streams closed by: $(media_streams)"
  else
    check hls.source fail "segments fetched: $(segments_fetched | tr '\n' ' '); media.nhk streams closed by: $(media_streams)"
  fi
else
  shot hls_menu
  check hls.picture fail "the link button opened no dialog (see $out/hls_menu.png)"
fi
# Leaving the page ends its player: the playlist is no longer fetched. A live player asks for
# it again within a segment's time, 2 s.
hls_requests() { grep -c '"GET /' "$out/hls_server.log"; }
fetches_stopped() {
  local before
  before=$(hls_requests)
  sleep 6
  (($(hls_requests) == before))
}
rail_click 0
if wait_for "$ceiling_s" fetches_stopped; then
  check hls.stopped ok "no request for 6 s after leaving; last: $(grep '"GET /' "$out/hls_server.log" | tail -n1)"
else
  check hls.stopped fail "the playlist was still fetched $ceiling_s s after leaving (see $out/hls_server.log)"
fi

stop_program
check_no_crash live_video "$log"
if ((failures)); then
  echo "live_video: checks failed; files in $out"
  exit 1
fi
echo "live_video: every check passed; files in $out"
