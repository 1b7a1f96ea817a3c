# shellcheck shell=bash
# End-to-end cases of the show's course: the first frame on every monitor,
# the length of a slide after its transition, and F2 after an item that
# cannot be shown. Sourced by run_e2e.sh.

# ---- several monitors ------------------------------------------------------
# One wide Xvfb screen of its own, cut into RandR monitors side by side with
# xrandr --setmonitor (the server keeps them: it runs with -noreset).
WIDE_DISPLAY=""
start_wide_display() {
  local attempt
  for attempt in 1 2 3 4 5 6 7 8; do
    : >"$WORK/wide-display"
    start wide-xvfb bash -c "exec Xvfb :$((100 + RANDOM % 800)) -displayfd 3 -screen 0 1920x480x24 -nolisten tcp -noreset 3>'$WORK/wide-display'"
    local pid=$LAST_PID
    if wait_for 10 bash -c "test -s '$WORK/wide-display' || ! kill -0 $pid" && test -s "$WORK/wide-display"; then
      WIDE_DISPLAY=":$(head -n 1 "$WORK/wide-display")"
      return 0
    fi
    kill "$pid" 2>/dev/null
  done
  return 1
}

# set_monitors WxH+X+Y...: the wide screen's monitors, the first one primary.
set_monitors() {
  local output monitor
  output=$(DISPLAY=$WIDE_DISPLAY xrandr --query | awk '/ connected/ {print $1; exit}')
  for monitor in $(DISPLAY=$WIDE_DISPLAY xrandr --listmonitors | awk 'NR > 1 {print $2}' | tr -d '*+'); do
    DISPLAY=$WIDE_DISPLAY xrandr --delmonitor "$monitor" >/dev/null 2>&1
  done
  local i=0 geometry
  for geometry in "$@"; do
    local w=${geometry%%x*} rest=${geometry#*x}
    local h=${rest%%+*} at=${rest#*+}
    local x=${at%%+*} y=${at#*+}
    local owner=none
    [ "$i" = 0 ] && owner=$output
    DISPLAY=$WIDE_DISPLAY xrandr --setmonitor "M$i" "$w/170x$h/127+$x+$y" "$owner" >/dev/null 2>&1 || return 1
    i=$((i + 1))
  done
  [ "$(DISPLAY=$WIDE_DISPLAY "$HELPER" screens 2>/dev/null | paste -sd ' ')" = "$*" ]
}

wide_pixel() { DISPLAY=$WIDE_DISPLAY "$HELPER" pixel "$1" "$2" 2>/dev/null; }

# Red, yellow, red, four seconds each, on a blue background.
cat >"$WORK/three-monitors.json" <<JSON
{"header": {"BackColor": 16711680, "BackColor2": 16711680, "DefaultSeconds": 4, "DefaultExitESC": true},
 "texts": {"0": "ThreeMonitors"},
 "items": [{"file": "red.png"}, {"file": "yellow.png"}, {"file": "red.png"}]}
JSON
"$SAVERKIT" pack "$WORK/three-monitors.json" --runtime "$SAVER" -o "$WORK/three-monitors.scr" >"$WORK/pack.out" 2>&1 ||
  { echo "Bail out! saverkit pack failed"; cat "$WORK/pack.out"; exit 1; }

# test_first_frame_on_every_monitor NAME EXPECTED MONITOR...: EXPECTED is the
# colour each monitor shows in its middle during the first slide, one a monitor.
test_first_frame_on_every_monitor() {
  local name="three monitors ($1): every monitor shows the first frame at once"
  local expected=$2
  shift 2
  if [ -z "$WIDE_DISPLAY" ] && ! start_wide_display; then fail "$name" "the wide Xvfb did not start"; return; fi
  set_monitors "$@" || { fail "$name" "xrandr did not give the monitors: $(DISPLAY=$WIDE_DISPLAY "$HELPER" screens | paste -sd ' ')"; return; }
  : >"$SAVER_DEBUG_LOG"
  DISPLAY=$WIDE_DISPLAY start three-monitors "$WORK/three-monitors.scr" /s
  local pid=$LAST_PID
  wait_for 10 trace_has "Show started: 3 item(s), 3 screen(s)" ||
    { fail "$name" "$(grep '^Show started' "$SAVER_DEBUG_LOG")"; kill "$pid"; return; }
  local points=() geometry
  for geometry in "$@"; do
    local w=${geometry%%x*} rest=${geometry#*x}
    local h=${rest%%+*} at=${rest#*+}
    points+=("$(( ${at%%+*} + w / 2 )) $(( ${at#*+} + h / 2 ))")
  done
  # The first slide lasts four seconds: every monitor has its frame well before.
  shown_everywhere() {
    local i=0 point seen=""
    for point in "${points[@]}"; do
      # shellcheck disable=SC2086
      seen+="$(wide_pixel $point) "
      i=$((i + 1))
    done
    [ "$seen" = "$expected " ]
  }
  if ! wait_for 3 shown_everywhere; then
    local seen="" point
    # shellcheck disable=SC2086
    for point in "${points[@]}"; do seen+="$(wide_pixel $point) "; done
    fail "$name" "the monitors show $seen"
    kill "$pid"
    return
  fi
  trace_has_prefix "Item 1 shown" && { fail "$name" "seen only after the first slide"; kill "$pid"; return; }
  kill "$pid"
  wait "$pid" 2>/dev/null
  pass "$name"
}

# ---- the slide interval ----------------------------------------------------
# Red for three seconds, yellow for ten, each brought in by "Unfold From Left"
# (effect 23, text slot 17) at speed 10 (500 ms).
cat >"$WORK/interval.json" <<JSON
{"header": {"BackColor": 16711680, "BackColor2": 16711680, "DefaultSeconds": 5, "DefaultEffectSpeed": 10,
            "DefaultExitESC": true},
 "texts": {"0": "Interval", "17": "\\u0017"},
 "items": [{"file": "red.png", "Duration": 3}, {"file": "yellow.png", "Duration": 10}]}
JSON
"$SAVERKIT" pack "$WORK/interval.json" --runtime "$SAVER" -o "$WORK/interval.scr" >"$WORK/pack.out" 2>&1 ||
  { echo "Bail out! saverkit pack failed"; cat "$WORK/pack.out"; exit 1; }

# Each slide's interval as "SET FIRED AFTER_TRANSITION" in ms, one a line: the
# interval the timer was set to, how long it took to fire, and whether it was
# set when a transition had ended.
slide_intervals() {
  awk '/^Transition presented/ {after = 1; next}
       /^Slide timer set to/ {set = $5; at = $8; from = after; after = 0}
       /^Slide timer fired at/ {if (set >= 1000) print set, $5 - at, from + 0; set = 0}' "$SAVER_DEBUG_LOG"
}
intervals_after_transitions() { [ "$(slide_intervals | awk '$3 == 1 {print $1}' | sort -u | paste -sd ' ')" = "10000 3000" ]; }

test_slide_interval() {
  local name="a slide lasts its interval within 20 ms once its transition has ended (3 s and 10 s)"
  : >"$SAVER_DEBUG_LOG"
  start interval "$WORK/interval.scr" /s
  local pid=$LAST_PID
  if ! wait_for 10 find_window "Interval"; then fail "$name" "no window named Interval"; kill "$pid"; return; fi
  local window=$FOUND_WINDOW
  # 3 s, a transition, 10 s, a transition, 3 s: both intervals once after a transition.
  if ! wait_for 25 intervals_after_transitions; then
    fail "$name" "intervals seen: $(slide_intervals | paste -sd ',')"
    kill "$pid"
    return
  fi
  xdotool windowfocus --sync "$window" key Escape
  wait_exit "$pid" 10 || { fail "$name" "still running after Esc"; return; }
  local off
  off=$(slide_intervals | awk '{d = $2 - $1; if (d < -20 || d > 20) print $1 " ms lasted " $2 " ms"}' | paste -sd ',')
  [ -z "$off" ] || { fail "$name" "$off"; return; }
  echo "# slide intervals (set, lasted, after a transition): $(slide_intervals | paste -sd ',')"
  pass "$name"
}

# ---- F2 after an item that cannot be shown -----------------------------------
printf 'not a picture at all' >"$WORK/broken.png"
cat >"$WORK/broken-wallpaper.json" <<JSON
{"header": {"BackColor": 16711680, "BackColor2": 16711680, "DefaultSeconds": 3, "WallpaperKey": true,
            "DefaultExitESC": true},
 "texts": {"0": "BrokenWallpaper"},
 "items": [{"file": "red.png"}, {"file": "broken.png"}, {"file": "yellow.png"}]}
JSON
"$SAVERKIT" pack "$WORK/broken-wallpaper.json" --runtime "$SAVER" -o "$WORK/broken-wallpaper.scr" >"$WORK/pack.out" 2>&1 ||
  { echo "Bail out! saverkit pack failed"; cat "$WORK/pack.out"; exit 1; }

test_wallpaper_after_broken_item() {
  local name="F2 after an item that cannot be decoded exports the picture still on screen"
  local bin="$WORK/bin" data="$WORK/home/data-broken" calls="$WORK/gsettings-broken.calls"
  mkdir -p "$bin"
  rm -f "$calls"
  printf '#!/bin/sh\necho "$*" >>"%s"\n' "$calls" >"$bin/gsettings"
  chmod +x "$bin/gsettings"
  local bitmap="$data/Vantorix/BrokenWallpaper/Screen Saver Wallpaper.bmp"
  rm -f "$bitmap"
  : >"$SAVER_DEBUG_LOG"
  PATH="$bin:$PATH" XDG_CURRENT_DESKTOP=GNOME XDG_DATA_HOME="$data" start broken-wallpaper "$WORK/broken-wallpaper.scr" /s
  local pid=$LAST_PID
  if ! wait_for 10 find_window "BrokenWallpaper"; then fail "$name" "no window named BrokenWallpaper"; kill "$pid"; return; fi
  local window=$FOUND_WINDOW
  wait_for 10 trace_has_prefix "Item 1 not shown" || { fail "$name" "item 1 was shown: $(grep '^Item' "$SAVER_DEBUG_LOG" | paste -sd ' ')"; kill "$pid"; return; }
  pixel_is 320 240 '#ff0000' || { fail "$name" "the red picture did not stay"; kill "$pid"; return; }
  xdotool windowfocus --sync "$window" key F2
  wait_for 5 trace_has "Wallpaper set from item 0" ||
    { fail "$name" "no export of item 0: $(grep -E '^(Wallpaper|Item)' "$SAVER_DEBUG_LOG" | paste -sd ' ')"; kill "$pid"; return; }
  trace_has_prefix "Item 2 shown" && { fail "$name" "F2 came after the next item"; kill "$pid"; return; }
  [ "$("$HELPER" changed "$bitmap" "$WORK/red.png" 2>/dev/null)" = none ] ||
    { fail "$name" "the bitmap is not the red picture"; kill "$pid"; return; }
  xdotool windowfocus --sync "$window" key Escape
  wait_exit "$pid" 10 || { fail "$name" "still running after Esc"; return; }
  pass "$name"
}

test_first_frame_on_every_monitor "alike" "#ff0000 #ff0000 #ff0000" 640x480+0+0 640x480+640+0 640x480+1280+0
# A monitor of another size shows its own background until its first item.
test_first_frame_on_every_monitor "the third smaller" "#ff0000 #ff0000 #0000ff" 640x480+0+0 640x480+640+0 480x360+1280+0
test_slide_interval
test_wallpaper_after_broken_item
