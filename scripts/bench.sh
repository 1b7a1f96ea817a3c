#!/usr/bin/env bash
# Builds the release preset and runs every benchmark program in
# build/release/bench/. Arguments go to each program, e.g.
#   scripts/bench.sh --benchmark_filter=Crossfade
set -euo pipefail
# shellcheck source=lib/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"

ensure_packages
build_preset release

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
bench_dir=$(preset_dir release)/bench
mapfile -t programs < <(find "$bench_dir" -maxdepth 1 -type f -perm -u+x 2>/dev/null | sort)
[[ ${#programs[@]} -gt 0 ]] || { say "No benchmark programs in build/release/bench"; exit 0; }

status=0
for program in "${programs[@]}"; do
  say "${program##*/}"
  "$program" "$@" || { warn "${program##*/} failed"; status=1; }
done
exit $status
