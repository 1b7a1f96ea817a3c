# shellcheck shell=bash
# End-to-end cases of damaged settings: a value of the wrong type or out of
# range keeps the package default and the show starts; a settings path that
# cannot take the settings is named when the configuration box closes.
# Sourced by run_e2e.sh, which sets up the display, the fixtures and the helpers.

SETTINGS_FILE="$XDG_CONFIG_HOME/Vantorix/settings.ini"

# write_settings SAVER_NAME LINE...: a settings file holding these values of the saver's key.
write_settings() {
  local saver=$1
  shift
  rm -rf "$(dirname "$SETTINGS_FILE")"
  mkdir -p "$(dirname "$SETTINGS_FILE")"
  {
    echo "[Software]"
    local line
    for line in "$@"; do echo "Vantorix\\$saver\\$line"; done
  } >"$SETTINGS_FILE"
}

lines_with() { grep -c "^Settings: \"$1\" " "$SAVER_DEBUG_LOG" 2>/dev/null; }

# test_damaged_values CASE LINE...: the two-slide show (1 s each by its
# package) starts under these settings, shows both slides in turn, traces one
# line for each name in $EXPECT_IGNORED, shows no package error, ends on Esc.
test_damaged_values() {
  local what=$1
  shift
  local name="a settings file with $what: the show starts on the package defaults, one trace line each"
  write_settings Slides "$@"
  : >"$SAVER_DEBUG_LOG"
  start "damaged-settings" "$WORK/slides.scr" /s
  local pid=$LAST_PID
  if ! wait_for 10 find_window "Slides"; then fail "$name" "no window named Slides: $(cat "$SAVER_DEBUG_LOG")"; kill "$pid"; return; fi
  local window=$FOUND_WINDOW
  wait_for 10 pixel_is 320 240 '#ff0000' || { fail "$name" "the first picture is not shown"; kill "$pid"; return; }
  # The package's 1 s stands: the second slide comes well before a 5 s default would allow.
  wait_for 5 pixel_is 320 240 '#ffff00' || { fail "$name" "the second slide never came"; kill "$pid"; return; }
  if trace_has_prefix "ReadData failed" || find_window "Screen Saver"; then
    fail "$name" "the package error was raised"; kill "$pid"; return
  fi
  local setting
  for setting in $EXPECT_IGNORED; do
    [ "$(lines_with "$setting")" = 1 ] ||
      { fail "$name" "not one trace line for $setting: $(grep '^Settings:' "$SAVER_DEBUG_LOG")"; kill "$pid"; return; }
  done
  local count
  count=$(grep -c '^Settings: ' "$SAVER_DEBUG_LOG")
  [ "$count" = "$(echo "$EXPECT_IGNORED" | wc -w)" ] ||
    { fail "$name" "unexpected trace lines: $(grep '^Settings:' "$SAVER_DEBUG_LOG")"; kill "$pid"; return; }
  xdotool windowfocus --sync "$window" key Escape
  wait_exit "$pid" 10 || { fail "$name" "still running after Esc"; return; }
  pass "$name"
}

# test_unsaved_settings CASE REASON: the settings path is taken by something
# that is no settings file; closing the box raises the warning box naming
# REASON, and Esc on it (Cancel) ends the program.
test_unsaved_settings() {
  local what=$1 reason=$2
  local name="/c over $what: closing the box warns that $reason"
  : >"$SAVER_DEBUG_LOG"
  start "unsaved-settings" "$WORK/holiday.scr" /c
  local pid=$LAST_PID
  if ! wait_for 10 find_window "Holiday"; then fail "$name" "no window named Holiday"; kill "$pid"; return; fi
  xdotool windowfocus --sync "$FOUND_WINDOW" key Escape
  # The warning box is a second window under the saver's name.
  wait_for 10 bash -c "[ \$(xdotool search --onlyvisible --name '^Holiday\$' | wc -l) -ge 2 ]" ||
    { fail "$name" "no warning box"; kill "$pid"; return; }
  wait_for 10 trace_has "Settings not saved: $reason" ||
    { fail "$name" "the reason was not $reason: $(grep '^Settings not saved' "$SAVER_DEBUG_LOG")"; kill "$pid"; return; }
  local box
  box=$(xdotool search --onlyvisible --name '^Holiday$' | tail -n 1)
  xdotool windowfocus --sync "$box" key Escape
  wait_exit "$pid" 10 || { fail "$name" "still running after Cancel"; return; }
  pass "$name"
}

EXPECT_IGNORED="Seconds" test_damaged_values '"Seconds" as text' 'Seconds=str:abc'
EXPECT_IGNORED="Seconds EffectSpeed" test_damaged_values '"Seconds" 0 and "EffectSpeed" 99' \
  'Seconds=int:0' 'EffectSpeed=int:99' 'Mute=int:1'
EXPECT_IGNORED="Seconds DisplayOrder Loop" test_damaged_values '"Seconds" past the timer and "DisplayOrder" 3' \
  'Seconds=int:2147484' 'DisplayOrder=int:3' 'Loop=str:yes'
rm -rf "$(dirname "$SETTINGS_FILE")"

mkdir -p "$SETTINGS_FILE"
test_unsaved_settings "a folder at the settings path" "\"$SETTINGS_FILE\" is not a regular file"
rm -rf "$(dirname "$SETTINGS_FILE")"
mkdir -p "$(dirname "$SETTINGS_FILE")"
mkfifo "$SETTINGS_FILE"
test_unsaved_settings "a FIFO at the settings path" "\"$SETTINGS_FILE\" is not a regular file"
rm -rf "$(dirname "$SETTINGS_FILE")"
mkdir -p "$XDG_CONFIG_HOME"
echo "a file where the settings folder would be" >"$(dirname "$SETTINGS_FILE")"
test_unsaved_settings "a file where the settings folder should be" "\"$(dirname "$SETTINGS_FILE")\" is not a folder"
rm -f "$(dirname "$SETTINGS_FILE")"
