# shellcheck shell=bash
# End-to-end cases of how the transition's frames reach the window: through
# shared memory the X server reads, or (SAVER_PRESENT=qt) Qt's backing
# store. Both show the same: a crossfade's frames mid-way and at its end, the
# last frame again after the window was covered, the frames inside a host's
# window, every monitor right, hard cuts and a still slide's clock ticks (the
# shared-memory path has no backing store: every frame goes through it).
# Sourced by run_e2e.sh.

# Red for three seconds, then yellow brought in by "Crossfade" (effect 115,
# text slot 17) over 6 s (speed 3), then a long yellow slide.
cat >"$WORK/present.json" <<'JSON'
{"header": {"BackColor": 16711680, "BackColor2": 16711680, "DefaultSeconds": 60, "DefaultEffectSpeed": 3,
            "DefaultExitESC": true},
 "texts": {"0": "Present", "17": "\u0073"},
 "items": [{"file": "red.png", "Duration": 3}, {"file": "yellow.png", "Duration": 60}]}
JSON
"$SAVERKIT" pack "$WORK/present.json" --runtime "$SAVER" -o "$WORK/present.scr" >"$WORK/pack.out" 2>&1 ||
  { echo "Bail out! saverkit pack failed"; cat "$WORK/pack.out"; exit 1; }

# The same on two monitors: red on both, then blue and yellow crossfade in
# (2 s, speed 7), one on each monitor.
"$HELPER" picture "$WORK/green.png" 200 100 '#00ff00' || { echo "Bail out! no picture"; exit 1; }
cat >"$WORK/present-two.json" <<'JSON'
{"header": {"BackColor": 16711680, "BackColor2": 16711680, "DefaultSeconds": 60, "DefaultEffectSpeed": 7,
            "DefaultExitESC": true},
 "texts": {"0": "PresentTwo", "17": "\u0073"},
 "items": [{"file": "red.png", "Duration": 3}, {"file": "green.png", "Duration": 3},
           {"file": "yellow.png", "Duration": 60}]}
JSON
"$SAVERKIT" pack "$WORK/present-two.json" --runtime "$SAVER" -o "$WORK/present-two.scr" >"$WORK/pack.out" 2>&1 ||
  { echo "Bail out! saverkit pack failed"; cat "$WORK/pack.out"; exit 1; }

# The trace line of each way of presenting, by the value of SAVER_PRESENT.
presenter_line() {
  case "$1" in
    qt) echo "Frame presenter: Qt backing store (SAVER_PRESENT=qt)" ;;
    *) echo "Frame presenter: shared memory" ;;
  esac
}

# mid_crossfade X Y: the pixel is between red and yellow (red, some green).
mid_crossfade() {
  local colour
  colour=$("$HELPER" pixel "$1" "$2" 2>/dev/null) || return 1
  [ "${colour:1:2}" = ff ] && [ "${colour:5:2}" = 00 ] || return 1
  local green=$((16#${colour:3:2}))
  ((green >= 0x20 && green <= 0xe0))
}

# with_present MODE COMMAND...: COMMAND with SAVER_PRESENT=MODE, or without it for "".
with_present() {
  local mode=$1
  shift
  if [ -n "$mode" ]; then exec env SAVER_PRESENT="$mode" "$@"; fi
  exec env -u SAVER_PRESENT "$@"
}
# cover_briefly TAG SHOWN: maps a 640 x 480 window over the show until the
# check SHOWN holds, then takes it away (an expose of what it covered).
# Fails when the window never shows.
cover_briefly() {
  local host="$WORK/$1-host.in" status=0
  rm -f "$host"
  mkfifo "$host"
  "$HELPER" host 640 480 <"$host" >"$WORK/$1-host.out" 2>&1 &
  local helper=$!
  exec 5>"$host"
  wait_for 10 "$2" || status=1
  exec 5>&-
  wait "$helper" 2>/dev/null
  rm -f "$host"
  return "$status"
}

centre_not_yellow() { ! pixel_is 320 240 '#ffff00'; }
shows_last_frame() { pixel_is 320 240 '#ffff00' && pixel_is 10 10 '#0000ff'; }

# test_crossfade MODE: MODE is SAVER_PRESENT's value ("" for unset).
test_crossfade() {
  local mode=$1
  local name="crossfade (SAVER_PRESENT=${mode:-unset}): mid-way and end frames, the last frame after an expose"
  : >"$SAVER_DEBUG_LOG"
  start present with_present "$mode" "$WORK/present.scr" /s
  local pid=$LAST_PID
  wait_for 10 trace_has "$(presenter_line "$mode")" ||
    { fail "$name" "trace: $(grep '^Frame presenter' "$SAVER_DEBUG_LOG")"; kill "$pid"; return; }
  wait_for 10 pixel_is 320 240 '#ff0000' || { fail "$name" "no red slide"; kill "$pid"; return; }
  wait_for 10 mid_crossfade 320 240 ||
    { fail "$name" "no frame mid-way: $("$HELPER" pixel 320 240)"; kill "$pid"; return; }
  pixel_is 10 10 '#0000ff' || { fail "$name" "background mid-way $("$HELPER" pixel 10 10)"; kill "$pid"; return; }
  wait_for 10 pixel_is 320 240 '#ffff00' || { fail "$name" "no yellow end frame"; kill "$pid"; return; }
  wait_for 10 trace_has_prefix "Transition presented" || { fail "$name" "the transition did not end"; kill "$pid"; return; }
  # Another window over the show and gone again: the show paints its last frame.
  cover_briefly present centre_not_yellow || { fail "$name" "the covering window did not show"; kill "$pid"; return; }
  if ! wait_for 5 shows_last_frame; then
    fail "$name" "after the expose: $("$HELPER" pixel 320 240) $("$HELPER" pixel 10 10)"
    kill "$pid"
    return
  fi
  kill "$pid"
  wait "$pid" 2>/dev/null
  grep '^Transition presented' "$SAVER_DEBUG_LOG" | sed "s/^/# ${mode:-shm}: /"
  pass "$name"
}

# test_hosted_crossfade MODE: the same crossfade inside a host's window (-window-id).
test_hosted_crossfade() {
  local mode=$1
  local name="hosted crossfade (SAVER_PRESENT=${mode:-unset}): the frames reach the host's window"
  local host="$WORK/present-hosted.in"
  rm -f "$host"
  mkfifo "$host"
  start present-hosted-host bash -c "exec \"$HELPER\" host 640 480 <\"$host\""
  local helper=$LAST_PID
  exec 5>"$host"
  if ! wait_for 10 test -s "$WORK/present-hosted-host.out"; then
    exec 5>&-
    fail "$name" "no host window"
    return
  fi
  local host_id
  host_id=$(head -n 1 "$WORK/present-hosted-host.out")
  : >"$SAVER_DEBUG_LOG"
  start present-hosted with_present "$mode" "$WORK/present.scr" -window-id "$host_id"
  local pid=$LAST_PID
  local problem=""
  if ! wait_for 10 trace_has "$(presenter_line "$mode")"; then
    problem="trace: $(grep '^Frame presenter' "$SAVER_DEBUG_LOG")"
  elif ! wait_for 10 pixel_is 320 240 '#ff0000'; then
    problem="no red slide: $("$HELPER" pixel 320 240)"
  elif ! wait_for 10 mid_crossfade 320 240; then
    problem="no frame mid-way: $("$HELPER" pixel 320 240)"
  elif ! wait_for 10 pixel_is 320 240 '#ffff00'; then
    problem="no yellow end frame: $("$HELPER" pixel 320 240)"
  fi
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  exec 5>&-
  wait "$helper" 2>/dev/null
  rm -f "$host"
  [ -z "$problem" ] || { fail "$name" "$problem"; return; }
  pass "$name"
}

# ---- two monitors ----------------------------------------------------------
# One wide Xvfb screen of its own, cut into two RandR monitors.
TWO_DISPLAY=""
start_two_monitor_display() {
  local attempt
  for attempt in 1 2 3 4 5 6 7 8; do
    : >"$WORK/two-display"
    start two-xvfb bash -c "exec Xvfb :$((100 + RANDOM % 800)) -displayfd 3 -screen 0 1280x480x24 -nolisten tcp -noreset 3>'$WORK/two-display'"
    local xvfb=$LAST_PID
    if wait_for 10 bash -c "test -s '$WORK/two-display' || ! kill -0 $xvfb" && test -s "$WORK/two-display"; then
      TWO_DISPLAY=":$(head -n 1 "$WORK/two-display")"
      break
    fi
    kill "$xvfb" 2>/dev/null
  done
  [ -n "$TWO_DISPLAY" ] || return 1
  local output
  output=$(DISPLAY=$TWO_DISPLAY xrandr --query | awk '/ connected/ {print $1; exit}')
  DISPLAY=$TWO_DISPLAY xrandr --setmonitor M0 640/170x480/127+0+0 "$output" >/dev/null 2>&1 &&
    DISPLAY=$TWO_DISPLAY xrandr --setmonitor M1 640/170x480/127+640+0 none >/dev/null 2>&1
}

two_pixels() { echo "$(DISPLAY=$TWO_DISPLAY "$HELPER" pixel 320 240) $(DISPLAY=$TWO_DISPLAY "$HELPER" pixel 960 240)"; }
# Green on one monitor and yellow on the other, in either order.
both_crossfaded() { case "$(two_pixels)" in "#00ff00 #ffff00" | "#ffff00 #00ff00") return 0 ;; esac; return 1; }

test_two_monitors() {
  local mode=$1
  local name="two monitors (SAVER_PRESENT=${mode:-unset}): each monitor shows its crossfade's end frame"
  if [ -z "$TWO_DISPLAY" ] && ! start_two_monitor_display; then fail "$name" "the two-monitor Xvfb did not start"; return; fi
  : >"$SAVER_DEBUG_LOG"
  DISPLAY=$TWO_DISPLAY start present-two with_present "$mode" "$WORK/present-two.scr" /s
  local pid=$LAST_PID
  wait_for 10 trace_has "Show started: 3 item(s), 2 screen(s)" ||
    { fail "$name" "$(grep '^Show started' "$SAVER_DEBUG_LOG")"; kill "$pid"; return; }
  trace_has "$(presenter_line "$mode")" || { fail "$name" "trace: $(grep '^Frame presenter' "$SAVER_DEBUG_LOG")"; kill "$pid"; return; }
  if ! wait_for 20 both_crossfaded; then
    fail "$name" "the monitors show $(two_pixels): $(grep -E '^(Item|Transition)' "$SAVER_DEBUG_LOG" | paste -sd ' ')"
    kill "$pid"
    return
  fi
  local background
  background="$(DISPLAY=$TWO_DISPLAY "$HELPER" pixel 10 10) $(DISPLAY=$TWO_DISPLAY "$HELPER" pixel 1270 470)"
  [ "$background" = "#0000ff #0000ff" ] || { fail "$name" "the backgrounds are $background"; kill "$pid"; return; }
  kill "$pid"
  wait "$pid" 2>/dev/null
  pass "$name"
}

# ---- frames outside transitions --------------------------------------------
# Hard cuts (an empty effect set) between red and yellow every second, under
# the cyan clock face of run_e2e.sh at the bottom right.
cat >"$WORK/present-cuts.json" <<'JSON'
{"header": {"BackColor": 16711680, "BackColor2": 16711680, "DefaultSeconds": 1, "DefaultExitESC": true},
 "texts": {"0": "PresentCuts", "17": ""},
 "items": [{"file": "red.png"}, {"file": "yellow.png"}],
 "resources": {"o:clock:face": {"file": "face.png"}, "o:clock:position": {"int32": 5},
               "o:clock:spacing": {"int32": 10}}}
JSON
"$SAVERKIT" pack "$WORK/present-cuts.json" --runtime "$SAVER" -o "$WORK/present-cuts.scr" >"$WORK/pack.out" 2>&1 ||
  { echo "Bail out! saverkit pack failed"; cat "$WORK/pack.out"; exit 1; }

clock_face_shown() { pixel_is 531 371 '#00ffff' && pixel_is 628 468 '#00ffff'; }
cut_shows() { pixel_is 320 240 "$1" && pixel_is 10 10 '#0000ff' && clock_face_shown; }
centre_not_red() { ! pixel_is 320 240 '#ff0000'; }
# inside_clock WxH+X+Y: the rectangle lies inside the clock's (530, 370, 100, 100).
inside_clock() {
  local w h x y
  IFS='x+' read -r w h x y <<<"$1"
  (( x >= 530 && y >= 370 && x + w <= 630 && y + h <= 470 ))
}

# test_hard_cuts MODE: each cut's frame is on screen whole, with the clock.
test_hard_cuts() {
  local mode=$1
  local name="hard cuts (SAVER_PRESENT=${mode:-unset}): each slide and the clock reach the window"
  : >"$SAVER_DEBUG_LOG"
  start present-cuts with_present "$mode" "$WORK/present-cuts.scr" /s
  local pid=$LAST_PID
  local problem="" colour
  if ! wait_for 10 trace_has "$(presenter_line "$mode")"; then
    problem="trace: $(grep '^Frame presenter' "$SAVER_DEBUG_LOG")"
  else
    for colour in '#ff0000' '#ffff00' '#ff0000' '#ffff00'; do
      wait_for 10 cut_shows "$colour" && continue
      problem="no $colour slide: $("$HELPER" pixel 320 240) $("$HELPER" pixel 10 10) $("$HELPER" pixel 531 371)"
      break
    done
  fi
  kill "$pid"
  wait "$pid" 2>/dev/null
  [ -z "$problem" ] || { fail "$name" "$problem"; return; }
  pass "$name"
}

# test_still_slide MODE: on the still slide of run_e2e.sh's ticking package the
# second hand moves inside the clock only, and after another window covered
# the show and went the slide is there again, not black.
test_still_slide() {
  local mode=$1
  local name="still slide (SAVER_PRESENT=${mode:-unset}): the clock ticks, an expose shows the slide"
  : >"$SAVER_DEBUG_LOG"
  start present-still with_present "$mode" "$WORK/ticking.scr" /s
  local pid=$LAST_PID
  wait_for 10 trace_has "$(presenter_line "$mode")" ||
    { fail "$name" "trace: $(grep '^Frame presenter' "$SAVER_DEBUG_LOG")"; kill "$pid"; return; }
  wait_for 10 pixel_is 320 240 '#ff0000' || { fail "$name" "the picture is not shown"; kill "$pid"; return; }
  wait_for 10 pixel_is 531 371 '#00ffff' || { fail "$name" "no clock face"; kill "$pid"; return; }
  local i changed moved=0
  "$HELPER" shot "$WORK/present-still0.png"
  for i in 1 2 3; do
    sleep 1.1
    "$HELPER" shot "$WORK/present-still$i.png"
    changed=$("$HELPER" changed "$WORK/present-still$((i - 1)).png" "$WORK/present-still$i.png")
    [ "$changed" = none ] && continue
    inside_clock "$changed" || { fail "$name" "changed outside the clock: $changed"; kill "$pid"; return; }
    moved=1
  done
  [ "$moved" = 1 ] || { fail "$name" "the hand did not move"; kill "$pid"; return; }
  cover_briefly present-still centre_not_red || { fail "$name" "the covering window did not show"; kill "$pid"; return; }
  if ! wait_for 5 cut_shows '#ff0000'; then
    fail "$name" "after the expose: $("$HELPER" pixel 320 240) $("$HELPER" pixel 10 10) $("$HELPER" pixel 531 371)"
    kill "$pid"
    return
  fi
  kill "$pid"
  wait "$pid" 2>/dev/null
  pass "$name"
}

test_crossfade ""
test_crossfade qt
test_hosted_crossfade ""
test_hosted_crossfade qt
test_two_monitors ""
test_two_monitors qt
test_hard_cuts ""
test_hard_cuts qt
test_still_slide ""
test_still_slide qt
