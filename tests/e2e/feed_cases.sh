# shellcheck shell=bash
# End-to-end cases of the news band: a feed served on the loopback address by
# tests/support/loopback_server.py. Sourced by run_e2e.sh.

# shellcheck source=feed_server.sh
source "$HERE/feed_server.sh"
cat >"$FEED_ROOT/news.xml" <<'XML'
<?xml version="1.0"?>
<rss version="2.0"><channel><title>News</title>
<item><title>First headline</title><description>The first story of the day.</description></item>
<item><title>Second headline</title><description>Another story.</description></item>
</channel></rss>
XML

# make_feed_package OUT NAME FEED_PATH: red and yellow every second, a band at
# the top left 10 pixels from the edges, on a white box at alpha 127.
make_feed_package() {
  cat >"$WORK/feed.json" <<JSON
{"header": {"BackColor": 16711680, "BackColor2": 16711680, "DefaultSeconds": 1, "DefaultExitESC": true,
            "RssOrder": 1, "RssBoxPosition": 1, "RssMargin": 10, "RssFontSize": 12, "RssAntialiased": true},
 "texts": {"0": "$2", "19": "http://127.0.0.1:$(feed_port)$3"},
 "items": [{"file": "red.png"}, {"file": "yellow.png"}]}
JSON
  "$SAVERKIT" pack "$WORK/feed.json" --runtime "$SAVER" -o "$1" >"$WORK/pack.out" 2>&1 ||
    { echo "Bail out! saverkit pack failed"; cat "$WORK/pack.out"; exit 1; }
}

band_shown() { ! pixel_is 12 12 '#0000ff'; }

test_news_band() {
  local name="a loopback news feed puts the band with its first headline on a picture slide"
  : >"$SAVER_DEBUG_LOG"
  make_feed_package "$WORK/news.scr" News /file/news.xml
  start news "$WORK/news.scr" /s
  local pid=$LAST_PID
  if ! wait_for 10 find_window "News"; then fail "$name" "no window named News"; kill "$pid"; return; fi
  local window=$FOUND_WINDOW
  local url
  url="http://127.0.0.1:$(feed_port)/file/news.xml"
  wait_for 10 trace_has "News feed $url: status 200, 2 items" ||
    { fail "$name" "no trace of the feed: $(grep 'News feed' "$SAVER_DEBUG_LOG")"; kill "$pid"; return; }
  wait_for 10 band_shown || { fail "$name" "no band at the top left"; kill "$pid"; return; }
  pixel_is 630 470 '#0000ff' || { fail "$name" "the band is not at its place"; kill "$pid"; return; }
  xdotool windowfocus --sync "$window" key Escape
  wait_exit "$pid" 10 || { fail "$name" "still running after Esc"; return; }
  pass "$name"
}

# The reader traces how long it took to end after the window asked it to
# stop; the process ending as a whole is timed by the machine's load as well.
reader_end_ms() { sed -n 's/^News reader ended \([0-9]*\) ms after the stop request$/\1/p' "$SAVER_DEBUG_LOG"; }

test_close_while_feed_stalls() {
  local name="closing the show while the news server stalls ends within a second"
  : >"$SAVER_DEBUG_LOG"
  make_feed_package "$WORK/stall.scr" Stalled /stall
  start stall "$WORK/stall.scr" /s
  local pid=$LAST_PID
  if ! wait_for 10 find_window "Stalled"; then fail "$name" "no window named Stalled"; kill "$pid"; return; fi
  local window=$FOUND_WINDOW
  wait_for 10 trace_has_prefix "Show started" || { fail "$name" "the show did not start"; kill "$pid"; return; }
  sleep 0.5  # the reader is inside the stalled request by now
  xdotool windowfocus --sync "$window" key Escape
  wait_exit "$pid" 10 || { fail "$name" "still running after Esc"; return; }
  local ended
  ended=$(reader_end_ms)
  [ -n "$ended" ] || { fail "$name" "no trace of the reader's end"; return; }
  [ "$ended" -lt 1000 ] || { fail "$name" "the reader ended $ended ms after the stop request"; return; }
  trace_has_prefix "News feed" && { fail "$name" "the stalled feed was read: $(grep 'News feed' "$SAVER_DEBUG_LOG")"; return; }
  pass "$name (the reader ended $ended ms after the stop request)"
}

# make_update_package OUT FEED_PATH: the red picture every second and the update feed.
make_update_package() {
  cat >"$WORK/update.json" <<JSON
{"header": {"BackColor": 16711680, "BackColor2": 16711680, "DefaultSeconds": 1, "DefaultExitESC": true,
            "AllowUpdates": true},
 "texts": {"0": "Updates", "18": "http://127.0.0.1:$(feed_port)$2"},
 "items": [{"file": "red.png"}]}
JSON
  "$SAVERKIT" pack "$WORK/update.json" --runtime "$SAVER" -o "$1" >"$WORK/pack.out" 2>&1 ||
    { echo "Bail out! saverkit pack failed"; cat "$WORK/pack.out"; exit 1; }
}

# run_updates NAME: runs the update package until the green picture shows, then Esc.
run_updates() {
  start "$1" "$WORK/updates.scr" /s
  local pid=$LAST_PID
  wait_for 10 find_window "Updates" || { echo "no window named Updates"; kill "$pid"; return 1; }
  local window=$FOUND_WINDOW
  wait_for 10 pixel_is 320 240 '#00ff00' || { echo "the downloaded picture is not shown"; kill "$pid"; return 1; }
  xdotool windowfocus --sync "$window" key Escape
  wait_exit "$pid" 10 || { echo "still running after Esc"; return 1; }
}

test_update_feed() {
  local name="the update feed's picture joins the running show and the next run shows it without the feed"
  "$HELPER" picture "$FEED_ROOT/green.png" 200 100 '#00ff00' || { fail "$name" "no picture"; return; }
  local url
  url="http://127.0.0.1:$(feed_port)/file/green.png"
  cat >"$FEED_ROOT/update.xml" <<XML
<?xml version="1.0"?>
<items><item><command>add</command><url>$url</url><caption>new</caption><imagesize>fit</imagesize></item>
<item><command>add</command><url>file:///etc/passwd</url></item></items>
XML
  local stored="$HOME/.local/share/Vantorix/Updates/green.png"
  : >"$SAVER_DEBUG_LOG"
  make_update_package "$WORK/updates.scr" /file/update.xml
  local why
  why=$(run_updates updates1) || { fail "$name" "$why"; return; }
  trace_has "Update add $url applied: $stored" || { fail "$name" "no trace of the download: $(grep '^Update' "$SAVER_DEBUG_LOG")"; return; }
  trace_has "Update add file:///etc/passwd refused: only http and https addresses are fetched" ||
    { fail "$name" "no trace of the refusal: $(grep '^Update' "$SAVER_DEBUG_LOG")"; return; }
  [ -f "$stored" ] || { fail "$name" "the picture was not stored"; return; }

  : >"$SAVER_DEBUG_LOG"
  make_update_package "$WORK/updates.scr" /file/missing.xml
  why=$(run_updates updates2) || { fail "$name" "next run: $why"; return; }
  trace_has_prefix "Update add" && { fail "$name" "downloaded again: $(grep '^Update' "$SAVER_DEBUG_LOG")"; return; }
  pass "$name"
}

test_news_band
test_close_while_feed_stalls
test_update_feed
