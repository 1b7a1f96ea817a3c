# shellcheck shell=bash
# shellcheck disable=SC2153  # SAVER and LAST_PID come from run_e2e.sh
# The Debian package as a user gets it: made by CPack from this build,
# unpacked with dpkg -x into a throwaway root, and then only the unpacked
# saverkit and runtime pack a saver, play it inside a host's window and
# register it as an XScreenSaver display mode. Sourced by run_e2e.sh.

BUILD_DIR=$(cd "$(dirname "$SAVER")/../.." && pwd)
ROOT="$WORK/root"
DEB=""

make_deb() {
  command -v cpack >/dev/null && command -v dpkg-deb >/dev/null || return 1
  [ -f "$BUILD_DIR/CPackConfig.cmake" ] || return 1
  cpack --config "$BUILD_DIR/CPackConfig.cmake" -B "$WORK/deb" >"$WORK/cpack.out" 2>&1 || return 1
  DEB=$(find "$WORK/deb" -maxdepth 1 -name "saverkit_*.deb" | head -n 1)
  [ -n "$DEB" ] && dpkg -x "$DEB" "$ROOT"
}

# host_window NAME: a 320x240 window of the helper; its id in $HOST, its pid in $HOST_PID.
host_window() {
  mkfifo "$WORK/host.in.$1"
  start "host.$1" bash -c "exec \"$HELPER\" host 320 240 <\"$WORK/host.in.$1\""
  HOST_PID=$LAST_PID
  exec 4>"$WORK/host.in.$1"
  wait_for 10 test -s "$WORK/host.$1.out" || return 1
  HOST=$(head -n 1 "$WORK/host.$1.out")
}
close_host() { exec 4>&-; wait_exit "$HOST_PID" 10; }
red_in_host() { pixel_is 160 120 '#ff0000'; }

test_package_contents() {
  local name="the package passes lintian and holds saverkit, the runtime, both manual pages and the docs, and recommends what is opened when needed"
  local missing="" file
  for file in usr/bin/saverkit usr/lib/saverkit/saver usr/share/man/man1/saverkit.1.gz usr/share/man/man6/saver.6.gz \
      usr/share/doc/saverkit/copyright usr/share/doc/saverkit/changelog.gz usr/share/doc/saverkit/package-manifest.md \
      usr/share/doc/saverkit/linux-screensaver.md usr/share/doc/saverkit/README.md; do
    [ -e "$ROOT/$file" ] || missing="$missing $file"
  done
  [ -z "$missing" ] || { fail "$name" "missing:$missing"; return; }
  local depends recommends
  depends=$(dpkg-deb -f "$DEB" Depends)
  recommends=$(dpkg-deb -f "$DEB" Recommends)
  case "$depends" in *libqt6gui6*) ;; *) fail "$name" "Depends without Qt: $depends"; return ;; esac
  # The transitions' frames go to the X server through MIT-SHM.
  case "$depends" in *libxcb-shm0*) ;; *) fail "$name" "Depends without libxcb-shm0: $depends"; return ;; esac
  local needed
  for needed in libmpv2 libfluidsynth3 timgm6mb-soundfont qt6-image-formats-plugins; do
    case "$recommends" in *"$needed"*) ;; *) fail "$name" "Recommends without $needed: $recommends"; return ;; esac
  done
  if command -v lintian >/dev/null; then
    lintian --fail-on error "$DEB" >"$WORK/lintian.out" 2>&1 ||
      { fail "$name" "lintian: $(grep '^E:' "$WORK/lintian.out" | head -c 400)"; return; }
  fi
  zcat "$ROOT/usr/share/man/man1/saverkit.1.gz" | grep -q 'install\\-hack' || { fail "$name" "saverkit(1) has no install-hack"; return; }
  pass "$name"
}

# Only what the package installed: saverkit finds its runtime by itself.
test_installed_kit_packs_and_plays() {
  local name="the installed saverkit packs a saver onto the installed runtime and the saver plays in a host's window"
  mkdir -p "$WORK/My Savers"
  cat >"$WORK/installed.json" <<JSON
{"header": {"DefaultSeconds": 5}, "texts": {"0": "Holiday Show", "1": "Red pictures of the summer"},
 "items": [{"file": "red.png", "compress": true}]}
JSON
  if ! "$ROOT/usr/bin/saverkit" pack "$WORK/installed.json" -o "$WORK/My Savers/Holiday Show.scr" >"$WORK/ipack.out" 2>&1; then
    fail "$name" "pack: $(head -c 300 "$WORK/ipack.out")"; return
  fi
  if ! cmp -s -n "$(stat -c %s "$ROOT/usr/lib/saverkit/saver")" "$ROOT/usr/lib/saverkit/saver" "$WORK/My Savers/Holiday Show.scr"; then
    fail "$name" "the saver does not begin with the installed runtime"; return
  fi
  host_window installed || { fail "$name" "no host window"; return; }
  start installed-show "$WORK/My Savers/Holiday Show.scr" -window-id "$HOST"
  local pid=$LAST_PID
  wait_for 10 red_in_host || { fail "$name" "no picture in the host's window"; kill "$pid"; close_host; return; }
  kill -TERM "$pid"
  wait_exit "$pid" 5 || { fail "$name" "still running after SIGTERM"; close_host; return; }
  close_host
  pass "$name"
}

# XScreenSaver runs a mode's command with /bin/sh, the host's window in
# XSCREENSAVER_WINDOW; the entry install-hack wrote is run that way here.
test_install_hack_entry_runs() {
  local name="install-hack: the entry of a saver whose path has blanks runs as XScreenSaver starts it; uninstall-hack gives the file back"
  local config="$WORK/xss-config"
  mkdir -p "$config"
  printf 'mode:\t\tone\nselected:\t0\nprograms:\t\t\\\n\t\tmaze --root\t\\n\\\n\npointerHysteresis:\t10\n' >"$HOME/.xscreensaver"
  cp "$HOME/.xscreensaver" "$WORK/xscreensaver.before"
  local kit="$ROOT/usr/bin/saverkit" saver="$WORK/My Savers/Holiday Show.scr"
  if ! "$kit" install-hack "$saver" --xscreensaver-config "$config" >"$WORK/hack.out" 2>&1; then
    fail "$name" "install-hack: $(head -c 300 "$WORK/hack.out")"; return
  fi
  grep -qxF 'Holiday Show is XScreenSaver display mode 2 (xscreensaver-command -select 2)' "$WORK/hack.out" ||
    { fail "$name" "install-hack said: $(head -c 300 "$WORK/hack.out")"; return; }
  "$kit" install-hack "$saver" --xscreensaver-config "$config" >/dev/null 2>&1
  local entries
  entries=$(grep -c 'holiday-show.scr' "$HOME/.xscreensaver")
  [ "$entries" = 1 ] || { fail "$name" "$entries entries after two installs"; return; }
  grep -q '_label="Holiday Show"' "$config/holiday-show.scr.xml" 2>/dev/null ||
    { fail "$name" "no description in the settings app's folder"; return; }
  grep -q 'Red pictures of the summer' "$config/holiday-show.scr.xml" || { fail "$name" "no About text"; return; }
  # The command after the quoted label, as the programs list holds it.
  local command
  command=$(sed -n 's/^ *"Holiday Show"  \(.*[^ ]\) *\\n\\$/\1/p' "$HOME/.xscreensaver")
  [ -n "$command" ] || { fail "$name" "no entry: $(cat "$HOME/.xscreensaver")"; return; }
  host_window hack || { fail "$name" "no host window"; return; }
  XSCREENSAVER_WINDOW=$HOST start hack-show /bin/sh -c "exec $command"
  local pid=$LAST_PID
  wait_for 10 red_in_host || { fail "$name" "no picture in the host's window ($command)"; kill "$pid"; close_host; return; }
  kill -TERM "$pid"
  wait_exit "$pid" 5 || { fail "$name" "still running after SIGTERM"; close_host; return; }
  close_host
  "$kit" uninstall-hack "$saver" --xscreensaver-config "$config" >"$WORK/unhack.out" 2>&1 ||
    { fail "$name" "uninstall-hack: $(head -c 300 "$WORK/unhack.out")"; return; }
  "$kit" uninstall-hack "$saver" --xscreensaver-config "$config" >/dev/null 2>&1 || { fail "$name" "second uninstall failed"; return; }
  cmp -s "$WORK/xscreensaver.before" "$HOME/.xscreensaver" || { fail "$name" "the settings file changed: $(cat "$HOME/.xscreensaver")"; return; }
  [ -e "$config/holiday-show.scr.xml" ] && { fail "$name" "the description is still there"; return; }
  pass "$name"
}

if make_deb; then
  test_package_contents
  test_installed_kit_packs_and_plays
  test_install_hack_entry_runs
else
  fail "the Debian package" "cpack could not make it: $(tail -c 400 "$WORK/cpack.out" 2>/dev/null)"
fi
