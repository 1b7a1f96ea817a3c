# shellcheck shell=bash
# End-to-end cases of savers packed from a folder of photos, without a
# manifest. Sourced by run_e2e.sh.

# Two small red photos (one in a subfolder) and a note: the saver shows them
# fitted to the screen, named after its file, and leaves the note out.
test_pictures_folder_plays() {
  local name="a saver packed from a folder of photos plays fitted to the screen under its own name"
  local photos=$WORK/photos
  mkdir -p "$photos/2024"
  "$HELPER" picture "$photos/beach.jpg" 320 240 '#ff0000' || { fail "$name" "no photo"; return; }
  "$HELPER" picture "$photos/2024/hill.png" 160 120 '#ff0000' || { fail "$name" "no photo"; return; }
  echo "shopping list" >"$photos/notes.txt"
  if ! "$SAVERKIT" pack --pictures "$photos" -o "$WORK/Holiday Photos.scr" --runtime "$SAVER" --seconds 2 \
    2>"$WORK/pack-pictures.err"; then
    fail "$name" "pack failed: $(cat "$WORK/pack-pictures.err")"
    return
  fi
  grep -q "1 files are neither pictures nor videos" "$WORK/pack-pictures.err" ||
    { fail "$name" "the note was not reported as left out"; return; }
  : >"$SAVER_DEBUG_LOG"
  start pictures "$WORK/Holiday Photos.scr" /s
  local pid=$LAST_PID
  wait_for 10 find_window "Holiday Photos" || { fail "$name" "no window named Holiday Photos"; kill "$pid"; return; }
  # Fitted: the corners are the photo's, not the background's. The first
  # photo may still be coming in by a soft-edged wipe when its middle is red.
  wait_for 10 pixel_is 320 240 '#ff0000' || { fail "$name" "the photo is not shown"; kill "$pid"; return; }
  corners_red() { pixel_is 4 4 '#ff0000' && pixel_is 635 475 '#ff0000'; }
  wait_for 5 corners_red || { fail "$name" "the photo does not fill the screen"; kill "$pid"; return; }
  xdotool windowfocus --sync "$FOUND_WINDOW" key Escape
  wait_exit "$pid" 10 || { fail "$name" "still running after Esc"; return; }
  pass "$name"
}

# unpack writes what packs back into the very same saver.
test_unpack_round_trip() {
  local name="unpack then pack gives the same saver, byte for byte"
  [ -f "$WORK/Holiday Photos.scr" ] || { fail "$name" "no saver from the previous case"; return; }
  "$SAVERKIT" unpack "$WORK/Holiday Photos.scr" "$WORK/unpacked" 2>"$WORK/unpack.err" ||
    { fail "$name" "unpack failed: $(cat "$WORK/unpack.err")"; return; }
  "$SAVERKIT" pack "$WORK/unpacked/manifest.json" -o "$WORK/again.scr" 2>"$WORK/repack.err" ||
    { fail "$name" "pack failed: $(cat "$WORK/repack.err")"; return; }
  cmp -s "$WORK/Holiday Photos.scr" "$WORK/again.scr" || { fail "$name" "the savers differ"; return; }
  pass "$name"
}

test_pictures_folder_plays
test_unpack_round_trip
