# shellcheck shell=bash
# The loopback HTTP server of the feed cases (tests/support/loopback_server.py),
# serving the files of $FEED_ROOT under /file/NAME. Sourced by the case files
# that need it; the server ends with the script (fd 5 holds its input open).

FEED_ROOT="$WORK/feeds"
mkdir -p "$FEED_ROOT"
# The server ends when its input closes: fd 5 holds the fifo's writing end.
mkfifo "$WORK/feed_server_in"
python3 "$HERE/../support/loopback_server.py" "$FEED_ROOT" <"$WORK/feed_server_in" >"$WORK/feed_server.out" 2>&1 &
STARTED_PIDS+=("$!")
exec 5>"$WORK/feed_server_in"
feed_port() { sed -n 's/^PORT //p' "$WORK/feed_server.out"; }
feed_server_ready() { [ -n "$(feed_port)" ]; }
wait_for 10 feed_server_ready || { echo "Bail out! the loopback feed server did not start"; exit 1; }

