# shellcheck shell=bash
# Shared helpers of the scripts in scripts/: the repository root, package
# installation, preset builds and a private Xvfb display.

SAVERKIT_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
# shellcheck source=packages.sh
source "$SAVERKIT_ROOT/scripts/lib/packages.sh"

SAVERKIT_JOBS="${SAVERKIT_JOBS:-$(nproc 2>/dev/null || echo 2)}"

say() { printf '\033[1m==> %s\033[0m\n' "$*"; }
warn() { printf 'warning: %s\n' "$*" >&2; }
die() { printf 'error: %s\n' "$*" >&2; exit 1; }

# Runs a command as root: directly when we are root, through sudo otherwise.
as_root() {
  if [[ $(id -u) -eq 0 ]]; then
    "$@"
  elif command -v sudo >/dev/null 2>&1; then
    sudo "$@"
  else
    die "need root to run: $* (install sudo or run as root)"
  fi
}

# Installs whatever is missing from the package list. Nothing is fetched when
# every package is already installed, so repeated runs work offline.
ensure_packages() {
  local missing=() package
  for package in "${SAVERKIT_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$package")
    fi
  done
  if [[ ${#missing[@]} -eq 0 ]]; then
    say "All ${#SAVERKIT_PACKAGES[@]} packages are installed"
    return 0
  fi
  command -v apt-get >/dev/null 2>&1 || die "apt-get not found; install by hand: ${missing[*]}"
  say "Installing ${missing[*]}"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
}

# The binary folder of a configure preset.
preset_dir() { printf '%s/build/%s\n' "$SAVERKIT_ROOT" "$1"; }

# Configures a preset from CMakePresets.json; CMake itself notices what
# changed since the last run.
configure_preset() {
  say "Configuring the '$1' preset"
  (cd "$SAVERKIT_ROOT" && cmake --preset "$1" >/dev/null)
}

# Builds the given targets of a configured preset, or everything.
build_targets() {
  local preset=$1; shift
  local targets=() target
  for target in "$@"; do targets+=(--target "$target"); done
  say "Building${*:+ $*} in build/$preset"
  cmake --build "$(preset_dir "$preset")" -j "$SAVERKIT_JOBS" "${targets[@]}"
}

build_preset() {
  configure_preset "$1" && build_targets "$@"
}

# The path of the executable named $2 built somewhere under folder $1.
find_program_in() {
  find "$1" -type f -name "$2" -perm -u+x -not -path '*/CMakeFiles/*' 2>/dev/null | sort | head -n 1
}

# --- a private X display -----------------------------------------------------

XVFB_PID=""

# Starts Xvfb on a display number it picks itself (no clash with other
# servers) and exports DISPLAY. $1: screen geometry, e.g. 1280x720x24.
# With XVFB_CORES set (a taskset list such as 0,1) the server runs on those
# cores only.
start_xvfb() {
  local geometry=${1:-1280x720x24}
  command -v Xvfb >/dev/null 2>&1 || die "Xvfb is not installed"
  local fdfile; fdfile=$(mktemp)
  local pin=()
  [[ -n ${XVFB_CORES:-} ]] && pin=(taskset -c "$XVFB_CORES")
  "${pin[@]}" Xvfb -displayfd 3 -screen 0 "$geometry" -nolisten tcp -noreset 3>"$fdfile" >/dev/null 2>&1 &
  XVFB_PID=$!
  local display=""
  for _ in $(seq 1 100); do
    # The number is complete once its newline is there.
    if [[ $(wc -l <"$fdfile") -ge 1 ]]; then
      display=$(tr -dc '0-9' <"$fdfile")
      break
    fi
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$fdfile"
  [[ -n $display ]] || { XVFB_PID=""; die "Xvfb did not start"; }
  export DISPLAY=":$display"
  for _ in $(seq 1 50); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
  done
  say "Xvfb is on display $DISPLAY ($geometry), process $XVFB_PID"
}

stop_xvfb() {
  [[ -n $XVFB_PID ]] || return 0
  stop_process "$XVFB_PID" 5
  XVFB_PID=""
}

# Ends a process we started: TERM, then KILL after $2 seconds.
stop_process() {
  local pid=$1 grace=${2:-5}
  kill -0 "$pid" 2>/dev/null || { wait "$pid" 2>/dev/null; return 0; }
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 1 $((grace * 10))); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null || true
}

# Sets runtime, saverkit and make_samples to the programs under the build
# folder $1, or builds the release preset first when $1 is empty (then
# `build` names its folder).
find_runtime_programs() {
  build=$1
  if [[ -z $build ]]; then
    build_preset release saver saverkit make_samples
    build=$(preset_dir release)
  fi
  runtime=$(find_program_in "$build/src/shell" saver)
  saverkit=$(find_program_in "$build/tools/saverkit" saverkit)
  make_samples=$(find_program_in "$build/tools/samples" make_samples)
  local program
  for program in runtime saverkit make_samples; do
    [[ -n ${!program} ]] || die "no '$program' program under $build"
  done
}

# A measuring script's private folder `work`, removed when the script exits,
# together with the saver it started last (`saver_pid`) and the Xvfb screen.
open_work_dir() {  # open_work_dir NAME
  work=$(mktemp -d "${TMPDIR:-/tmp}/saver-$1.XXXXXX")
  saver_pid=""
  trap close_work_dir EXIT
}

close_work_dir() {
  [[ -n ${saver_pid:-} ]] && stop_process "$saver_pid" 5
  stop_xvfb
  rm -rf "$work"
}
