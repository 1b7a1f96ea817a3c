#!/usr/bin/env bash
# Builds Saverkit (release preset), generates sample pictures, packs them into
# a demo saver and plays it.
#
#   scripts/demo.sh [--headless] [--seconds N]
#
# With a display the saver plays there until you end it with Esc.
# Without one (or with --headless) it plays for N seconds (10) on a private
# Xvfb screen and leaves screenshots in build/release/demo/screenshots/.
set -euo pipefail
# shellcheck source=lib/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"

headless=0
seconds=10
while [[ $# -gt 0 ]]; do
  case $1 in
    --headless) headless=1 ;;
    --seconds) seconds=${2:?--seconds needs a number}; shift ;;
    -h|--help) sed -n '2,9s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"; exit 0 ;;
    *) die "unknown argument: $1 (try --help)" ;;
  esac
  shift
done
[[ $seconds =~ ^[0-9]+$ && $seconds -ge 3 ]] || die "--seconds needs a whole number of seconds, 3 or more"
[[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]] && headless=1

ensure_packages
build_preset release saver saverkit make_samples screenshot

build=$(preset_dir release)
demo=$build/demo
make_samples=$(find_program_in "$build/tools/samples" make_samples)
screenshot=$(find_program_in "$build/tools/screenshot" screenshot)
saverkit=$(find_program_in "$build/tools/saverkit" saverkit)
runtime=$(find_program_in "$build/src/shell" saver)
for program in make_samples screenshot saverkit runtime; do
  [[ -n ${!program} ]] || die "the '$program' program was not built"
done

say "Generating the sample pictures in build/release/demo"
"$make_samples" "$demo"

saver="$demo/Demo Saver.exe"  # the .exe name gives the presentation: no switch needed
say "Packing '${saver##*/}'"
"$saverkit" pack "$demo/manifest.json" --runtime "$runtime" -o "$saver"

if [[ $headless -eq 0 ]]; then
  say "Playing on ${DISPLAY:-$WAYLAND_DISPLAY}: press Esc to end it"
  exec "$saver"
fi

# --- headless: a private Xvfb, a few screenshots, then a clean end ----------

saver_pid=""
cleanup() {
  [[ -n $saver_pid ]] && stop_process "$saver_pid" 3
  stop_xvfb
}
trap cleanup EXIT
trap 'exit 130' INT TERM

start_xvfb 1280x720x24
shots=$demo/screenshots
rm -rf "$shots"
mkdir -p "$shots"
# Settings go to a folder of the demo's own, so the run starts from the
# package's defaults and leaves the user's settings alone.
export XDG_CONFIG_HOME=$demo/config
export SAVER_DEBUG_LOG=${SAVER_DEBUG_LOG:-$demo/debug.log}
rm -f "$demo/debug.log"

now_ms() { date +%s%3N; }
started=$(now_ms)
QT_QPA_PLATFORM=xcb "$saver" >"$demo/saver-output.log" 2>&1 &
saver_pid=$!
say "The saver runs as process $saver_pid; output in build/release/demo/saver-output.log"

wait_until() {  # $1: seconds since the start
  local left=$(( started + $1 * 1000 - $(now_ms) ))
  (( left > 0 )) && sleep "$(printf '%d.%03d' $((left / 1000)) $((left % 1000)))"
  return 0
}
saver_alive() { kill -0 "$saver_pid" 2>/dev/null; }

failed=0
# At a fifth, half and nine tenths of the run: 2, 5 and 9 s of the usual ten.
mapfile -t moments < <(printf '%s\n' $(( (seconds + 2) / 5 )) $(( seconds / 2 )) $(( seconds * 9 / 10 )) | sort -nu)
for moment in "${moments[@]}"; do
  wait_until "$moment"
  if ! saver_alive; then
    wait "$saver_pid" && code=0 || code=$?
    saver_pid=""
    warn "the saver ended by itself after less than $moment s (exit code $code); see build/release/demo/saver-output.log"
    failed=1
    break
  fi
  QT_QPA_PLATFORM=xcb "$screenshot" "$(printf '%s/demo-%02ds.png' "$shots" "$moment")" || failed=1
done
wait_until "$seconds"

if [[ -n $saver_pid ]]; then
  # End it the way a user would: the Esc key on the saver's window.
  xdotool key Escape >/dev/null 2>&1 || true
  for _ in $(seq 1 30); do saver_alive || break; sleep 0.1; done
  if saver_alive; then
    warn "the saver did not end on Esc; stopping it"
    stop_process "$saver_pid" 3
    failed=1
  else
    wait "$saver_pid" && code=0 || code=$?
    [[ $code -eq 0 ]] || { warn "the saver exited with code $code"; failed=1; }
  fi
  saver_pid=""
fi
stop_xvfb

say "Screenshots:"
find "$shots" -name "*.png" | sort | sed "s|^$SAVERKIT_ROOT/||"
[[ $failed -eq 0 ]] || die "the demo did not run cleanly"
say "Demo done"
