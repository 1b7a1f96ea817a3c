# shellcheck shell=bash
# End-to-end cases of the music: real libmpv on its null audio output.
# Sourced by run_e2e.sh after its own cases; builds its fixtures and runs them.

# le32 N: N as four little-endian bytes (printf escapes).
le32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)); }
# silent_wav OUT MS: an 8 kHz mono 8-bit WAV of MS milliseconds of silence.
silent_wav() {
  local bytes=$(($2 * 8))
  {
    printf "RIFF$(le32 $((36 + bytes)))WAVEfmt $(le32 16)\\x01\\x00\\x01\\x00$(le32 8000)$(le32 8000)\\x01\\x00\\x08\\x00"
    printf "data$(le32 "$bytes")"
    head -c "$bytes" /dev/zero | tr '\0' '\200'
  } >"$1"
}

silent_wav "$WORK/tone.wav" 700
# Two melodies, the first compressed in the package; the playlist repeats.
cat >"$WORK/music.json" <<JSON
{"header": {"BackColor": 16711680, "BackColor2": 16711680, "DefaultSeconds": 60, "DefaultExitESC": true,
            "DefaultLoop": true},
 "texts": {"0": "Music"},
 "items": [{"file": "red.png"}],
 "music": [{"file": "tone.wav", "compress": true}, {"file": "tone.wav"}]}
JSON
"$SAVERKIT" pack "$WORK/music.json" --runtime "$SAVER" -o "$WORK/music.scr" >"$WORK/pack.out" 2>&1 ||
  { echo "Bail out! saverkit pack failed"; cat "$WORK/pack.out"; exit 1; }

# A MIDI melody: middle C for half a second (rendered with FluidSynth before it plays).
printf 'MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60MTrk\x00\x00\x00\x0c\x00\x90\x3c\x64\x60\x80\x3c\x00\x00\xff\x2f\x00' >"$WORK/tune.mid"
cat >"$WORK/midi.json" <<JSON
{"header": {"BackColor": 16711680, "BackColor2": 16711680, "DefaultSeconds": 60, "DefaultExitESC": true},
 "texts": {"0": "Midi"},
 "items": [{"file": "red.png"}],
 "music": [{"file": "tune.mid", "compress": true}, {"file": "tone.wav"}]}
JSON
"$SAVERKIT" pack "$WORK/midi.json" --runtime "$SAVER" -o "$WORK/midi.scr" >"$WORK/pack.out" 2>&1 ||
  { echo "Bail out! saverkit pack failed"; cat "$WORK/pack.out"; exit 1; }

# A melody that no decoder reads, then a good one that must never play.
head -c 3000 /dev/zero | tr '\0' 'Z' >"$WORK/broken.mp3"
cat >"$WORK/broken.json" <<JSON
{"header": {"BackColor": 16711680, "BackColor2": 16711680, "DefaultSeconds": 1, "DefaultExitESC": true,
            "DefaultLoop": true},
 "texts": {"0": "Broken"},
 "items": [{"file": "red.png"}, {"file": "yellow.png"}],
 "music": [{"file": "broken.mp3"}, {"file": "tone.wav"}]}
JSON
"$SAVERKIT" pack "$WORK/broken.json" --runtime "$SAVER" -o "$WORK/broken.scr" >"$WORK/pack.out" 2>&1 ||
  { echo "Bail out! saverkit pack failed"; cat "$WORK/pack.out"; exit 1; }

music_starts_above() { [ "$(grep -cxF "$1" "$SAVER_DEBUG_LOG" 2>/dev/null)" -gt "$2" ]; }
sound_temp_files() { find "$XDG_RUNTIME_DIR" -name 'SSSND*' -o -name 'SSENTER*' -o -name 'SSMIDI-*' 2>/dev/null; }

test_music_plays_and_follows() {
  local name="a melody traces its start and its successful end, and the next track starts"
  : >"$SAVER_DEBUG_LOG"
  SAVER_AUDIO_OUTPUT=null start music "$WORK/music.scr" /s
  local pid=$LAST_PID
  if ! wait_for 10 find_window "Music"; then fail "$name" "no window named Music"; kill "$pid"; return; fi
  local window=$FOUND_WINDOW
  wait_for 10 trace_has "Music: playing 0 SSSND.wav" || { fail "$name" "no trace of the first track"; kill "$pid"; return; }
  wait_for 10 trace_has "Music: 0 ended successful" || { fail "$name" "the first track did not end"; kill "$pid"; return; }
  wait_for 10 trace_has "Music: playing 1 SSSND.wav" || { fail "$name" "the next track did not start"; kill "$pid"; return; }
  wait_for 10 trace_has "Music: 1 ended successful" || { fail "$name" "the second track did not end"; kill "$pid"; return; }
  wait_for 10 music_starts_above "Music: playing 0 SSSND.wav" 1 || { fail "$name" "the playlist did not repeat"; kill "$pid"; return; }
  xdotool windowfocus --sync "$window" key Escape
  wait_exit "$pid" 10 || { fail "$name" "still running after Esc"; return; }
  [ "$EXIT_CODE" = 0 ] || { fail "$name" "exit code $EXIT_CODE"; return; }
  local left
  left=$(sound_temp_files)
  [ -z "$left" ] || { fail "$name" "temporary files left: $left"; return; }
  pass "$name"
}

test_broken_melody() {
  local name="a corrupt melody ends the music, the show goes on and its file is removed"
  : >"$SAVER_DEBUG_LOG"
  SAVER_AUDIO_OUTPUT=null start broken "$WORK/broken.scr" /s
  local pid=$LAST_PID
  if ! wait_for 10 find_window "Broken"; then fail "$name" "no window named Broken"; kill "$pid"; return; fi
  local window=$FOUND_WINDOW
  wait_for 10 trace_has "Music: 0 ended failed" || { fail "$name" "no trace of the failed track"; kill "$pid"; return; }
  wait_for 5 pixel_is 320 240 '#ffff00' || { fail "$name" "the slides stopped"; kill "$pid"; return; }
  trace_has_prefix "Music: playing 1" && { fail "$name" "the next track played: $(grep Music "$SAVER_DEBUG_LOG" | paste -sd '|')"; kill "$pid"; return; }
  xdotool windowfocus --sync "$window" key Escape
  wait_exit "$pid" 10 || { fail "$name" "still running after Esc"; return; }
  local left
  left=$(sound_temp_files)
  [ -z "$left" ] || { fail "$name" "temporary files left: $left"; return; }
  pass "$name"
}

test_midi_melody() {
  local name="a MIDI melody is rendered, plays to its end and the next track follows"
  : >"$SAVER_DEBUG_LOG"
  SAVER_AUDIO_OUTPUT=null start midi "$WORK/midi.scr" /s
  local pid=$LAST_PID
  if ! wait_for 10 find_window "Midi"; then fail "$name" "no window named Midi"; kill "$pid"; return; fi
  local window=$FOUND_WINDOW
  wait_for 10 trace_has "Music: 0 ended successful" || { fail "$name" "the MIDI track did not end: $(grep Music "$SAVER_DEBUG_LOG" | paste -sd '|')"; kill "$pid"; return; }
  trace_has "Music: playing 0 SSSND.mid" || { fail "$name" "no trace of its start"; kill "$pid"; return; }
  wait_for 10 trace_has "Music: playing 1 SSSND.wav" || { fail "$name" "the next track did not start"; kill "$pid"; return; }
  xdotool windowfocus --sync "$window" key Escape
  wait_exit "$pid" 10 || { fail "$name" "still running after Esc"; return; }
  local left
  left=$(sound_temp_files)
  [ -z "$left" ] || { fail "$name" "temporary files left: $left"; return; }
  pass "$name"
}

test_music_plays_and_follows
test_midi_melody
test_broken_melody
