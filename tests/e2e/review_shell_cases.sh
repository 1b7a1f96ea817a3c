# shellcheck shell=bash
# End-to-end cases of the window's ends and dialogs: minimising the show, a
# SIGTERM or the window's close button on the configuration box, and where the
# box's dialogs open. Sourced by run_e2e.sh.

SHELL_SETTINGS="$XDG_CONFIG_HOME/Vantorix/settings.ini"

# What a window manager would do, for a display without one: mark a window
# minimised (WM_STATE iconic) or ask it to close (WM_DELETE_WINDOW).
XLIB_PYTHON=""
for candidate in /usr/bin/python3 python3; do
  if "$candidate" -c 'import Xlib' 2>/dev/null; then XLIB_PYTHON=$candidate; break; fi
done
window_manager_does() {  # WINDOW iconify|close
  "$XLIB_PYTHON" - "$1" "$2" <<'PY'
import sys
from Xlib import X, display
from Xlib.protocol import event
d = display.Display()
w = d.create_resource_object('window', int(sys.argv[1]))
if sys.argv[2] == 'iconify':
    state = d.intern_atom('WM_STATE')
    w.change_property(state, state, 32, [3, 0])  # IconicState, no icon window
else:
    protocols, delete = d.intern_atom('WM_PROTOCOLS'), d.intern_atom('WM_DELETE_WINDOW')
    w.send_event(event.ClientMessage(window=w, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0])))
d.flush()
PY
}

# The runtime processes started from this file, one pid a line.
saver_pids() { pgrep -f -- "$1" 2>/dev/null; }
no_saver_left() { [ -z "$(saver_pids "$1")" ]; }
shell_trace_count() { grep -cxF "$1" "$SAVER_DEBUG_LOG" 2>/dev/null; }
trace_count_is() { [ "$(shell_trace_count "$1")" = "$2" ]; }

cp "$WORK/keys.scr" "$WORK/minimise.scr"
test_minimise_ends_the_old_instance() {
  local name="minimising the show starts it afresh and ends the old instance: no process is left behind"
  [ -n "$XLIB_PYTHON" ] || { fail "$name" "python3-xlib is missing"; return; }
  : >"$SAVER_DEBUG_LOG"
  start minimise "$WORK/minimise.scr" /s
  local pid=$LAST_PID
  wait_for 10 find_window Keys || { fail "$name" "no window named Keys"; kill "$pid"; return; }
  local window=$FOUND_WINDOW
  wait_for 10 trace_has_prefix "Show started" || { fail "$name" "the show did not start"; kill "$pid"; return; }
  window_manager_does "$window" iconify
  wait_exit "$pid" 10 || { fail "$name" "the minimised instance lives on: $(grep '^Form' "$SAVER_DEBUG_LOG" | paste -sd ' ')"; return; }
  [ "$EXIT_CODE" = 0 ] || { fail "$name" "exit code $EXIT_CODE"; return; }
  if ! trace_count_is "Form Close" 1 || ! trace_count_is "Form Destroy" 1; then
    fail "$name" "the old instance's end: $(grep '^Form' "$SAVER_DEBUG_LOG" | paste -sd ' ')"; return
  fi
  # The new instance: the same show, full screen, which Esc ends.
  wait_for 10 bash -c "[ \"\$(grep -c '^Show started' '$SAVER_DEBUG_LOG')\" = 2 ]" ||
    { fail "$name" "no new instance started"; return; }
  local fresh
  fresh=$(saver_pids "$WORK/minimise.scr" | head -n 1)
  [ -n "$fresh" ] || { fail "$name" "no new instance runs"; return; }
  [ "$(saver_pids "$WORK/minimise.scr" | wc -l)" = 1 ] || { fail "$name" "$(saver_pids "$WORK/minimise.scr" | wc -l) instances run"; kill "$fresh"; return; }
  wait_for 10 find_window Keys || { fail "$name" "the new instance has no window"; kill "$fresh"; return; }
  xdotool windowfocus --sync "$FOUND_WINDOW" key Escape 2>/dev/null
  wait_for 10 no_saver_left "$WORK/minimise.scr" || { fail "$name" "Esc did not end the new instance"; kill "$fresh"; return; }
  trace_count_is "Form Destroy" 2 || { fail "$name" "the new instance did not end as a show ends"; return; }
  pass "$name"
}

test_config_box_sigterm() {
  local name="/c: SIGTERM ends the configuration box without writing a setting"
  rm -f "$SHELL_SETTINGS"
  start sigterm "$WORK/holiday.scr" /c
  local pid=$LAST_PID
  wait_for 10 find_window Holiday || { fail "$name" "no window named Holiday"; kill "$pid"; return; }
  kill -TERM "$pid"
  wait_exit "$pid" 10 || { fail "$name" "still open after SIGTERM"; return; }
  [ "$EXIT_CODE" = 0 ] || { fail "$name" "exit code $EXIT_CODE"; return; }
  ! grep -q 'Seconds=' "$SHELL_SETTINGS" 2>/dev/null || { fail "$name" "settings written: $(paste -sd ' ' "$SHELL_SETTINGS")"; return; }
  pass "$name"
}

test_config_box_window_button() {
  local name="/c: the window's close button closes the box and writes its settings"
  [ -n "$XLIB_PYTHON" ] || { fail "$name" "python3-xlib is missing"; return; }
  rm -f "$SHELL_SETTINGS"
  start closebutton "$WORK/holiday.scr" /c
  local pid=$LAST_PID
  wait_for 10 find_window Holiday || { fail "$name" "no window named Holiday"; kill "$pid"; return; }
  wait_for 5 bash -c "xwininfo -id $FOUND_WINDOW | grep -q 'IsViewable'" || { fail "$name" "the box is not shown"; kill "$pid"; return; }
  window_manager_does "$FOUND_WINDOW" close
  wait_exit "$pid" 10 || { fail "$name" "still open after the close button"; return; }
  grep -q '^.*Seconds=int:5' "$SHELL_SETTINGS" 2>/dev/null || { fail "$name" "no settings written"; return; }
  pass "$name"
}

# Only the Sound tab, with the own playlist's editor at hand.
cat >"$WORK/dialogs.json" <<JSON
{"header": {"BackColor": 16711680, "BackColor2": 16711680, "DefaultSeconds": 5, "CustomPlaylistAllowed": true,
            "HideGeneralTab": true, "HidePositionTab": true, "HideEffectsTab": true, "HideBehaviorTab": true,
            "HideFeaturesTab": true},
 "texts": {"0": "Dialogs"},
 "items": [{"file": "red.png"}]}
JSON
"$SAVERKIT" pack "$WORK/dialogs.json" --runtime "$SAVER" -o "$WORK/dialogs.scr" >"$WORK/pack.out" 2>&1 ||
  { echo "Bail out! saverkit pack failed"; cat "$WORK/pack.out"; exit 1; }

# test_dialog_centred NAME TITLE X Y W H: a click at (X, Y) of the box opens the
# dialog TITLE of client size W x H in the middle of the 640x480 screen.
test_dialog_centred() {
  local name="/c: $1 opens centred on the screen"
  start "dialog$2" "$WORK/dialogs.scr" /c
  local pid=$LAST_PID
  wait_for 10 find_window Dialogs || { fail "$name" "no window named Dialogs"; kill "$pid"; return; }
  local box=$FOUND_WINDOW
  xdotool windowfocus --sync "$box" mousemove --window "$box" "$3" "$4" click 1
  wait_for 10 find_window "$2" || { fail "$name" "no window named $2"; kill "$pid"; return; }
  local dialog=$FOUND_WINDOW expected="$5x$6+$(( (640 - $5) / 2 ))+$(( (480 - $6) / 2 ))"
  wait_for 5 bash -c "[ \"\$(xwininfo -id $dialog | awk '/Absolute upper-left X/{x=\$4} /Absolute upper-left Y/{y=\$4} /Width/{w=\$2} /Height/{h=\$2} END{print w \"x\" h \"+\" x \"+\" y}')\" = '$expected' ]" ||
    { fail "$name" "at $(geometry_of "$dialog"), not $expected"; kill "$pid"; return; }
  kill -TERM "$pid"  # the box and its dialog end without writing
  wait_exit "$pid" 10 || { fail "$name" "the box did not end on SIGTERM"; return; }
  pass "$name"
}

test_minimise_ends_the_old_instance
test_config_box_sigterm
test_config_box_window_button
test_dialog_centred "the About box" About 515 40 354 211
test_dialog_centred "the playlist editor" "My Playlist" 360 150 486 320
