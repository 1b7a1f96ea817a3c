#!/usr/bin/env bash
# Builds the benchmark programs of the release preset (build/release/bench/)
# and runs each one. Arguments go to every program, e.g.
#   scripts/bench.sh --benchmark_filter=Extract
set -euo pipefail
# shellcheck source=lib/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"

ensure_packages
configure_preset release
build=$(preset_dir release)
# The executables CMake builds into bench/; nothing else of the tree is needed.
mapfile -t benchmarks < <(ninja -C "$build" -t targets all 2>/dev/null |
                          sed -nE 's#^bench/([A-Za-z0-9_]+): CXX_EXECUTABLE_LINKER.*#\1#p' | sort -u)
[[ ${#benchmarks[@]} -gt 0 ]] || { say "No benchmark programs in bench/"; exit 0; }
build_targets release "${benchmarks[@]}"

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
status=0
for name in "${benchmarks[@]}"; do
  say "$name"
  "$build/bench/$name" "$@" || { warn "$name failed"; status=1; }
done
exit $status
