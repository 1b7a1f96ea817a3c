# shellcheck shell=bash
# shellcheck disable=SC2153  # SAVER, LAST_PID and the other helpers come from run_e2e.sh
# End-to-end cases of the show inside a screen-saver host's window and of
# the command lines: a package that cannot be read, the host's window going
# away, SIGTERM in the middle of a transition, --version and --help, no
# display, JPEG frames. The host is e2e_helper's window. Sourced by run_e2e.sh.

# open_host NAME: a 320x240 host window whose id is in $HOST_ID; it lives
# while fd 4 is open (closing fd 4 destroys it; start keeps it from the
# programs it starts), its pid is in $HOST_PID.
open_host() {
  rm -f "$WORK/host.in.$1"
  mkfifo "$WORK/host.in.$1"
  start "host.$1" bash -c "exec \"$HELPER\" host 320 240 <\"$WORK/host.in.$1\""
  HOST_PID=$LAST_PID
  exec 4>"$WORK/host.in.$1"
  HOST_ID=""
  wait_for 10 test -s "$WORK/host.$1.out" || return 1
  HOST_ID=$(head -n 1 "$WORK/host.$1.out")
}
close_host() { exec 4>&-; wait_exit "$HOST_PID" 10; }

# only_line FILE TEXT: FILE holds exactly one line, and it contains TEXT.
only_line() { [ "$(grep -c '' "$1")" = 1 ] && grep -qF -- "$2" "$1"; }

test_hosted_unreadable_package() {
  local name="a hosted show whose package cannot be read says so in one line and exits 1, no dialog"
  open_host unreadable || { fail "$name" "no host window"; return; }
  # A saver with its last bytes cut off: the package's trailer is gone.
  cp "$WORK/slides.scr" "$WORK/cut.scr" && truncate -s -8 "$WORK/cut.scr"
  local saver label
  for saver in "$WORK/cut.scr" "$SAVER"; do
    label="cut"
    [ "$saver" = "$SAVER" ] && label="plain"
    start "unreadable.$label" "$saver" -window-id "$HOST_ID"
    wait_exit "$LAST_PID" 10 || { fail "$name" "$label: still running (a dialog?)"; close_host; return; }
    [ "$EXIT_CODE" = 1 ] || { fail "$name" "$label: exit code $EXIT_CODE"; close_host; return; }
    only_line "$WORK/unreadable.$label.out" "package cannot be read" ||
      { fail "$name" "$label: output: $(cat "$WORK/unreadable.$label.out")"; close_host; return; }
  done
  close_host
  pass "$name"
}

test_hosted_show_ends_with_its_host_window() {
  local name="a hosted show ends within a second of its host window being destroyed"
  open_host gone || { fail "$name" "no host window"; return; }
  : >"$SAVER_DEBUG_LOG"
  start "hosted.gone" "$WORK/slides.scr" -window-id "$HOST_ID"
  local pid=$LAST_PID
  wait_for 10 trace_has_prefix "Show started" || { fail "$name" "the show did not start"; kill "$pid"; close_host; return; }
  local before
  before=$(now_ms)
  close_host
  wait_exit "$pid" 2 || { fail "$name" "still running two seconds after its host window went"; return; }
  local took=$(( $(now_ms) - before ))
  (( took <= 1000 )) || { fail "$name" "ended $took ms after the host window went"; return; }
  trace_has "Host window destroyed" || { fail "$name" "no trace of the host window's end"; return; }
  [ "$EXIT_CODE" = 0 ] || { fail "$name" "exit code $EXIT_CODE"; return; }
  pass "$name ($took ms)"
}

# SIGTERM two seconds into a show whose first transition starts after one
# second and lasts six: the process ends within 200 ms, hosted and full-screen.
# The sanitizer build's leak scan at exit takes longer than that by itself
# (about 200 ms here, against about 35 ms for the whole end without it): it
# is left out of this timed case only.
NO_LEAK_SCAN="ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
test_sigterm_during_a_transition() {
  local name="SIGTERM ends the show within 200 ms during a transition"
  local mode took pid
  local results=""
  for mode in hosted fullscreen; do
    if [ "$mode" = hosted ]; then
      open_host term || { fail "$name" "no host window"; return; }
      : >"$SAVER_DEBUG_LOG"
      start "term.$mode" env "$NO_LEAK_SCAN" "$WORK/wipe.scr" -window-id "$HOST_ID"
    else
      : >"$SAVER_DEBUG_LOG"
      start "term.$mode" env "$NO_LEAK_SCAN" "$WORK/wipe.scr" /s
    fi
    pid=$LAST_PID
    wait_for 10 trace_has_prefix "Show started" || { fail "$name" "$mode: the show did not start"; kill "$pid"; return; }
    sleep 2
    trace_has_prefix "Transition presented" && { fail "$name" "$mode: the transition was over already"; kill "$pid"; return; }
    # The shell's own wait returns the moment the process ends; a watchdog
    # kills one that would not.
    local before watchdog
    before=$(now_ms)
    kill -TERM "$pid"
    ( sleep 3; kill -KILL "$pid" 2>/dev/null ) &
    watchdog=$!
    wait "$pid"
    EXIT_CODE=$?
    took=$(( $(now_ms) - before ))
    kill "$watchdog" 2>/dev/null
    wait "$watchdog" 2>/dev/null
    [ "$mode" = hosted ] && close_host
    (( took <= 200 )) || { fail "$name" "$mode: ended $took ms after SIGTERM (exit code $EXIT_CODE)"; return; }
    [ "$EXIT_CODE" = 0 ] || { fail "$name" "$mode: exit code $EXIT_CODE"; return; }
    results="$results $mode $took ms"
  done
  pass "$name:$results"
}

test_runtime_command_line() {
  local name="saver --version prints its version, and without a display the runtime says so in one line and exits 1"
  "$SAVER" --version >"$WORK/version.out" 2>&1
  local code=$?
  if [ "$code" != 0 ] || ! only_line "$WORK/version.out" "saver "; then
    fail "$name" "--version: $code $(cat "$WORK/version.out")"; return
  fi
  local display
  for display in "" ":987"; do
    if [ -z "$display" ]; then
      env -u DISPLAY -u QT_QPA_PLATFORM "$WORK/slides.scr" /s >"$WORK/nodisplay.out" 2>&1
    else
      env -u QT_QPA_PLATFORM DISPLAY="$display" "$WORK/slides.scr" /s >"$WORK/nodisplay.out" 2>&1
    fi
    code=$?
    [ "$code" = 1 ] || { fail "$name" "DISPLAY='$display': exit code $code"; return; }
    only_line "$WORK/nodisplay.out" "display" || { fail "$name" "DISPLAY='$display': $(cat "$WORK/nodisplay.out")"; return; }
  done
  pass "$name"
}

# Qt warns about a missing XDG_RUNTIME_DIR itself; the warning goes to the trace.
test_no_qt_warnings_on_standard_error() {
  local name="no Qt warnings such as XDG_RUNTIME_DIR not set on standard error, from saverkit or the runtime"
  : >"$SAVER_DEBUG_LOG"
  env -u XDG_RUNTIME_DIR "$SAVERKIT" render "$WORK/slides.scr" --item 0 --size 64x48 --seed 1 \
    -o "$WORK/quiet.png" >"$WORK/quiet.saverkit.out" 2>&1
  [ -s "$WORK/quiet.saverkit.out" ] && { fail "$name" "saverkit said: $(cat "$WORK/quiet.saverkit.out")"; return; }
  start "quiet.saver" env -u XDG_RUNTIME_DIR "$WORK/slides.scr" /s
  local pid=$LAST_PID
  wait_for 10 trace_has_prefix "Show started" || { fail "$name" "the show did not start"; kill "$pid"; return; }
  kill -TERM "$pid"
  wait_exit "$pid" 10
  [ -s "$WORK/quiet.saver.out" ] && { fail "$name" "the runtime said: $(cat "$WORK/quiet.saver.out")"; return; }
  pass "$name"
}

test_saverkit_command_line() {
  local name="saverkit --help per command, one-line argument errors with exit 2, render -o x.jpg writes a JPEG"
  local command code
  for command in pack inspect extract render transition; do
    "$SAVERKIT" "$command" --help >"$WORK/help.out" 2>"$WORK/help.err"
    code=$?
    if [ "$code" != 0 ] || ! grep -q "^usage: saverkit $command " "$WORK/help.out" || [ -s "$WORK/help.err" ]; then
      fail "$name" "$command --help: $code $(cat "$WORK/help.out" "$WORK/help.err")"; return
    fi
  done
  if ! "$SAVERKIT" --version >"$WORK/kit-version.out" 2>&1 || ! only_line "$WORK/kit-version.out" "saverkit "; then
    fail "$name" "--version: $(cat "$WORK/kit-version.out")"; return
  fi
  "$SAVERKIT" render "$WORK/slides.scr" --item 0 --size 64x48 -o "$WORK/x.jpg" >"$WORK/kit-wrong.out" 2>&1
  code=$?
  if [ "$code" != 2 ] || ! only_line "$WORK/kit-wrong.out" "--seed is missing"; then
    fail "$name" "a missing --seed: $code $(cat "$WORK/kit-wrong.out")"; return
  fi
  "$SAVERKIT" render "$WORK/slides.scr" --item 0 --size 64x48 --seed 1 -o "$WORK/x.jpg" >"$WORK/kit-jpg.out" 2>&1 ||
    { fail "$name" "render -o x.jpg: $(cat "$WORK/kit-jpg.out")"; return; }
  [ "$(head -c 3 "$WORK/x.jpg" | od -An -tx1 | tr -d ' ')" = ffd8ff ] || { fail "$name" "x.jpg is no JPEG"; return; }
  "$SAVERKIT" extract "$WORK/slides.scr" preview -o "$WORK/none.bmp" >"$WORK/kit-preview.out" 2>&1
  code=$?
  if [ "$code" != 1 ] || ! only_line "$WORK/kit-preview.out" "has no preview" || [ -e "$WORK/none.bmp" ]; then
    fail "$name" "extract preview without one: $code $(cat "$WORK/kit-preview.out")"; return
  fi
  pass "$name"
}

test_hosted_unreadable_package
test_hosted_show_ends_with_its_host_window
test_sigterm_during_a_transition
test_runtime_command_line
test_no_qt_warnings_on_standard_error
test_saverkit_command_line
