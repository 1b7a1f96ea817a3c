# shellcheck shell=bash
# End-to-end cases of the news band's text: a feed on the loopback address
# whose headlines carry markup, a lone "<" and a long word. Links are blue,
# emphasis is drawn, nothing the text names is fetched, words are not broken.
# Sourced by run_e2e.sh, which sets up the display, the fixtures and the helpers.

# shellcheck source=feed_server.sh
source "$HERE/feed_server.sh"
BAND_BASE="http://127.0.0.1:$(feed_port)"
# Every address the text names is a /counted one: the server counts who asks.
cat >"$FEED_ROOT/band.xml" <<XML
<?xml version="1.0"?>
<rss version="2.0"><channel><title>News</title>
<item><title>Rates: 3 &lt; 4 and rising</title><description>
&lt;img src="$BAND_BASE/counted/img.png"&gt;&lt;link rel="stylesheet" href="$BAND_BASE/counted/sheet.css"&gt;
&lt;style&gt;@import url($BAND_BASE/counted/import.css);&lt;/style&gt;
&lt;b style="background:url($BAND_BASE/counted/css.png)"&gt;Bold&lt;/b&gt; &lt;a href="$BAND_BASE/counted/page"&gt;the link&lt;/a&gt;
</description></item>
<item><title>Comparisons</title></item>
</channel></rss>
XML

# Green behind the red picture: the band's box at the top left is light green,
# the text black, and only a link is blue.
cat >"$WORK/band.json" <<JSON
{"header": {"BackColor": 65280, "BackColor2": 65280, "DefaultSeconds": 2, "DefaultExitESC": true,
            "RssOrder": 1, "RssBoxPosition": 1, "RssMargin": 10, "RssFontSize": 12, "RssAntialiased": true},
 "texts": {"0": "Band", "19": "$BAND_BASE/file/band.xml"},
 "items": [{"file": "red.png"}, {"file": "yellow.png"}]}
JSON
"$SAVERKIT" pack "$WORK/band.json" --runtime "$SAVER" -o "$WORK/band.scr" >"$WORK/pack.out" 2>&1 ||
  { echo "Bail out! saverkit pack failed"; cat "$WORK/pack.out"; exit 1; }

band_requests() { python3 -c "import urllib.request, sys; print(urllib.request.urlopen(sys.argv[1]).read().decode())" "$BAND_BASE/count"; }
band_trace() { grep '^News band shows: ' "$SAVER_DEBUG_LOG"; }

test_band_text() {
  local name="news band: feed markup keeps its emphasis and links, a lone < its headline, words their letters; nothing is fetched"
  : >"$SAVER_DEBUG_LOG"
  start band "$WORK/band.scr" /s
  local pid=$LAST_PID
  if ! wait_for 10 find_window "Band"; then fail "$name" "no window named Band"; kill "$pid"; return; fi
  local window=$FOUND_WINDOW
  wait_for 10 trace_has_prefix "News band shows: Rates: 3 < 4 and rising" ||
    { fail "$name" "the first headline is not shown whole: $(band_trace)"; kill "$pid"; return; }
  # The band shows the first headline until the next slide: its link is blue.
  "$HELPER" shot "$WORK/band_first.png" || { fail "$name" "no shot"; kill "$pid"; return; }
  local blue
  blue=$("$HELPER" near "$WORK/band_first.png" '#0000ff' 60)
  wait_for 10 trace_has "News band shows: Comparisons" ||
    { fail "$name" "the long word is broken: $(band_trace)"; kill "$pid"; return; }
  xdotool windowfocus --sync "$window" key Escape
  wait_exit "$pid" 10 || { fail "$name" "still running after Esc"; return; }
  local first
  first=$(band_trace | grep -m 1 "Rates")
  local unwrapped=${first// \/ /}  # the lines joined again
  case "$unwrapped" in
    *"<img src=\"$BAND_BASE/counted/img.png\">"*"Bold the link"*) ;;
    *) fail "$name" "the tags are not text and the emphasis not markup: $first"; return ;;
  esac
  [ "${blue:-0}" -gt 10 ] || { fail "$name" "no blue link in the band ($blue pixels)"; return; }
  local asked
  asked=$(band_requests)
  [ "$asked" = 0 ] || { fail "$name" "$asked requests for addresses in the text"; return; }
  pass "$name ($blue blue pixels, $asked requests)"
}

test_band_text
