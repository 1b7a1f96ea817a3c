#!/usr/bin/env bash
# End-to-end tests of the runtime: the real program under a private Xvfb
# display, packages built with saverkit, input through xdotool.
#
#   run_e2e.sh SAVER SAVERKIT E2E_HELPER [GROUP...]
#
# Without a GROUP it runs the main cases; with one it runs only the cases of
# each tests/e2e/GROUP_cases.sh (the hostile-input groups run as tests of
# their own, beside the main one).
# Every wait has a deadline and polls its condition; nothing sleeps and hopes.
set -u

if [ $# -lt 3 ]; then
  echo "usage: $0 SAVER SAVERKIT E2E_HELPER [GROUP...]" >&2
  exit 2
fi
SAVER=$(readlink -f "$1")
SAVERKIT=$(readlink -f "$2")
HELPER=$(readlink -f "$3")
HERE=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/saver-e2e.XXXXXX")
XVFB_PID=""
STARTED_PIDS=()
FAILURES=0

cleanup() {
  local pid
  for pid in "${STARTED_PIDS[@]}"; do kill "$pid" 2>/dev/null; done
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

# ---- the user's folders -----------------------------------------------------
# HOME and every XDG folder are the test's own, whatever the caller set; the
# caller's desktop and session bus are out of reach (no wallpaper of theirs
# changes). The cases find the data folder at $HOME/.local/share.
mkdir -m 700 "$WORK/run" "$WORK/home"
export HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK/run" XDG_CONFIG_HOME="$WORK/home/config" \
       XDG_DATA_HOME="$WORK/home/.local/share" XDG_CACHE_HOME="$WORK/home/.cache" \
       XDG_STATE_HOME="$WORK/home/.local/state" DBUS_SESSION_BUS_ADDRESS="unix:path=$WORK/run/no-bus"
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# wait_for SECONDS COMMAND...: true as soon as COMMAND succeeds, false at the deadline.
# The long waits (10 s and more) are for programs starting and ending, which a
# loaded machine (sanitizers, tests running side by side) slows down: they
# stretch by E2E_PATIENCE (3). The short waits time the show itself and stay.
wait_for() {
  local seconds=$1
  (( seconds >= 10 )) && seconds=$(( seconds * ${E2E_PATIENCE:-3} ))
  local deadline=$(( $(now_ms) + seconds * 1000 ))
  shift
  while true; do
    "$@" >/dev/null 2>&1 && return 0
    [ "$(now_ms)" -ge "$deadline" ] && return 1
    sleep 0.05
  done
}

# start NAME COMMAND...: runs COMMAND in the background; its pid is in $LAST_PID.
start() {
  local name=${1//[^A-Za-z0-9._-]/_}
  shift
  # fd 4 is the preview host's lifeline: no other program may hold it open.
  "$@" >"$WORK/$name.out" 2>&1 4>&- &
  LAST_PID=$!
  STARTED_PIDS+=("$LAST_PID")
}

# wait_exit PID SECONDS: waits for the process to end; its exit code is in $EXIT_CODE.
wait_exit() {
  EXIT_CODE=""
  if ! wait_for "$2" bash -c "! kill -0 $1"; then
    kill "$1" 2>/dev/null
    wait "$1" 2>/dev/null
    return 1
  fi
  wait "$1"
  EXIT_CODE=$?
  return 0
}

pass() { echo "ok - $1"; }
fail() {
  echo "not ok - $1: $2"
  FAILURES=$((FAILURES + 1))
}

# The window whose whole name is $1 (first match), in $FOUND_WINDOW.
find_window() {
  FOUND_WINDOW=$(xdotool search --name "^$1\$" 2>/dev/null | head -n 1)
  [ -n "$FOUND_WINDOW" ]
}

pixel_is() { [ "$("$HELPER" pixel "$1" "$2" 2>/dev/null)" = "$3" ]; }
trace_has() { grep -qxF "$1" "$SAVER_DEBUG_LOG" 2>/dev/null; }
trace_has_prefix() { grep -q "^$1" "$SAVER_DEBUG_LOG" 2>/dev/null; }
# first_item_skipped_quietly ERR: item 0 was refused as "cannot be decoded"
# and for no other reason, and ERR (the runtime's standard error) holds
# nothing but Qt's XDG_RUNTIME_DIR note. Prints what is wrong otherwise.
first_item_skipped_quietly() {
  local count noise
  count=$(grep -c "^Item 0 not shown: item 0 cannot be decoded$" "$SAVER_DEBUG_LOG")
  [ "$count" -ge 1 ] || { echo "no trace line for the cut picture"; return 1; }
  [ "$(grep -c '^Item 0 not shown' "$SAVER_DEBUG_LOG")" = "$count" ] ||
    { grep '^Item 0 not shown' "$SAVER_DEBUG_LOG" | sort -u | head -n 3; return 1; }
  noise=$(grep -v 'XDG_RUNTIME_DIR' "$1")
  [ -z "$noise" ] || { echo "standard error: $(echo "$noise" | head -n 3)"; return 1; }
}
geometry_of() { xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width/{w=$2} /Height/{h=$2} END{print w "x" h "+" x "+" y}'; }
child_of() { xwininfo -children -id "$1" 2>/dev/null | awk -v size="$2" '$0 ~ size {print $1; exit}'; }

# ---- the display ----------------------------------------------------------
# Other test runs on this machine may not see our lock files but share the
# abstract X socket names, so a display number of our own is drawn at random
# (a taken number makes Xvfb fail, and the next one is tried). Xvfb reports
# the number once it is ready.
for attempt in 1 2 3 4 5 6 7 8; do
  : >"$WORK/display"
  Xvfb ":$((100 + RANDOM % 800))" -displayfd 3 -screen 0 640x480x24 -nolisten tcp -noreset 3>"$WORK/display" 2>"$WORK/xvfb.log" &
  XVFB_PID=$!
  wait_for 10 bash -c "test -s '$WORK/display' || ! kill -0 $XVFB_PID" && test -s "$WORK/display" && break
  kill "$XVFB_PID" 2>/dev/null
  XVFB_PID=""
done
if [ -z "$XVFB_PID" ]; then
  echo "Bail out! Xvfb did not start"; cat "$WORK/xvfb.log"; exit 1
fi
export DISPLAY=":$(head -n 1 "$WORK/display")"
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb
export LSAN_OPTIONS="suppressions=$HERE/lsan.supp:print_suppressions=0"
export SAVER_DEBUG_LOG="$WORK/trace.log"

# ---- fixtures ----------------------------------------------------------------
"$HELPER" picture "$WORK/red.png" 200 100 '#ff0000' || { echo "Bail out! no picture"; exit 1; }
"$HELPER" picture "$WORK/green.bmp" 64 48 '#00ff00' || { echo "Bail out! no preview"; exit 1; }
# BackColor and BackColor2 0x00FF0000 are blue (0x00BBGGRR): a one-colour gradient.
make_package() {  # make_package OUT ALLOW_STAND_ALONE
  cat >"$WORK/manifest.json" <<JSON
{"header": {"BackColor": 16711680, "BackColor2": 16711680, "DefaultSeconds": 5, "AllowStandAlone": $2},
 "texts": {"0": "Holiday"},
 "items": [{"file": "red.png", "compress": true}],
 "preview": "green.bmp"}
JSON
  "$SAVERKIT" pack "$WORK/manifest.json" --runtime "$SAVER" -o "$1" >"$WORK/pack.out" 2>&1 ||
    { echo "Bail out! saverkit pack failed"; cat "$WORK/pack.out"; exit 1; }
}
# Two pictures that take turns every second.
"$HELPER" picture "$WORK/yellow.png" 200 100 '#ffff00' || { echo "Bail out! no picture"; exit 1; }
make_show_package() {  # make_show_package OUT ALLOW_STAND_ALONE
  cat >"$WORK/show.json" <<JSON
{"header": {"BackColor": 16711680, "BackColor2": 16711680, "DefaultSeconds": 1, "AllowStandAlone": $2},
 "texts": {"0": "Slides"},
 "items": [{"file": "red.png"}, {"file": "yellow.png"}]}
JSON
  "$SAVERKIT" pack "$WORK/show.json" --runtime "$SAVER" -o "$1" >"$WORK/pack.out" 2>&1 ||
    { echo "Bail out! saverkit pack failed"; cat "$WORK/pack.out"; exit 1; }
}
make_show_package "$WORK/slides.scr" false
# F2 exports the wallpaper and every other key ends the show.
cat >"$WORK/wallpaper.json" <<JSON
{"header": {"BackColor": 16711680, "BackColor2": 16711680, "DefaultSeconds": 60, "WallpaperKey": true,
            "DefaultExitKeyboard": true, "DefaultExitESC": true},
 "texts": {"0": "Wallpaper"},
 "items": [{"file": "red.png"}]}
JSON
"$SAVERKIT" pack "$WORK/wallpaper.json" --runtime "$SAVER" -o "$WORK/wallpaper.scr" >"$WORK/pack.out" 2>&1 ||
  { echo "Bail out! saverkit pack failed"; cat "$WORK/pack.out"; exit 1; }
make_show_package "$WORK/slides.exe" true
# make_exit_package OUT NAME SECONDS MOVE BUTTON KEYBOARD ESC: two pictures and the four exit settings.
make_exit_package() {
  cat >"$WORK/exit.json" <<JSON
{"header": {"BackColor": 16711680, "BackColor2": 16711680, "DefaultSeconds": $3, "AllowStandAlone": true,
            "DefaultExitMouseMove": $4, "DefaultExitMouseButton": $5, "DefaultExitKeyboard": $6, "DefaultExitESC": $7},
 "texts": {"0": "$2"},
 "items": [{"file": "red.png"}, {"file": "yellow.png"}]}
JSON
  "$SAVERKIT" pack "$WORK/exit.json" --runtime "$SAVER" -o "$1" >"$WORK/pack.out" 2>&1 ||
    { echo "Bail out! saverkit pack failed"; cat "$WORK/pack.out"; exit 1; }
}
make_exit_package "$WORK/moves.scr" Moves 100 true false false false
# make_wipe_package OUT: two pictures that change every second through
# "Unfold From Left" (effect 23, text slot 17) at speed 3 (6000 ms).
make_wipe_package() {
  cat >"$WORK/wipe.json" <<JSON
{"header": {"BackColor": 16711680, "BackColor2": 16711680, "DefaultSeconds": 1, "DefaultEffectSpeed": 3,
            "DefaultExitESC": true},
 "texts": {"0": "Wipe", "17": "\\u0017"},
 "items": [{"file": "red.png"}, {"file": "yellow.png"}]}
JSON
  "$SAVERKIT" pack "$WORK/wipe.json" --runtime "$SAVER" -o "$1" >"$WORK/pack.out" 2>&1 ||
    { echo "Bail out! saverkit pack failed"; cat "$WORK/pack.out"; exit 1; }
}
make_wipe_package "$WORK/wipe.scr"
# make_motion_package OUT: one picture, centred at its size, that grows and turns slowly.
make_motion_package() {
  cat >"$WORK/motion.json" <<JSON
{"header": {"BackColor": 16711680, "BackColor2": 16711680, "DefaultSeconds": 5, "DefaultStretch": 2,
            "SlideZoomTilt": true, "DefaultExitESC": true},
 "texts": {"0": "Motion"},
 "items": [{"file": "red.png"}]}
JSON
  "$SAVERKIT" pack "$WORK/motion.json" --runtime "$SAVER" -o "$1" >"$WORK/pack.out" 2>&1 ||
    { echo "Bail out! saverkit pack failed"; cat "$WORK/pack.out"; exit 1; }
}
make_motion_package "$WORK/motion.scr"
# A 100x100 cyan clock face at the bottom right, 10 pixels from the edges, over
# two pictures that change every second.
"$HELPER" picture "$WORK/face.png" 100 100 '#00ffff' || { echo "Bail out! no picture"; exit 1; }
cat >"$WORK/clock.json" <<JSON
{"header": {"BackColor": 16711680, "BackColor2": 16711680, "DefaultSeconds": 1, "DefaultExitESC": true},
 "texts": {"0": "Clock"},
 "items": [{"file": "red.png"}, {"file": "yellow.png"}],
 "resources": {"o:clock:face": {"file": "face.png"}, "o:clock:position": {"int32": 5},
               "o:clock:spacing": {"int32": 10}}}
JSON
"$SAVERKIT" pack "$WORK/clock.json" --runtime "$SAVER" -o "$WORK/clock.scr" >"$WORK/pack.out" 2>&1 ||
  { echo "Bail out! saverkit pack failed"; cat "$WORK/pack.out"; exit 1; }
# The same clock with a square red second hand over one still slide: the
# hand's corners turn with every second.
"$HELPER" picture "$WORK/hand.png" 100 100 '#ff0000' || { echo "Bail out! no picture"; exit 1; }
cat >"$WORK/ticking.json" <<JSON
{"header": {"BackColor": 16711680, "BackColor2": 16711680, "DefaultSeconds": 60, "DefaultExitESC": true},
 "texts": {"0": "Ticking"},
 "items": [{"file": "red.png"}],
 "resources": {"o:clock:face": {"file": "face.png"}, "o:clock:hand sec": {"file": "hand.png"},
               "o:clock:position": {"int32": 5}, "o:clock:spacing": {"int32": 10}}}
JSON
"$SAVERKIT" pack "$WORK/ticking.json" --runtime "$SAVER" -o "$WORK/ticking.scr" >"$WORK/pack.out" 2>&1 ||
  { echo "Bail out! saverkit pack failed"; cat "$WORK/pack.out"; exit 1; }
# make_odd_package OUT NAME ORDER INTRO ITEMS_JSON: packages the show must survive.
make_odd_package() {
  cat >"$WORK/odd.json" <<JSON
{"header": {"BackColor": 16711680, "BackColor2": 16711680, "DefaultSeconds": 1, "DefaultDisplayOrder": $3,
            "IntroItem": $4, "DefaultExitESC": true},
 "texts": {"0": "$2"},
 "items": $5}
JSON
  "$SAVERKIT" pack "$WORK/odd.json" --allow-out-of-range --runtime "$SAVER" -o "$1" >"$WORK/pack.out" 2>&1 ||
    { echo "Bail out! saverkit pack failed"; cat "$WORK/pack.out"; exit 1; }
}
TWO_ITEMS='[{"file": "red.png"}, {"file": "yellow.png"}]'
make_odd_package "$WORK/empty.scr" Empty 0 false '[]'
make_odd_package "$WORK/single.scr" Single 0 false '[{"file": "red.png"}]'
make_odd_package "$WORK/order7.scr" Order7 7 true "$TWO_ITEMS"
make_odd_package "$WORK/intro_random.scr" IntroRandom 1 true "$TWO_ITEMS"
make_exit_package "$WORK/keys.scr" Keys 100 false false false true
make_exit_package "$WORK/steady.exe" Steady 100 false false false false
make_package "$WORK/holiday.scr" false
make_package "$WORK/holiday.exe" false
make_package "$WORK/welcome.exe" true
cp "$SAVER" "$WORK/plain.scr"

# ---- tests ----------------------------------------------------------------
if [ $# -gt 3 ]; then
  for group in "${@:4}"; do
    # shellcheck disable=SC1090
    source "$HERE/${group}_cases.sh"
  done
else
# shellcheck source=show_cases.sh
source "$HERE/show_cases.sh"
# shellcheck source=edge_cases.sh
source "$HERE/edge_cases.sh"

test_damaged_package /s Return
test_damaged_package /c Escape
test_presentation_refused
test_password_mode
test_full_screen_saver
test_slide_timer
test_transition
test_slow_motion
test_clock_overlay
test_clock_ticks
test_presentation_allowed
test_odd_package "$WORK/empty.scr" Empty 0
test_odd_package "$WORK/single.scr" Single 1
test_odd_package "$WORK/order7.scr" Order7 2
test_odd_package "$WORK/intro_random.scr" IntroRandom 2
test_mouse_threshold
test_only_esc
test_presentation_clicks
test_presentation_pause
test_preview "$WORK/holiday.scr" '#00ff00' "package with a preview picture"
test_preview "$WORK/plain.scr" '#000000' "no package: black, no message"
test_preview_without_host
test_config_box
test_config_box_keys Escape
test_config_box_keys Return
test_settings_fifo
test_held_wallpaper_key
test_wallpaper_export
test_hosted_window
test_hosted_window_missing
test_links Escape "https://example.com/thanks"
test_links F1 "https://example.com/help?from=f1"
test_two_monitors false 2
test_two_monitors true 1
# shellcheck source=feed_cases.sh
source "$HERE/feed_cases.sh"
# shellcheck source=video_cases.sh
source "$HERE/video_cases.sh"
# shellcheck source=sound_cases.sh
source "$HERE/sound_cases.sh"
# shellcheck source=lazy_library_cases.sh
source "$HERE/lazy_library_cases.sh"
fi

if [ "$FAILURES" -ne 0 ]; then
  echo "$FAILURES end-to-end test(s) failed; the programs' output:"
  for f in "$WORK"/*.out; do echo "== $f"; grep -v 'XDG_RUNTIME_DIR' "$f" | tail -n 20; done
  exit 1
fi
echo "all end-to-end tests passed"
