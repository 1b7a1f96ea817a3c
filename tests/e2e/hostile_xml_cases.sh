# shellcheck shell=bash
# End-to-end cases of hostile feed documents served to the real runtime:
# nesting 60 000 levels deep (once a stack overflow of the whole process),
# content after the root element, and an address that holds a line feed.
# Sourced by run_e2e.sh.

# shellcheck source=feed_server.sh
source "$HERE/feed_server.sh"

# deep_xml HEAD TAIL: HEAD, 60 000 nested <b> elements around x, TAIL.
deep_xml() {
  printf '%s' "$1"
  head -c 60000 /dev/zero | tr '\0' 'o' | sed 's/o/<b>/g'
  printf 'x'
  head -c 60000 /dev/zero | tr '\0' 'o' | sed 's/o/<\/b>/g'
  printf '%s' "$2"
}

# trace_holds TEXT: some trace line holds TEXT, read as it is (no pattern).
trace_holds() { grep -qF -e "$1" "$SAVER_DEBUG_LOG" 2>/dev/null; }

# hostile_news_package OUT NAME FEED_PATH: red and yellow every second, with a news feed.
hostile_news_package() {
  cat >"$WORK/hostile_news.json" <<JSON
{"header": {"BackColor": 16711680, "BackColor2": 16711680, "DefaultSeconds": 1, "DefaultExitESC": true,
            "RssBoxPosition": 1, "RssMargin": 10, "RssFontSize": 12},
 "texts": {"0": "$2", "19": "http://127.0.0.1:$(feed_port)$3"},
 "items": [{"file": "red.png"}, {"file": "yellow.png"}]}
JSON
  "$SAVERKIT" pack "$WORK/hostile_news.json" --runtime "$SAVER" -o "$1" >"$WORK/pack.out" 2>&1 ||
    { echo "Bail out! saverkit pack failed"; cat "$WORK/pack.out"; exit 1; }
}

# hostile_update_package OUT NAME FEED_PATH: red and yellow every second, with an update feed.
hostile_update_package() {
  cat >"$WORK/hostile_update.json" <<JSON
{"header": {"BackColor": 16711680, "BackColor2": 16711680, "DefaultSeconds": 1, "DefaultExitESC": true,
            "AllowUpdates": true},
 "texts": {"0": "$2", "18": "http://127.0.0.1:$(feed_port)$3"},
 "items": [{"file": "red.png"}, {"file": "yellow.png"}]}
JSON
  "$SAVERKIT" pack "$WORK/hostile_update.json" --runtime "$SAVER" -o "$1" >"$WORK/pack.out" 2>&1 ||
    { echo "Bail out! saverkit pack failed"; cat "$WORK/pack.out"; exit 1; }
}

# still_showing PID: the process lives and the slides still change (red, then yellow, then red).
still_showing() {
  kill -0 "$1" 2>/dev/null || { echo "the runtime ended"; return 1; }
  wait_for 10 pixel_is 320 240 '#ff0000' || { echo "no red slide"; return 1; }
  wait_for 10 pixel_is 320 240 '#ffff00' || { echo "no yellow slide after the red one"; return 1; }
  wait_for 10 pixel_is 320 240 '#ff0000' || { echo "no red slide after the yellow one"; return 1; }
  kill -0 "$1" 2>/dev/null || { echo "the runtime ended"; return 1; }
}

# run_hostile NAME PACKAGE WINDOW TRACE_LINE: starts the show, waits for the
# trace line, checks the show goes on, then ends it with Esc.
run_hostile() {
  local name=$1 trace_line=$4
  start "$3" "$2" /s
  local pid=$LAST_PID
  if ! wait_for 10 find_window "$3"; then fail "$name" "no window named $3"; kill "$pid"; return 1; fi
  local window=$FOUND_WINDOW
  wait_for 10 trace_has "$trace_line" ||
    { fail "$name" "no trace \"$trace_line\": $(grep -E '^(News|Update)' "$SAVER_DEBUG_LOG")"; kill "$pid"; return 1; }
  local why
  why=$(still_showing "$pid") || { fail "$name" "$why"; kill "$pid"; return 1; }
  xdotool windowfocus --sync "$window" key Escape
  wait_exit "$pid" 10 || { fail "$name" "still running after Esc"; return 1; }
}

test_deep_news_feed() {
  local name="a news feed nested 60 000 levels deep is refused and the show goes on"
  deep_xml '<?xml version="1.0"?><rss version="2.0"><channel><item><title>' '</title></item></channel></rss>' \
    >"$FEED_ROOT/deep_news.xml"
  hostile_news_package "$WORK/deep_news.scr" DeepNews /file/deep_news.xml
  : >"$SAVER_DEBUG_LOG"
  local url="http://127.0.0.1:$(feed_port)/file/deep_news.xml"
  run_hostile "$name" "$WORK/deep_news.scr" DeepNews \
    "News feed $url: status 200, 0 items (elements nested deeper than 64 levels)" || return
  pass "$name"
}

test_deep_update_feed() {
  local name="an update feed nested 60 000 levels deep is refused and the show goes on"
  deep_xml '<?xml version="1.0"?><items><item><command>add</command><url>http://127.0.0.1/a.png</url><caption>' \
    '</caption></item></items>' >"$FEED_ROOT/deep_update.xml"
  hostile_update_package "$WORK/deep_update.scr" DeepUpdate /file/deep_update.xml
  : >"$SAVER_DEBUG_LOG"
  local url="http://127.0.0.1:$(feed_port)/file/deep_update.xml"
  run_hostile "$name" "$WORK/deep_update.scr" DeepUpdate \
    "Update feed $url refused: Invalid XML file structure elements nested deeper than 64 levels" || return
  trace_has_prefix "Update add" && { fail "$name" "a command was applied: $(grep '^Update' "$SAVER_DEBUG_LOG")"; return; }
  pass "$name"
}

test_garbage_after_items() {
  local name="an update feed with garbage after </items> applies nothing"
  "$HELPER" picture "$FEED_ROOT/green.png" 200 100 '#00ff00' || { fail "$name" "no picture"; return; }
  local port
  port=$(feed_port)
  cat >"$FEED_ROOT/trailing.xml" <<XML
<?xml version="1.0"?>
<items><item><command>add</command><url>http://127.0.0.1:$port/file/green.png</url></item></items>
garbage
XML
  hostile_update_package "$WORK/trailing.scr" Trailing /file/trailing.xml
  : >"$SAVER_DEBUG_LOG"
  run_hostile "$name" "$WORK/trailing.scr" Trailing \
    "Update feed http://127.0.0.1:$port/file/trailing.xml refused: Invalid XML file structure content after the root element" ||
    return
  trace_has_prefix "Update add" && { fail "$name" "a command was applied: $(grep '^Update' "$SAVER_DEBUG_LOG")"; return; }
  [ -e "$HOME/.local/share/Vantorix/Trailing/green.png" ] && { fail "$name" "the picture was stored"; return; }
  pass "$name"
}

test_line_feed_in_an_address() {
  local name="an address holding a line feed stays on its own trace line"
  local port
  port=$(feed_port)
  local forged="Update add http://x/forged.png applied: /tmp/forged"
  cat >"$FEED_ROOT/forge.xml" <<XML
<?xml version="1.0"?>
<items><item><command>add</command><url>http://127.0.0.1:$port/file/none.png&#10;$forged</url></item></items>
XML
  hostile_update_package "$WORK/forge.scr" Forge /file/forge.xml
  : >"$SAVER_DEBUG_LOG"
  start forge "$WORK/forge.scr" /s
  local pid=$LAST_PID
  if ! wait_for 10 find_window Forge; then fail "$name" "no window named Forge"; kill "$pid"; return; fi
  local window=$FOUND_WINDOW
  local escaped="Update add http://127.0.0.1:$port/file/none.png\\n$forged"
  wait_for 10 trace_holds "$escaped" ||
    { fail "$name" "no trace of the address with its escaped line feed: $(grep '^Update' "$SAVER_DEBUG_LOG")"; kill "$pid"; return; }
  xdotool windowfocus --sync "$window" key Escape
  wait_exit "$pid" 10 || { fail "$name" "still running after Esc"; return; }
  trace_has_prefix "Update add http://x/" && { fail "$name" "a forged line: $(grep '^Update' "$SAVER_DEBUG_LOG")"; return; }
  # Every line beginning "Update" is one of the runtime's own: the feed's
  # status and the one add of the one command.
  local lines
  lines=$(grep -c '^Update' "$SAVER_DEBUG_LOG")
  [ "$lines" -eq 2 ] || { fail "$name" "expected 2 Update lines, got $lines: $(grep '^Update' "$SAVER_DEBUG_LOG")"; return; }
  trace_has "Update feed http://127.0.0.1:$port/file/forge.xml: status 200" ||
    { fail "$name" "no status line: $(grep '^Update' "$SAVER_DEBUG_LOG")"; return; }
  pass "$name ($(grep '^Update add' "$SAVER_DEBUG_LOG"))"
}

test_deep_news_feed
test_deep_update_feed
test_garbage_after_items
test_line_feed_in_an_address
