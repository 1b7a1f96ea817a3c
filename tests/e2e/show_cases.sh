# shellcheck shell=bash
# End-to-end cases of the runtime's run modes, slides, input and preview.
# Sourced by run_e2e.sh, which sets up the display, the fixtures and the helpers.
test_damaged_package() {  # SWITCH KEY
  local name="a runtime without a package shows the damaged-package box ($1)"
  : >"$SAVER_DEBUG_LOG"
  start "damaged$1" "$WORK/plain.scr" "$1"
  local pid=$LAST_PID
  if ! wait_for 10 find_window "Screen Saver"; then fail "$name" "no window named Screen Saver"; kill "$pid"; return; fi
  local box=$FOUND_WINDOW
  [ "$(xdotool getwindowname "$box")" = "Screen Saver" ] || { fail "$name" "wrong title"; kill "$pid"; return; }
  trace_has_prefix "ReadData failed" || { fail "$name" "no trace of the failed read"; kill "$pid"; return; }
  # On a loaded machine the first key can reach the box before it takes
  # keys; it is pressed again (at most every second) until the box is gone.
  local key=$2
  press_until_gone() {
    kill -0 "$pid" 2>/dev/null || return 0
    xdotool windowfocus --sync "$box" key "$key" 2>/dev/null
    wait_for 1 bash -c "! kill -0 $pid"
  }
  wait_for 10 press_until_gone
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

# The clock's face sits where its position code puts it and stays there
# after the slides have changed.
test_clock_overlay() {
  local name="the clock appears at its position and stays over later slides"
  : >"$SAVER_DEBUG_LOG"
  start clock "$WORK/clock.scr" /s
  local pid=$LAST_PID
  if ! wait_for 10 find_window "Clock"; then fail "$name" "no window named Clock"; kill "$pid"; return; fi
  local window=$FOUND_WINDOW
  # Position 5 with spacing 10 on 640x480: the face covers (530, 370) to (629, 469).
  wait_for 10 pixel_is 580 420 '#00ffff' || { fail "$name" "no clock at the bottom right"; kill "$pid"; return; }
  pixel_is 531 371 '#00ffff' && pixel_is 628 468 '#00ffff' || { fail "$name" "the face is not at (530, 370)"; kill "$pid"; return; }
  pixel_is 528 420 '#0000ff' && ! pixel_is 580 367 '#00ffff' || { fail "$name" "the face reaches beyond its place"; kill "$pid"; return; }
  wait_for 10 trace_has "Item 1 shown on screen 0" || { fail "$name" "the slide did not change"; kill "$pid"; return; }
  wait_for 10 count_above "Item 0 shown on screen 0" 1 || { fail "$name" "the slides did not come round"; kill "$pid"; return; }
  wait_for 5 pixel_is 580 420 '#00ffff' || { fail "$name" "the clock is gone after the slides changed"; kill "$pid"; return; }
  xdotool windowfocus --sync "$window" key Escape
  wait_exit "$pid" 10 || { fail "$name" "still running after Esc"; return; }
  pass "$name"
}

# in_clock WxH+X+Y: the rectangle lies inside the clock's (530, 370, 100, 100).
in_clock() {
  local w h x y
  IFS='x+' read -r w h x y <<<"$1"
  (( x >= 530 && y >= 370 && x + w <= 630 && y + h <= 470 ))
}

# A still slide with a clock: shots a second apart differ only inside the clock.
test_clock_ticks() {
  local name="a still slide with a clock changes only inside the clock's rectangle"
  : >"$SAVER_DEBUG_LOG"
  start ticking "$WORK/ticking.scr" /s
  local pid=$LAST_PID
  if ! wait_for 10 find_window "Ticking"; then fail "$name" "no window named Ticking"; kill "$pid"; return; fi
  local window=$FOUND_WINDOW
  wait_for 10 pixel_is 320 240 '#ff0000' || { fail "$name" "the picture is not shown"; kill "$pid"; return; }
  wait_for 10 pixel_is 531 371 '#00ffff' || { fail "$name" "no clock face"; kill "$pid"; return; }
  local i changed moved=0
  "$HELPER" shot "$WORK/shot0.png"
  for i in 1 2 3; do
    sleep 1.1
    "$HELPER" shot "$WORK/shot$i.png"
    changed=$("$HELPER" changed "$WORK/shot$((i - 1)).png" "$WORK/shot$i.png")
    [ "$changed" = none ] && continue
    in_clock "$changed" || { fail "$name" "changed outside the clock: $changed"; kill "$pid"; return; }
    moved=1
  done
  [ "$moved" = 1 ] || { fail "$name" "the hand did not move"; kill "$pid"; return; }
  xdotool windowfocus --sync "$window" key Escape
  wait_exit "$pid" 10 || { fail "$name" "still running after Esc"; return; }
  pass "$name"
}
