# shellcheck shell=bash
# End-to-end cases of the libraries opened on first use: libmpv and FluidSynth
# are mapped into the saver only once a show plays sound or video.
# Sourced by run_e2e.sh, which sets up the display, the fixtures and the helpers.

# lazy_wav OUT: half a second of 8 kHz mono 8-bit silence.
lazy_wav() {
  {
    printf 'RIFF\xc4\x0f\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x40\x1f\x00\x00\x40\x1f\x00\x00\x01\x00\x08\x00'
    printf 'data\xa0\x0f\x00\x00'
    head -c 4000 /dev/zero | tr '\0' '\200'
  } >"$1"
}
lazy_wav "$WORK/lazy.wav"
# Middle C for half a second.
printf 'MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60MTrk\x00\x00\x00\x0c\x00\x90\x3c\x64\x60\x80\x3c\x00\x00\xff\x2f\x00' >"$WORK/lazy.mid"
# make_lazy_package OUT TITLE MUSIC_JSON: one picture shown for a minute, and the music given.
make_lazy_package() {
  cat >"$WORK/lazy.json" <<JSON
{"header": {"BackColor": 16711680, "BackColor2": 16711680, "DefaultSeconds": 60, "DefaultExitESC": true},
 "texts": {"0": "$2"},
 "items": [{"file": "red.png"}],
 "music": $3}
JSON
  "$SAVERKIT" pack "$WORK/lazy.json" --runtime "$SAVER" -o "$1" >"$WORK/pack.out" 2>&1 ||
    { echo "Bail out! saverkit pack failed"; cat "$WORK/pack.out"; exit 1; }
}
make_lazy_package "$WORK/lazy_silent.scr" LazySilent '[]'
make_lazy_package "$WORK/lazy_wav.scr" LazyWav '[{"file": "lazy.wav", "compress": true}]'
make_lazy_package "$WORK/lazy_midi.scr" LazyMidi '[{"file": "lazy.mid"}]'

# mapped PID LIBRARY: "yes" when a file of LIBRARY is mapped into the process, else "no".
mapped() { if grep -q "/$2" "/proc/$1/maps" 2>/dev/null; then echo yes; else echo no; fi; }

# test_lazy_libraries PACKAGE TITLE SETTLED MPV FLUIDSYNTH: runs the show until
# the trace line SETTLED (or, when empty, a few seconds of the still slide)
# and expects libmpv and FluidSynth mapped or not as given.
test_lazy_libraries() {
  local name="$2: libmpv mapped $4, FluidSynth mapped $5"
  : >"$SAVER_DEBUG_LOG"
  SAVER_AUDIO_OUTPUT=null start "lazy$2" "$1" /s
  local pid=$LAST_PID
  if ! wait_for 10 find_window "$2"; then fail "$name" "no window named $2"; kill "$pid"; return; fi
  local window=$FOUND_WINDOW
  wait_for 10 pixel_is 320 240 '#ff0000' || { fail "$name" "the picture is not shown"; kill "$pid"; return; }
  if [ -n "$3" ]; then
    wait_for 10 trace_has "$3" || { fail "$name" "no trace \"$3\": $(grep Music "$SAVER_DEBUG_LOG" | paste -sd '|')"; kill "$pid"; return; }
  else
    sleep 3  # the show settles with nothing to play: nothing may load later either
  fi
  local mpv fluid
  mpv=$(mapped "$pid" libmpv.so)
  fluid=$(mapped "$pid" libfluidsynth.so)
  [ "$mpv/$fluid" = "$4/$5" ] || { fail "$name" "libmpv mapped $mpv, FluidSynth mapped $fluid"; kill "$pid"; return; }
  xdotool windowfocus --sync "$window" key Escape
  wait_exit "$pid" 10 || { fail "$name" "still running after Esc"; return; }
  [ "$EXIT_CODE" = 0 ] || { fail "$name" "exit code $EXIT_CODE"; return; }
  pass "$name"
}

test_lazy_libraries "$WORK/lazy_silent.scr" LazySilent "" no no
test_lazy_libraries "$WORK/lazy_wav.scr" LazyWav "Music: playing 0 SSSND.wav" yes no
test_lazy_libraries "$WORK/lazy_midi.scr" LazyMidi "Music: 0 ended successful" yes yes
