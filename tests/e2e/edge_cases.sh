# shellcheck shell=bash
# End-to-end cases at the show's edges: the configuration box's keys, odd
# settings files, held keys, transitions, slow motion, links and monitors.
# Sourced by run_e2e.sh, which sets up the display, the fixtures and the helpers.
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
  # At most one frame per refresh of the 60 Hz screen reaches it.
  local took
  took=$(sed -n 's/^Transition presented [0-9]* frames in \([0-9]*\) ms.*/\1/p' "$SAVER_DEBUG_LOG" | head -n 1)
  [ "$frames" -le $(( ${took:-0} * 60 / 1000 + 2 )) ] ||
    { fail "$name" "$frames frames shown in ${took:-0} ms, more than one per refresh"; kill "$pid"; return; }
  # Esc in the middle of the next transition ends the show once the worker has stopped.
  wait_for 10 pixel_is 20 240 '#ff0000' || { fail "$name" "the next transition did not start"; kill "$pid"; return; }
  xdotool key Escape
  wait_exit "$pid" 10 || { fail "$name" "still running after Esc"; return; }
  [ "$EXIT_CODE" = 0 ] || { fail "$name" "exit code $EXIT_CODE"; return; }
  trace_has "Form Destroy" || { fail "$name" "the show did not close in order"; return; }
  grep -q '^Longest user-interface stall: [0-9]* ms$' "$SAVER_DEBUG_LOG" ||
    { fail "$name" "no trace of the longest user-interface stall"; return; }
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

# A stand-in for the desktop's opener: it writes the address it was given.
mkdir -p "$WORK/bin"
cat >"$WORK/bin/xdg-open" <<'SH'
#!/bin/sh
printf '%s\n' "$1" >>"$OPENED_LINKS"
SH
chmod +x "$WORK/bin/xdg-open"
make_link_package() {  # make_link_package OUT
  cat >"$WORK/links.json" <<JSON
{"header": {"BackColor": 16711680, "BackColor2": 16711680, "DefaultSeconds": 5, "DefaultExitKeyboard": true},
 "texts": {"0": "Links", "10": "https://example.com/help?from=f1", "11": "https://example.com/thanks"},
 "items": [{"file": "red.png"}]}
JSON
  "$SAVERKIT" pack "$WORK/links.json" --runtime "$SAVER" -o "$1" >"$WORK/pack.out" 2>&1 ||
    { echo "Bail out! saverkit pack failed"; cat "$WORK/pack.out"; exit 1; }
}
make_link_package "$WORK/links.scr"

link_opened() { grep -qxF "$1" "$OPENED_LINKS" 2>/dev/null; }

test_links() {  # KEY EXPECTED_LINK
  local name="the show ended with $1 opens $2"
  export OPENED_LINKS="$WORK/opened-$1.txt"
  : >"$SAVER_DEBUG_LOG"
  start links env PATH="$WORK/bin:$PATH" "$WORK/links.scr" /s
  local pid=$LAST_PID
  if ! wait_for 10 find_window "Links"; then fail "$name" "no window named Links"; kill "$pid"; return; fi
  wait_for 10 trace_has_prefix "Show started" || { fail "$name" "the show did not start"; kill "$pid"; return; }
  xdotool windowfocus --sync "$FOUND_WINDOW" key "$1"
  wait_exit "$pid" 10 || { fail "$name" "still running after $1"; return; }
  wait_for 10 link_opened "$2" || { fail "$name" "opened: $(cat "$OPENED_LINKS" 2>/dev/null)"; return; }
  [ "$(wc -l <"$OPENED_LINKS")" -eq 1 ] || { fail "$name" "opened more than once: $(cat "$OPENED_LINKS")"; return; }
  pass "$name"
}

# Two monitors side by side as Qt's offscreen platform presents them (Xvfb
# offers one RandR output only, and a monitor set on it with xrandr
# --setmonitor is not reported). Items take turns on the screens; with
# "DisableTwoMonitors" the show keeps to the first.
make_monitor_package() {  # make_monitor_package OUT DISABLE_TWO_MONITORS
  cat >"$WORK/monitors.json" <<JSON
{"header": {"BackColor": 16711680, "BackColor2": 16711680, "DefaultSeconds": 1,
            "DefaultDisableTwoMonitors": $2},
 "texts": {"0": "Monitors"},
 "items": [{"file": "red.png"}, {"file": "yellow.png"}, {"file": "green.bmp"}]}
JSON
  "$SAVERKIT" pack "$WORK/monitors.json" --runtime "$SAVER" -o "$1" >"$WORK/pack.out" 2>&1 ||
    { echo "Bail out! saverkit pack failed"; cat "$WORK/pack.out"; exit 1; }
}
cat >"$WORK/two-screens.json" <<'JSON'
{"screens": [{"name": "left", "x": 0, "y": 0, "width": 640, "height": 480, "logicalDpi": 96, "dpr": 1},
             {"name": "right", "x": 640, "y": 0, "width": 640, "height": 480, "logicalDpi": 96, "dpr": 1}]}
JSON

test_two_monitors() {  # DISABLE_TWO_MONITORS EXPECTED_SCREENS
  local name="two monitors, DisableTwoMonitors $1: the show runs on $2 screen(s)"
  make_monitor_package "$WORK/monitors-$1.scr" "$1"
  : >"$SAVER_DEBUG_LOG"
  start monitors env QT_QPA_PLATFORM="offscreen:configfile=$WORK/two-screens.json" "$WORK/monitors-$1.scr" /s
  local pid=$LAST_PID
  wait_for 10 trace_has "Show started: 3 item(s), $2 screen(s)" ||
    { fail "$name" "$(grep '^Show started' "$SAVER_DEBUG_LOG")"; kill "$pid"; return; }
  if [ "$2" = 2 ]; then
    wait_for 15 trace_has_prefix "Item [0-9] shown on screen 1" || { fail "$name" "nothing shown on screen 1"; kill "$pid"; return; }
    wait_for 15 bash -c "grep -q '^Item [0-9] shown on screen 1' '$SAVER_DEBUG_LOG' && [ \$(grep -c '^Item [0-9] shown on screen 0' '$SAVER_DEBUG_LOG') -ge 2 ]" ||
      { fail "$name" "the items did not take turns: $(grep '^Item' "$SAVER_DEBUG_LOG" | paste -sd ' ')"; kill "$pid"; return; }
  else
    wait_for 15 bash -c "[ \$(grep -c '^Item [0-9] shown on screen 0' '$SAVER_DEBUG_LOG') -ge 3 ]" ||
      { fail "$name" "the show did not go on: $(grep '^Item' "$SAVER_DEBUG_LOG" | paste -sd ' ')"; kill "$pid"; return; }
    ! grep -q '^Item [0-9] shown on screen 1' "$SAVER_DEBUG_LOG" || { fail "$name" "an item went to screen 1"; kill "$pid"; return; }
  fi
  kill "$pid"
  wait "$pid" 2>/dev/null
  pass "$name"
}

# F2 makes the shown picture the wallpaper: the bitmap lands in the data
# folder, a gsettings stand-in on the PATH records what the desktop was told,
# and the show goes on.
test_wallpaper_export() {
  local name="F2 writes the wallpaper bitmap, tells GNOME through gsettings and keeps the show"
  local bin="$WORK/bin" data="$WORK/home/data" calls="$WORK/gsettings.calls"
  mkdir -p "$bin"
  rm -f "$calls"
  printf '#!/bin/sh\necho "$*" >>"%s"\n' "$calls" >"$bin/gsettings"
  chmod +x "$bin/gsettings"
  local bitmap="$data/Vantorix/Wallpaper/Screen Saver Wallpaper.bmp"
  rm -f "$bitmap"
  PATH="$bin:$PATH" XDG_CURRENT_DESKTOP=GNOME XDG_DATA_HOME="$data" \
    start_show Wallpaper "$WORK/wallpaper.scr" /s || { fail "$name" "$WHY"; kill "$SHOW_PID"; return; }
  local pid=$SHOW_PID
  xdotool windowfocus --sync "$FOUND_WINDOW" key F2
  wait_for 10 grep -q "picture-options centered" "$calls" || { fail "$name" "gsettings was not called"; kill "$pid"; return; }
  grep -qF "set org.gnome.desktop.background picture-uri file://$data/Vantorix/Wallpaper/Screen%20Saver%20Wallpaper.bmp" "$calls" ||
    { fail "$name" "the picture key was not set: $(cat "$calls")"; kill "$pid"; return; }
  [ "$(head -c 2 "$bitmap" 2>/dev/null)" = BM ] || { fail "$name" "no bitmap at $bitmap"; kill "$pid"; return; }
  kill -0 "$pid" 2>/dev/null || { fail "$name" "the show ended"; return; }
  xdotool windowfocus --sync "$FOUND_WINDOW" key Escape
  wait_exit "$pid" 10 || { fail "$name" "still running after Esc"; return; }
  pass "$name"
}

hosted_picture_shown() { pixel_is 160 120 '#ff0000' || pixel_is 160 120 '#ffff00'; }

# A screen-saver host hands its window with -window-id and ends the show
# with SIGTERM.
test_hosted_window() {
  local name="-window-id draws the show inside the host's window and SIGTERM ends it within a second"
  mkfifo "$WORK/host.in.hosted"
  start "host.hosted" bash -c "exec \"$HELPER\" host 320 240 <\"$WORK/host.in.hosted\""
  local host_pid=$LAST_PID
  exec 4>"$WORK/host.in.hosted"
  if ! wait_for 10 test -s "$WORK/host.hosted.out"; then fail "$name" "no host window"; exec 4>&-; return; fi
  local host
  host=$(head -n 1 "$WORK/host.hosted.out")
  : >"$SAVER_DEBUG_LOG"
  rm -f "$SETTINGS_FILE"
  start "hosted" "$WORK/slides.scr" -window-id "$host"
  local pid=$LAST_PID
  if ! wait_for 10 bash -c "xwininfo -children -id $host | grep -q '320x240+0+0'"; then
    fail "$name" "no show window inside the host"; kill "$pid"; exec 4>&-; return
  fi
  if ! wait_for 10 hosted_picture_shown; then
    fail "$name" "no picture inside the host"; kill "$pid"; exec 4>&-; return
  fi
  # About a second: the sanitizer build closes slower and the wait polls.
  kill -TERM "$pid"
  wait_exit "$pid" 2 || { fail "$name" "still running two seconds after SIGTERM"; exec 4>&-; return; }
  [ "$EXIT_CODE" = 0 ] || { fail "$name" "exit code $EXIT_CODE"; exec 4>&-; return; }
  exec 4>&-
  wait_exit "$host_pid" 10
  [ -e "$SETTINGS_FILE" ] && { fail "$name" "the settings were written"; return; }
  pass "$name"
}

test_hosted_window_missing() {
  local name="-window-id of a window that does not exist: one line on stderr and exit status 1"
  start "hosted.missing" "$WORK/slides.scr" -window-id 0x7ffffff0
  wait_exit "$LAST_PID" 10 || { fail "$name" "still running"; return; }
  [ "$EXIT_CODE" = 1 ] || { fail "$name" "exit code $EXIT_CODE"; return; }
  [ "$(grep -vc '^$' "$WORK/hosted.missing.out")" = 1 ] || { fail "$name" "output: $(cat "$WORK/hosted.missing.out")"; return; }
  pass "$name"
}
