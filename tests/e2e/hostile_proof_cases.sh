# shellcheck shell=bash
# End-to-end cases of downloads that are no pictures the show can show: one
# update feed lists each of them beside a picture with a very long name; the
# show refuses them with their reasons, keeps nothing of them and goes on.
# Sourced by run_e2e.sh.

# shellcheck source=feed_server.sh
source "$HERE/feed_server.sh"

# png_header OUT W H: a PNG of nothing but a header that claims W x H.
png_header() {
  python3 - "$@" <<'PY'
import struct, sys, zlib
out, w, h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
with open(out, "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) + chunk(b"IEND", b""))
PY
}

# make_proof_package OUT NAME FEED_PATH: red and yellow every second and the update feed.
make_proof_package() {
  cat >"$WORK/proof.json" <<JSON
{"header": {"BackColor": 16711680, "BackColor2": 16711680, "DefaultSeconds": 1, "DefaultExitESC": true,
            "AllowUpdates": true},
 "texts": {"0": "$2", "18": "http://127.0.0.1:$(feed_port)$3"},
 "items": [{"file": "red.png"}, {"file": "yellow.png"}]}
JSON
  "$SAVERKIT" pack "$WORK/proof.json" --runtime "$SAVER" -o "$1" >"$WORK/pack.out" 2>&1 ||
    { echo "Bail out! saverkit pack failed"; cat "$WORK/pack.out"; exit 1; }
}

# The names of the refused downloads and the reason each is refused with.
PROOF_CASES=(
  "text.bmp|not a picture: no picture size in its header"
  "junk.jpg|not a picture: no picture size in its header"
  "claims.png|not a picture: 65535 x 65535 is over the picture budget"
  "144mp.png|not a picture: 12000 x 12000 is over the picture budget"
  "big.jpg|not a picture: no picture size in its header"
)
C1_NAME=$'c1\xc2\x85name.png'                                  # U+0085 in the name
LONG_STEM=$(printf 'a%.0s' $(seq 246))                          # 246 + ".png" = 250 characters
KEPT_NAME="$(printf 'a%.0s' $(seq 196)).png"                    # cut to 200, the extension kept

make_proof_fixtures() {
  printf 'BM is how this letter starts; the rest is text.\n' >"$FEED_ROOT/text.bmp"
  { printf '\xff\xd8\xff'; head -c 4096 /dev/urandom; } >"$FEED_ROOT/junk.jpg"
  png_header "$FEED_ROOT/claims.png" 65535 65535
  png_header "$FEED_ROOT/144mp.png" 12000 12000
  { printf '\xff\xd8\xff\xe0'; head -c $((60 * 1024 * 1024)) /dev/urandom; } >"$FEED_ROOT/big.jpg"
  "$HELPER" picture "$FEED_ROOT/$C1_NAME" 200 100 '#00ff00' &&
    "$HELPER" picture "$FEED_ROOT/$LONG_STEM.png" 200 100 '#00ff00'
}

slides_keep_changing() {
  local colour
  for colour in '#ff0000' '#ffff00' '#00ff00' '#ff0000'; do
    wait_for 10 pixel_is 320 240 "$colour" || { echo "no $colour slide"; return 1; }
  done
}

test_non_pictures_are_refused_and_the_show_goes_on() {
  local name="downloads that are no showable pictures are refused with their reasons, leave nothing and the show goes on"
  make_proof_fixtures || { fail "$name" "no fixtures"; return; }
  local base="http://127.0.0.1:$(feed_port)/file" entry file
  {
    echo '<?xml version="1.0"?><items>'
    for entry in "${PROOF_CASES[@]}"; do
      echo "<item><command>add</command><url>$base/${entry%%|*}</url></item>"
    done
    # The feed names the control character; the request carries it percent-encoded.
    echo "<item><command>add</command><url>$base/c1&#x85;name.png</url></item>"
    echo "<item><command>add</command><url>$base/$LONG_STEM.png</url></item>"
    echo '</items>'
  } >"$FEED_ROOT/proof.xml"
  local folder="$HOME/.local/share/Vantorix/Proofs"
  : >"$SAVER_DEBUG_LOG"
  make_proof_package "$WORK/proofs.scr" Proofs /file/proof.xml
  start proofs "$WORK/proofs.scr" /s
  local pid=$LAST_PID
  if ! wait_for 10 find_window "Proofs"; then fail "$name" "no window named Proofs"; kill "$pid"; return; fi
  local window=$FOUND_WINDOW
  local kept="Update add $base/$LONG_STEM.png applied: $folder/$KEPT_NAME"
  wait_for 20 trace_has "$kept" ||
    { fail "$name" "the long name was not kept: $(grep '^Update' "$SAVER_DEBUG_LOG")"; kill "$pid"; return; }
  for entry in "${PROOF_CASES[@]}"; do
    trace_has "Update add $base/${entry%%|*} refused: ${entry#*|}" ||
      { fail "$name" "no refusal of ${entry%%|*}: $(grep '^Update' "$SAVER_DEBUG_LOG")"; kill "$pid"; return; }
  done
  # The trace writes the control character escaped, so that it stays one line.
  trace_has "Update add $base/c1\\x85name.png refused: control characters in the name" ||
    { fail "$name" "no refusal of the C1 name: $(grep '^Update' "$SAVER_DEBUG_LOG")"; kill "$pid"; return; }
  local why
  why=$(slides_keep_changing) || { fail "$name" "the show stopped changing: $why"; kill "$pid"; return; }
  xdotool windowfocus --sync "$window" key Escape
  wait_exit "$pid" 10 || { fail "$name" "still running after Esc"; return; }

  local left
  left=$(ls -A "$folder")
  [ "$left" = "$KEPT_NAME" ] || { fail "$name" "the media folder holds: $left"; return; }
  for entry in "${PROOF_CASES[@]}" "c1"; do
    file=${entry%%|*}
    grep -rqF "$base/$file" "$XDG_CONFIG_HOME" &&
      { fail "$name" "$file is remembered in the settings"; return; }
  done
  grep -rqF "$KEPT_NAME" "$XDG_CONFIG_HOME" || { fail "$name" "the long name is not remembered"; return; }
  pass "$name"
}

test_update_feed_redirect_loop_says_why() {
  local name="an update feed caught in a redirect loop is traced with its reason"
  : >"$SAVER_DEBUG_LOG"
  make_proof_package "$WORK/loop.scr" ProofLoop /loop/0
  start loop "$WORK/loop.scr" /s
  local pid=$LAST_PID
  if ! wait_for 10 find_window "ProofLoop"; then fail "$name" "no window named ProofLoop"; kill "$pid"; return; fi
  local window=$FOUND_WINDOW
  wait_for 10 trace_has "Update feed http://127.0.0.1:$(feed_port)/loop/0: status 302 (more than 5 redirects)" ||
    { fail "$name" "no reason in the feed line: $(grep '^Update feed' "$SAVER_DEBUG_LOG")"; kill "$pid"; return; }
  xdotool windowfocus --sync "$window" key Escape
  wait_exit "$pid" 10 || { fail "$name" "still running after Esc"; return; }
  pass "$name"
}

test_non_pictures_are_refused_and_the_show_goes_on
test_update_feed_redirect_loop_says_why
