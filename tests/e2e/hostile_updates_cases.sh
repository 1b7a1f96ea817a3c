# shellcheck shell=bash
# End-to-end cases of a large media update feed: a thousand adds, then a
# thousand withdrawals, served on the loopback address. The show must keep
# its slide rhythm and its input while the commands are applied, and the
# remembered slots must not pile up from run to run. Sourced by run_e2e.sh.

# shellcheck source=feed_server.sh
source "$HERE/feed_server.sh"

MANY=1000
SETTINGS_FILE="$XDG_CONFIG_HOME/Vantorix/settings.ini"
MEDIA_FOLDER="$HOME/.local/share/Vantorix/Many"

# Green and magenta pictures by turns, so that each new slide changes the
# middle of the screen; the adds feed and the withdrawals feed of them all.
"$HELPER" picture "$WORK/many-even.png" 200 100 '#00ff00' || { echo "Bail out! no picture"; exit 1; }
"$HELPER" picture "$WORK/many-odd.png" 200 100 '#ff00ff' || { echo "Bail out! no picture"; exit 1; }
{
  echo '<?xml version="1.0"?><items>'
  for ((i = 0; i < MANY; i++)); do
    if ((i % 2)); then cp "$WORK/many-odd.png" "$FEED_ROOT/m$i.png"; else cp "$WORK/many-even.png" "$FEED_ROOT/m$i.png"; fi
    echo "<item><command>add</command><url>http://127.0.0.1:$(feed_port)/file/m$i.png</url><caption></caption><imagesize>fit</imagesize></item>"
  done
  echo '</items>'
} >"$FEED_ROOT/adds.xml"
sed 's/<command>add</<command>delete</' "$FEED_ROOT/adds.xml" >"$FEED_ROOT/deletes.xml"

# make_many_package FEED_PATH: red and yellow every second and the update feed.
make_many_package() {
  cat >"$WORK/many.json" <<JSON
{"header": {"BackColor": 16711680, "BackColor2": 16711680, "DefaultSeconds": 1, "DefaultExitESC": true,
            "AllowUpdates": true},
 "texts": {"0": "Many", "18": "http://127.0.0.1:$(feed_port)$1"},
 "items": [{"file": "red.png"}, {"file": "yellow.png"}]}
JSON
  "$SAVERKIT" pack "$WORK/many.json" --runtime "$SAVER" -o "$WORK/many.scr" >"$WORK/pack.out" 2>&1 ||
    { echo "Bail out! saverkit pack failed"; cat "$WORK/pack.out"; exit 1; }
}

applied_count() { grep -c "^Update $1 .* applied: " "$SAVER_DEBUG_LOG" 2>/dev/null; }
stall_ms() { sed -n 's/^Longest user-interface stall: \([0-9]*\) ms$/\1/p' "$SAVER_DEBUG_LOG" | tail -n 1; }
file_size() { stat -c %s "$1" 2>/dev/null || echo 0; }
# slot_value NAME: whether the settings hold the updates value NAME (e.g. url999).
slot_value() { grep -q "^Vantorix\\\\Many\\\\Updates\\\\$1=" "$SETTINGS_FILE"; }

# watch_apply KIND PID: polls the middle of the screen from the first
# command of KIND applied until all MANY are, and at least WATCH_MS; $CHANGES
# is how often the slide changed meanwhile, $LONGEST_GAP_MS the longest time
# without a change, $APPLY_MS the time watched.
WATCH_MS=4000
watch_apply() {
  local kind=$1 pid=$2 deadline=$(( $(now_ms) + 120000 * ${E2E_PATIENCE:-3} ))
  local last="" colour now first=0 changed_at=0 count
  CHANGES=0 LONGEST_GAP_MS=0 APPLY_MS=0
  while kill -0 "$pid" 2>/dev/null && [ "$(now_ms)" -lt "$deadline" ]; do
    count=$(applied_count "$kind")
    now=$(now_ms)
    if [ "$count" -gt 0 ] && [ "$first" -eq 0 ]; then first=$now; changed_at=$now; fi
    colour=$("$HELPER" pixel 320 240 2>/dev/null)
    if [ "$first" -gt 0 ]; then
      if [ -n "$last" ] && [ "$colour" != "$last" ]; then
        CHANGES=$((CHANGES + 1))
        (( now - changed_at > LONGEST_GAP_MS )) && LONGEST_GAP_MS=$((now - changed_at))
        changed_at=$now
      fi
      if [ "$count" -ge "$MANY" ] && [ $((now - first)) -ge "$WATCH_MS" ]; then
        APPLY_MS=$((now - first))
        (( now - changed_at > LONGEST_GAP_MS )) && LONGEST_GAP_MS=$((now - changed_at))
        return 0
      fi
    fi
    last=$colour
    sleep 0.05
  done
  return 1
}

# run_many NAME FEED_PATH KIND: one run of the feed to its end; Esc ends it.
run_many() {
  local name=$1 kind=$3
  : >"$SAVER_DEBUG_LOG"
  make_many_package "$2"
  start "many-$kind" "$WORK/many.scr" /s
  local pid=$LAST_PID
  if ! wait_for 10 find_window "Many"; then fail "$name" "no window named Many"; kill "$pid"; return 1; fi
  local window=$FOUND_WINDOW
  if ! watch_apply "$kind" "$pid"; then
    fail "$name" "$(applied_count "$kind") of $MANY commands applied"; kill "$pid"; return 1
  fi
  xdotool windowfocus --sync "$window" key Escape
  wait_exit "$pid" 10 || { fail "$name" "still running after Esc"; return 1; }
  local stall
  stall=$(stall_ms)
  [ -n "$stall" ] || { fail "$name" "no stall figure in the trace"; return 1; }
  [ "$stall" -le 50 ] || { fail "$name" "the longest stall was $stall ms"; return 1; }
  # A slide a second: while watched, the picture changed about once a second.
  local expected=$(( APPLY_MS / 1000 - 1 ))
  [ "$CHANGES" -ge "$expected" ] && [ "$LONGEST_GAP_MS" -le 2500 ] ||
    { fail "$name" "$CHANGES slide changes in $APPLY_MS ms, the longest gap $LONGEST_GAP_MS ms"; return 1; }
  pass "$name (longest stall $stall ms; $CHANGES slide changes in $APPLY_MS ms, longest gap $LONGEST_GAP_MS ms)"
}

test_thousand_adds() {
  run_many "a thousand adds keep the slides changing and every stall short" /file/adds.xml add || return
  local name="the thousand adds are remembered and stored"
  local stored
  stored=$(find "$MEDIA_FOLDER" -name 'm*.png' | wc -l)
  [ "$stored" -eq "$MANY" ] || { fail "$name" "$stored pictures stored"; return; }
  slot_value "url$((MANY - 1))" || { fail "$name" "no slot $((MANY - 1)) in the settings"; return; }
  pass "$name"
}

test_thousand_deletes() {
  run_many "a thousand withdrawals keep the slides changing and every stall short" /file/deletes.xml delete || return
  local name="the thousand withdrawals are remembered"
  local active
  active=$(grep -c '^Vantorix\\Many\\Updates\\active[0-9]*=int:1$' "$SETTINGS_FILE")
  [ "$active" -eq 0 ] || { fail "$name" "$active slots still active"; return; }
  pass "$name"
}

# The pictures of the withdrawn slots are gone: the next run forgets those
# slots and adds the feed's pictures again into a settings file no larger
# than before. Esc in the middle of the apply ends the process within a second.
test_escape_during_apply_and_pruning() {
  local name="Esc in the middle of a thousand adds ends the show within a second"
  local before
  before=$(file_size "$SETTINGS_FILE")
  rm -f "$MEDIA_FOLDER"/*.png
  : >"$SAVER_DEBUG_LOG"
  make_many_package /file/adds.xml
  # The sanitizer's leak scan at exit (a few hundred ms of its own) is not
  # the show's ending, and is left out of this timing.
  start many-esc env "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$WORK/many.scr" /s
  local pid=$LAST_PID
  if ! wait_for 10 find_window "Many"; then fail "$name" "no window named Many"; kill "$pid"; return; fi
  local window=$FOUND_WINDOW
  applied_some() { [ "$(applied_count add)" -ge $((MANY / 4)) ]; }
  wait_for 60 applied_some || { fail "$name" "only $(applied_count add) adds applied"; kill "$pid"; return; }
  local pressed ended
  xdotool windowfocus --sync "$window"
  pressed=$(now_ms)
  xdotool key Escape
  wait_exit "$pid" 10 || { fail "$name" "still running after Esc"; return; }
  ended=$(( $(now_ms) - pressed ))
  local applied
  applied=$(applied_count add)
  [ "$applied" -lt "$MANY" ] || { fail "$name" "the apply had ended before Esc"; return; }
  [ "$ended" -le 1000 ] || { fail "$name" "the process ended $ended ms after Esc"; return; }
  pass "$name ($ended ms, after $applied adds)"

  name="slots whose pictures are gone are forgotten: the settings do not grow"
  trace_has "Update slots forgotten: $MANY inactive with their file gone" ||
    { fail "$name" "no trace of the forgetting: $(grep -m 3 '^Update slots' "$SAVER_DEBUG_LOG")"; return; }
  local after
  after=$(file_size "$SETTINGS_FILE")
  [ "$after" -le "$before" ] || { fail "$name" "the settings grew from $before to $after bytes"; return; }
  slot_value "url$((applied - 1))" || { fail "$name" "the adds applied before Esc are not remembered"; return; }
  slot_value "url${applied}" && { fail "$name" "a slot past the adds applied"; return; }
  pass "$name ($before -> $after bytes)"
}

test_thousand_adds
test_thousand_deletes
test_escape_during_apply_and_pruning
