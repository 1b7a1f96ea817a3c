# shellcheck shell=bash
# A crossfade keeps its time on a full-HD screen: its alpha follows the clock
# and a step the screen would not show is not blended, so the fade ends when
# its duration is up and the screen gets about one frame per refresh. Timed
# from the runtime's own trace. Sourced by run_e2e.sh; defines its cases and
# runs them.
#
# A sanitizer build blends several times slower: FADE_TAKES_MS (2100) and
# FADE_LEAST_FPS (50) allow it more.

FADE_DISPLAY=""
start_fade_display() {
  local _
  for _ in 1 2 3 4 5 6 7 8; do
    : >"$WORK/fade-display"
    start fade-xvfb bash -c "exec Xvfb :$((100 + RANDOM % 800)) -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>'$WORK/fade-display'"
    local pid=$LAST_PID
    if wait_for 10 bash -c "test -s '$WORK/fade-display' || ! kill -0 $pid" && test -s "$WORK/fade-display"; then
      FADE_DISPLAY=":$(head -n 1 "$WORK/fade-display")"
      return 0
    fi
    kill "$pid" 2>/dev/null
  done
  return 1
}

# Red, then yellow, three seconds each, brought in by "Crossfade" (effect
# 115, the character "s" in text slot 17) at speed 7 (2000 ms).
cat >"$WORK/crossfade.json" <<JSON
{"header": {"BackColor": 16711680, "BackColor2": 16711680, "DefaultSeconds": 3, "DefaultEffectSpeed": 7,
            "DefaultExitESC": true},
 "texts": {"0": "Crossfade", "17": "s"},
 "items": [{"file": "red.png"}, {"file": "yellow.png"}]}
JSON
"$SAVERKIT" pack "$WORK/crossfade.json" --runtime "$SAVER" -o "$WORK/crossfade.scr" >"$WORK/pack.out" 2>&1 ||
  { echo "Bail out! saverkit pack failed"; cat "$WORK/pack.out"; exit 1; }

# "FRAMES MS" of each transition, one a line.
fade_lines() { sed -n 's/^Transition presented \([0-9]*\) frames in \([0-9]*\) ms .*/\1 \2/p' "$SAVER_DEBUG_LOG"; }
fades_seen() { [ "$(fade_lines | wc -l)" -ge "$1" ]; }
fade_pixel() { DISPLAY=$FADE_DISPLAY "$HELPER" pixel "$1" "$2" 2>/dev/null; }
fade_pixel_is() { [ "$(fade_pixel "$1" "$2")" = "$3" ]; }

test_crossfade_keeps_its_time() {
  local limit=${FADE_TAKES_MS:-2100} least=${FADE_LEAST_FPS:-50}
  local name="a 2000 ms crossfade at 1920x1080 ends within $limit ms, at $least frames a second or more, on the new picture"
  if [ -z "$FADE_DISPLAY" ] && ! start_fade_display; then fail "$name" "the full-HD Xvfb did not start"; return; fi
  : >"$SAVER_DEBUG_LOG"
  DISPLAY=$FADE_DISPLAY start crossfade "$WORK/crossfade.scr" /s
  local pid=$LAST_PID
  wait_for 10 trace_has "Item 0 shown on screen 0" || { fail "$name" "the first slide was not shown"; kill "$pid"; return; }
  # Red to yellow, then back: the screen shows the new picture once each ends.
  wait_for 10 fades_seen 1 || { fail "$name" "no transition ended"; kill "$pid"; return; }
  fade_pixel_is 960 540 '#ffff00' || { fail "$name" "after the first fade the screen shows $(fade_pixel 960 540)"; kill "$pid"; return; }
  wait_for 10 fades_seen 2 || { fail "$name" "no second transition ended"; kill "$pid"; return; }
  fade_pixel_is 960 540 '#ff0000' || { fail "$name" "after the second fade the screen shows $(fade_pixel 960 540)"; kill "$pid"; return; }
  kill "$pid"
  wait "$pid" 2>/dev/null
  echo "# crossfades (frames, ms): $(fade_lines | paste -sd ',')"
  local off
  off=$(fade_lines | awk -v limit="$limit" -v least="$least" \
    '$2 > limit {print "one took " $2 " ms"} $1 * 1000 < least * $2 {print $1 " frames in " $2 " ms"}' | paste -sd ',')
  [ -z "$off" ] || { fail "$name" "$off"; return; }
  # A fade that ends early has skipped its steps: it lasts its duration.
  off=$(fade_lines | awk '$2 < 1800 {print "one took only " $2 " ms"}' | paste -sd ',')
  [ -z "$off" ] || { fail "$name" "$off"; return; }
  pass "$name"
}

test_crossfade_keeps_its_time
