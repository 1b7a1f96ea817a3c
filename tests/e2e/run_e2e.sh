#!/usr/bin/env bash
# End-to-end tests of the runtime: the real program under a private Xvfb
# display, packages built with saverkit, input through xdotool.
#
#   run_e2e.sh SAVER SAVERKIT E2E_HELPER
#
# Every wait has a deadline and polls its condition; nothing sleeps and hopes.
set -u

if [ $# -ne 3 ]; then
  echo "usage: $0 SAVER SAVERKIT E2E_HELPER" >&2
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
mkdir -m 700 "$WORK/run" "$WORK/home"
export XDG_RUNTIME_DIR="$WORK/run" HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/config"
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
# make_odd_package OUT NAME ORDER INTRO ITEMS_JSON: packages the show must survive.
make_odd_package() {
  cat >"$WORK/odd.json" <<JSON
{"header": {"BackColor": 16711680, "BackColor2": 16711680, "DefaultSeconds": 1, "DefaultDisplayOrder": $3,
            "IntroItem": $4, "DefaultExitESC": true},
 "texts": {"0": "$2"},
 "items": $5}
JSON
  "$SAVERKIT" pack "$WORK/odd.json" --runtime "$SAVER" -o "$1" >"$WORK/pack.out" 2>&1 ||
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
test_damaged_package() {  # SWITCH KEY
  local name="a runtime without a package shows the damaged-package box ($1)"
  : >"$SAVER_DEBUG_LOG"
  start "damaged$1" "$WORK/plain.scr" "$1"
  local pid=$LAST_PID
  if ! wait_for 10 find_window "Screen Saver"; then fail "$name" "no window named Screen Saver"; kill "$pid"; return; fi
  local box=$FOUND_WINDOW
  [ "$(xdotool getwindowname "$box")" = "Screen Saver" ] || { fail "$name" "wrong title"; kill "$pid"; return; }
  trace_has_prefix "ReadData failed" || { fail "$name" "no trace of the failed read"; kill "$pid"; return; }
  xdotool windowfocus --sync "$box" key "$2"
  wait_exit "$pid" 10 || { fail "$name" "still running after $2"; return; }
  [ "$EXIT_CODE" = 1 ] || { fail "$name" "exit code $EXIT_CODE"; return; }
  pass "$name"
}

test_presentation_refused() {
  local name="a presentation without AllowStandAlone ends silently"
  : >"$SAVER_DEBUG_LOG"
  local began
  began=$(now_ms)
  start refused "$WORK/holiday.exe"
  wait_exit "$LAST_PID" 10 || { fail "$name" "still running"; return; }
  local took=$(( $(now_ms) - began ))
  [ "$EXIT_CODE" = 0 ] || { fail "$name" "exit code $EXIT_CODE"; return; }
  [ "$took" -lt 5000 ] || { fail "$name" "took $took ms"; return; }
  [ ! -s "$SAVER_DEBUG_LOG" ] || { fail "$name" "the show started: $(cat "$SAVER_DEBUG_LOG")"; return; }
  pass "$name"
}

# The 200x100 red picture fitted to 640x480 fills rows 80..399 on blue.
expect_fitted_picture() {
  wait_for 10 pixel_is 320 240 '#ff0000' || { echo "the picture is not shown"; return 1; }
  pixel_is 320 20 '#0000ff' || { echo "no background above the picture"; return 1; }
  pixel_is 5 470 '#0000ff' || { echo "no background below the picture"; return 1; }
  pixel_is 2 82 '#ff0000' || { echo "the picture is not fitted to the width"; return 1; }
}

test_password_mode() {
  local name="/a ends at once without a window"
  : >"$SAVER_DEBUG_LOG"
  start password "$WORK/holiday.scr" /a 4321
  wait_exit "$LAST_PID" 10 || { fail "$name" "still running"; return; }
  [ "$EXIT_CODE" = 0 ] || { fail "$name" "exit code $EXIT_CODE"; return; }
  [ ! -s "$SAVER_DEBUG_LOG" ] || { fail "$name" "unexpected trace: $(cat "$SAVER_DEBUG_LOG")"; return; }
  pass "$name"
}

test_full_screen_saver() {
  local name="/s shows the first picture full-screen and Esc ends it"
  : >"$SAVER_DEBUG_LOG"
  start saver "$WORK/holiday.scr" /s
  local pid=$LAST_PID
  if ! wait_for 10 find_window "Holiday"; then fail "$name" "no window named Holiday"; kill "$pid"; return; fi
  local window=$FOUND_WINDOW
  wait_for 5 bash -c "[ \"\$(xwininfo -id $window | awk '/Width/{w=\$2} /Height/{h=\$2} END{print w \"x\" h}')\" = 640x480 ]" ||
    { fail "$name" "geometry $(geometry_of "$window")"; kill "$pid"; return; }
  local why
  why=$(expect_fitted_picture) || { fail "$name" "$why"; kill "$pid"; return; }
  trace_has_prefix "Show started" || { fail "$name" "no trace of the start"; kill "$pid"; return; }
  xdotool windowfocus --sync "$window" key Escape
  wait_exit "$pid" 10 || { fail "$name" "still running after Esc"; return; }
  [ "$EXIT_CODE" = 0 ] || { fail "$name" "exit code $EXIT_CODE"; return; }
  trace_has "Form Close" || { fail "$name" "no trace of the end"; return; }
  pass "$name"
}

# The closing's trace lines, in the order they were written.
CLOSE_LINES='FinishScreenSaver done|Form Close|Screensaver freed|Delete snd files|Extradata exitlink stuff|Freeing buffers|Freeing backg|Freeing gifbackg|Freeing bgimg|Freeing logo|Freeing MemImage|Form Destroy'
close_trace() { grep -xE "$CLOSE_LINES" "$SAVER_DEBUG_LOG" | paste -sd '|'; }

test_slide_timer() {
  local name="the pictures change on the slide timer and closing writes its trace in order"
  : >"$SAVER_DEBUG_LOG"
  start slides "$WORK/slides.scr" /s
  local pid=$LAST_PID
  if ! wait_for 10 find_window "Slides"; then fail "$name" "no window named Slides"; kill "$pid"; return; fi
  local window=$FOUND_WINDOW
  wait_for 10 pixel_is 320 240 '#ff0000' || { fail "$name" "the first picture is not shown"; kill "$pid"; return; }
  wait_for 5 pixel_is 320 240 '#ffff00' || { fail "$name" "the second picture never came"; kill "$pid"; return; }
  wait_for 5 pixel_is 320 240 '#ff0000' || { fail "$name" "the show did not go round to the first picture"; kill "$pid"; return; }
  xdotool windowfocus --sync "$window" key Escape
  wait_exit "$pid" 10 || { fail "$name" "still running after Esc"; return; }
  [ "$EXIT_CODE" = 0 ] || { fail "$name" "exit code $EXIT_CODE"; return; }
  local lines
  lines=$(close_trace)
  [ "$lines" = "$CLOSE_LINES" ] || { fail "$name" "closing trace: $lines"; return; }
  pass "$name"
}

trace_count() { grep -cxF "$1" "$SAVER_DEBUG_LOG" 2>/dev/null; }
count_above() { [ "$(trace_count "$1")" -gt "$2" ]; }
alive() { kill -0 "$1" 2>/dev/null; }
toolbar_shown() { ! pixel_is 242 439 '#0000ff'; }  # the Play button, over the blue background
toolbar_hidden() { pixel_is 242 439 '#0000ff'; }
# pointer_to X Y: warps the pointer there (xdotool's moves made while no window shows do not stick here).
pointer_to() { "$HELPER" pointer "$1" "$2" >/dev/null; }

# start_show TITLE FILE SWITCH...: starts the show and waits for its red first
# picture (the window has taken its reference point by then); SHOW_PID, or
# WHY when it failed.
start_show() {
  local title=$1
  shift
  : >"$SAVER_DEBUG_LOG"
  start "$title" "$@"
  SHOW_PID=$LAST_PID
  WHY=""
  wait_for 10 find_window "$title" || { WHY="no window named $title"; return 1; }
  wait_for 10 pixel_is 320 240 '#ff0000' || { WHY="the first picture is not shown"; return 1; }
}

# handled_move COUNT: the show has handled a pointer move made when the trace held COUNT of them.
handled_move() { wait_for 5 count_above "Detected Mouse Move" "$1"; }

test_mouse_threshold() {
  local name="the pointer 5 px right and 5 down keeps the show, one pixel more ends it"
  pointer_to 100 100
  start_show Moves "$WORK/moves.scr" /s || { fail "$name" "$WHY"; kill "$SHOW_PID"; return; }
  # Where the pointer really is (a warp before any window shows may not stick).
  local x y moves
  eval "$(xdotool getmouselocation --shell | grep -E '^(X|Y)=')"
  x=$X y=$Y
  moves=$(trace_count "Detected Mouse Move")
  pointer_to $((x + 5)) $((y + 5))
  handled_move "$moves" || { fail "$name" "the move was not seen"; kill "$SHOW_PID"; return; }
  alive "$SHOW_PID" || { fail "$name" "5 px ended the show"; return; }
  pointer_to $((x + 6)) $((y + 5))
  wait_exit "$SHOW_PID" 10 || { fail "$name" "6 px did not end the show"; return; }
  [ "$EXIT_CODE" = 0 ] || { fail "$name" "exit code $EXIT_CODE"; return; }
  pass "$name"
}

test_only_esc() {
  local name="ExitKeyboard off, ExitESC on: another key keeps the show, Esc ends it"
  pointer_to 100 100
  start_show Keys "$WORK/keys.scr" /s || { fail "$name" "$WHY"; kill "$SHOW_PID"; return; }
  local moves
  moves=$(trace_count "Detected Mouse Move")
  # Input arrives in order: once the move after the key is handled, so is the key.
  xdotool key a
  pointer_to 300 300
  handled_move "$moves" || { fail "$name" "the input was not seen"; kill "$SHOW_PID"; return; }
  alive "$SHOW_PID" || { fail "$name" "a key ended the show"; return; }
  xdotool key Escape
  wait_exit "$SHOW_PID" 10 || { fail "$name" "Esc did not end the show"; return; }
  pass "$name"
}

test_presentation_clicks() {
  local name="presentation: a click outside the toolbar shows the next item, the toolbar hides 5 s after a move"
  pointer_to 600 20
  start_show Steady "$WORK/steady.exe" || { fail "$name" "$WHY"; kill "$SHOW_PID"; return; }
  # Far from wherever the pointer was: the move shows the toolbar.
  pointer_to 100 240
  xdotool click 1
  local moved
  moved=$(now_ms)
  wait_for 5 pixel_is 320 240 '#ffff00' || { fail "$name" "the click did not show the next item"; kill "$SHOW_PID"; return; }
  wait_for 3 toolbar_shown || { fail "$name" "the move did not show the toolbar"; kill "$SHOW_PID"; return; }
  xdotool click 1
  wait_for 5 pixel_is 320 240 '#ff0000' || { fail "$name" "the second click did not go round"; kill "$SHOW_PID"; return; }
  alive "$SHOW_PID" || { fail "$name" "a click ended the presentation"; return; }
  wait_for 10 toolbar_hidden || { fail "$name" "the toolbar stays"; kill "$SHOW_PID"; return; }
  local took=$(( $(now_ms) - moved ))
  [ "$took" -ge 4500 ] || { fail "$name" "the toolbar hid after $took ms"; kill "$SHOW_PID"; return; }
  xdotool key Escape
  wait_exit "$SHOW_PID" 10 || { fail "$name" "Esc did not end the presentation"; return; }
  [ "$EXIT_CODE" = 0 ] || { fail "$name" "exit code $EXIT_CODE"; return; }
  pass "$name"
}

# stays_for MS COLOUR: the centre keeps COLOUR for MS milliseconds.
stays_for() {
  local until=$(( $(now_ms) + $1 ))
  while [ "$(now_ms)" -lt "$until" ]; do
    pixel_is 320 240 "$2" || return 1
    sleep 0.1
  done
}

test_presentation_pause() {
  local name="presentation: Pause stops the changes, Play brings the next item at once, Esc ends it"
  pointer_to 600 20
  start_show Slides "$WORK/slides.exe" || { fail "$name" "$WHY"; kill "$SHOW_PID"; return; }
  # The toolbar: Play at x 242, Pause at x 275, both at y 439.
  pointer_to 275 439
  wait_for 3 toolbar_shown || { fail "$name" "the move did not show the toolbar"; kill "$SHOW_PID"; return; }
  xdotool click 1
  local colour other
  colour=$("$HELPER" pixel 320 240)
  stays_for 2500 "$colour" || { fail "$name" "the pictures change while paused"; kill "$SHOW_PID"; return; }
  if [ "$colour" = '#ff0000' ]; then other='#ffff00'; else other='#ff0000'; fi
  pointer_to 242 439
  xdotool click 1
  wait_for 1 pixel_is 320 240 "$other" || { fail "$name" "Play did not bring the next item at once"; kill "$SHOW_PID"; return; }
  xdotool key Escape
  wait_exit "$SHOW_PID" 10 || { fail "$name" "Esc did not end the presentation"; return; }
  pass "$name"
}

load_count_at_least() { [ "$(grep -c '^Time taken to end LoadImage' "$SAVER_DEBUG_LOG")" -ge "$1" ]; }

test_odd_package() {  # FILE TITLE LOADS: LOADS pictures loaded before Esc (the slide timer ran)
  local name="the show runs and ends on Esc with an odd package ($2)"
  : >"$SAVER_DEBUG_LOG"
  start "$2" "$1" /s
  local pid=$LAST_PID
  wait_for 10 find_window "$2" || { fail "$name" "no window named $2"; kill "$pid"; return; }
  wait_for 10 trace_has_prefix "Show started" || { fail "$name" "the show did not start"; kill "$pid"; return; }
  wait_for 10 load_count_at_least "$3" || { fail "$name" "fewer than $3 loads"; kill "$pid"; return; }
  xdotool key Escape
  wait_exit "$pid" 10 || { fail "$name" "still running after Esc"; return; }
  [ "$EXIT_CODE" = 0 ] || { fail "$name" "exit code $EXIT_CODE"; return; }
  local lines
  lines=$(close_trace | sed 's/|Freeing MemImage//')
  [ "$lines" = "${CLOSE_LINES/|Freeing MemImage/}" ] || { fail "$name" "closing trace: $lines"; return; }
  pass "$name"
}

test_presentation_allowed() {
  local name="a presentation that may run shows the picture whatever the switch, Esc ends it"
  : >"$SAVER_DEBUG_LOG"
  start presentation "$WORK/welcome.exe" /p 12345
  local pid=$LAST_PID
  if ! wait_for 10 find_window "Holiday"; then fail "$name" "no window named Holiday"; kill "$pid"; return; fi
  local why
  why=$(expect_fitted_picture) || { fail "$name" "$why"; kill "$pid"; return; }
  xdotool key Escape
  wait_exit "$pid" 10 || { fail "$name" "still running after Esc"; return; }
  [ "$EXIT_CODE" = 0 ] || { fail "$name" "exit code $EXIT_CODE"; return; }
  pass "$name"
}

test_preview() {  # SAVER_FILE EXPECTED_COLOUR WHAT
  local name="/p embeds the preview into the host window ($3)"
  local tag=${3//[^A-Za-z0-9]/_}
  mkfifo "$WORK/host.in.$tag"
  start "host.$tag" bash -c "exec \"$HELPER\" host 320 240 <\"$WORK/host.in.$tag\""
  local host_pid=$LAST_PID
  exec 4>"$WORK/host.in.$tag"  # the host runs until this is closed
  if ! wait_for 10 test -s "$WORK/host.$tag.out"; then fail "$name" "no host window"; exec 4>&-; return; fi
  local host
  host=$(head -n 1 "$WORK/host.$tag.out")
  start "preview.$tag" "$1" /p "$host"
  local pid=$LAST_PID
  if ! wait_for 10 bash -c "xwininfo -children -id $host | grep -q '152x112+0+0'"; then
    fail "$name" "no 152x112 child at (0, 0)"; exec 4>&-; kill "$pid"; return
  fi
  wait_for 10 pixel_is 76 56 "$2" || { fail "$name" "centre is $("$HELPER" pixel 76 56)"; exec 4>&-; kill "$pid"; return; }
  pixel_is 151 111 "$2" || { fail "$name" "the picture does not fill the child"; exec 4>&-; kill "$pid"; return; }
  pixel_is 200 150 '#404040' || { fail "$name" "the preview spills over the host"; exec 4>&-; kill "$pid"; return; }
  local titled
  titled=$(xdotool search --name '^Screen Saver$' 2>/dev/null | wc -l)
  [ "$titled" = 1 ] || { fail "$name" "$titled windows named Screen Saver (a message?)"; exec 4>&-; kill "$pid"; return; }
  exec 4>&-  # the host closes and takes the preview window with it
  wait_exit "$host_pid" 10 || { fail "$name" "the host did not close"; kill "$pid"; return; }
  wait_exit "$pid" 10 || { fail "$name" "the preview outlived its host"; return; }
  [ "$EXIT_CODE" = 0 ] || { fail "$name" "exit code $EXIT_CODE"; return; }
  pass "$name"
}

test_preview_without_host() {
  local name="/p with a handle that names no window shows a window of its own"
  start lonely "$WORK/holiday.scr" /p 12345
  local pid=$LAST_PID
  if ! wait_for 10 find_window "Screen Saver"; then fail "$name" "no window named Screen Saver"; kill "$pid"; return; fi
  local window=$FOUND_WINDOW
  wait_for 5 bash -c "xwininfo -id $window | grep -q 'Width: 152'" || { fail "$name" "geometry $(geometry_of "$window")"; kill "$pid"; return; }
  xwininfo -id "$window" | grep -q 'Height: 112' || { fail "$name" "geometry $(geometry_of "$window")"; kill "$pid"; return; }
  kill "$pid"
  wait_exit "$pid" 10
  pass "$name"
}

test_config_box() {
  local name="/c opens a dialog titled with the saver name"
  start config "$WORK/holiday.scr" /c
  local pid=$LAST_PID
  if ! wait_for 10 find_window "Holiday"; then fail "$name" "no window named Holiday"; kill "$pid"; return; fi
  local window=$FOUND_WINDOW
  wait_for 5 bash -c "xwininfo -id $window | grep -q 'Width: 577'" || { fail "$name" "geometry $(geometry_of "$window")"; kill "$pid"; return; }
  # 409 as designed, less the banner strip (this package has no banner) and the hidden "created with" line.
  xwininfo -id "$window" | grep -q 'Height: 321' || { fail "$name" "geometry $(geometry_of "$window")"; kill "$pid"; return; }
  kill "$pid"
  wait_exit "$pid" 10
  pass "$name"
}

SETTINGS_FILE="$XDG_CONFIG_HOME/Vantorix/settings.ini"

# A click on a tab or on empty space used to leave the keyboard focus with the
# window around the box, where Esc and Enter did nothing.
test_config_box_keys() {  # KEY
  local name="/c: after a click on a tab and on empty space, $1 closes the box and writes its settings"
  rm -f "$SETTINGS_FILE"
  start "config$1" "$WORK/holiday.scr" /c
  local pid=$LAST_PID
  if ! wait_for 10 find_window "Holiday"; then fail "$name" "no window named Holiday"; kill "$pid"; return; fi
  local window=$FOUND_WINDOW
  # The second tab of the tab bar at the top left, then the empty column on the right.
  xdotool windowfocus --sync "$window" mousemove --window "$window" 110 18 click 1
  xdotool mousemove --window "$window" 515 200 click 1 key "$1"
  wait_exit "$pid" 10 || { fail "$name" "still open after $1"; kill "$pid"; return; }
  [ "$EXIT_CODE" = 0 ] || { fail "$name" "exit code $EXIT_CODE"; return; }
  grep -q '^.*Seconds=int:5' "$SETTINGS_FILE" 2>/dev/null || { fail "$name" "no settings written"; return; }
  pass "$name"
}

# Opening a FIFO blocks until someone writes to it: such a settings file is
# passed over and the show runs on the package's defaults.
test_settings_fifo() {
  local name="a settings file that is a FIFO does not hold up the start: /s runs and Esc ends it"
  rm -f "$SETTINGS_FILE"
  mkdir -p "$(dirname "$SETTINGS_FILE")"
  mkfifo "$SETTINGS_FILE" || { fail "$name" "mkfifo failed"; return; }
  start_show Holiday "$WORK/holiday.scr" /s || { fail "$name" "$WHY"; kill "$SHOW_PID"; rm -f "$SETTINGS_FILE"; return; }
  local pid=$SHOW_PID
  xdotool windowfocus --sync "$FOUND_WINDOW" key Escape
  wait_exit "$pid" 10 || { fail "$name" "still running after Esc"; rm -f "$SETTINGS_FILE"; return; }
  [ -p "$SETTINGS_FILE" ] || { fail "$name" "the FIFO was replaced"; return; }
  rm -f "$SETTINGS_FILE"
  pass "$name"
}

# Under X11 a held key repeats as press and release pairs: a held F2 (the
# wallpaper key, which never ends the show itself) must keep the show until
# it is let go, and its release then ends it.
test_held_wallpaper_key() {
  local name="a held F2 keeps the show until it is let go"
  start_show Wallpaper "$WORK/wallpaper.scr" /s || { fail "$name" "$WHY"; kill "$SHOW_PID"; return; }
  local pid=$SHOW_PID
  xdotool windowfocus --sync "$FOUND_WINDOW" keydown F2
  # Held for 1.5 s, well past the first repeat (660 ms by default).
  if wait_for 2 bash -c "! kill -0 $pid"; then
    xdotool keyup F2
    fail "$name" "the show ended while F2 was held"
    return
  fi
  xdotool keyup F2
  wait_exit "$pid" 10 || { fail "$name" "letting F2 go did not end the show"; return; }
  pass "$name"
}

test_transition() {
  local name="a slide change is animated: the new picture unfolds from the left, Esc ends the show after it"
  start_show Wipe "$WORK/wipe.scr" /s || { fail "$name" "$WHY"; kill "$SHOW_PID"; return; }
  local pid=$SHOW_PID
  # Halfway through the wipe the left edge is yellow while the right edge is still red.
  wait_for 10 bash -c "[ \"\$('$HELPER' pixel 20 240)\" = '#ffff00' ] && [ \"\$('$HELPER' pixel 620 240)\" = '#ff0000' ]" ||
    { fail "$name" "no frame with the left edge new and the right edge old"; kill "$pid"; return; }
  wait_for 15 pixel_is 620 240 '#ffff00' || { fail "$name" "the wipe never reached the right edge"; kill "$pid"; return; }
  wait_for 10 trace_has_prefix "Transition presented" || { fail "$name" "no trace of the presented frames"; kill "$pid"; return; }
  local frames
  frames=$(sed -n 's/^Transition presented \([0-9]*\) frames.*/\1/p' "$SAVER_DEBUG_LOG" | head -n 1)
  [ "${frames:-0}" -ge 20 ] || { fail "$name" "only ${frames:-0} frames presented"; kill "$pid"; return; }
  # Esc in the middle of the next transition ends the show once the worker has stopped.
  wait_for 10 pixel_is 20 240 '#ff0000' || { fail "$name" "the next transition did not start"; kill "$pid"; return; }
  xdotool key Escape
  wait_exit "$pid" 10 || { fail "$name" "still running after Esc"; return; }
  [ "$EXIT_CODE" = 0 ] || { fail "$name" "exit code $EXIT_CODE"; return; }
  trace_has "Form Destroy" || { fail "$name" "the show did not close in order"; return; }
  pass "$name"
}

# The 200 x 100 picture sits at (220, 190)-(420, 290); without pan it grows by
# at least 5 pixels on each side, 4 of them by the end of its 5 s.
test_slow_motion() {
  local name="a still picture grows slowly over its slide and Esc ends the show"
  start_show Motion "$WORK/motion.scr" /s || { fail "$name" "$WHY"; kill "$SHOW_PID"; return; }
  local pid=$SHOW_PID
  wait_for 10 pixel_is 218 240 '#ff0000' || { fail "$name" "the picture did not grow past its left edge"; kill "$pid"; return; }
  xdotool key Escape
  wait_exit "$pid" 10 || { fail "$name" "still running after Esc"; return; }
  local frames
  frames=$(sed -n 's/^GifTimer drew \([0-9]*\) frames.*/\1/p' "$SAVER_DEBUG_LOG" | head -n 1)
  [ "${frames:-0}" -ge 20 ] || { fail "$name" "only ${frames:-0} frames drawn"; return; }
  pass "$name"
}

test_damaged_package /s Return
test_damaged_package /c Escape
test_presentation_refused
test_password_mode
test_full_screen_saver
test_slide_timer
test_transition
test_slow_motion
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

if [ "$FAILURES" -ne 0 ]; then
  echo "$FAILURES end-to-end test(s) failed; the programs' output:"
  for f in "$WORK"/*.out; do echo "== $f"; grep -v 'XDG_RUNTIME_DIR' "$f" | tail -n 20; done
  exit 1
fi
echo "all end-to-end tests passed"
