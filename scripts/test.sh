#!/usr/bin/env bash
# Runs every test: the unit and end-to-end tests of the debug-asan preset
# (AddressSanitizer + UndefinedBehaviorSanitizer), the Windows syntax check of
# every source, then each fuzzer of the fuzz preset (clang, libFuzzer) for
# about a minute in all.
#
#   scripts/test.sh            FUZZ_SECONDS=N sets the fuzzing time (60)
#
# Ends with the line "N passed, N failed" (tests plus fuzz runs; a build that
# fails counts as one failure) and exits non-zero on any failure.
set -uo pipefail
# shellcheck source=lib/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"

fuzz_seconds=${FUZZ_SECONDS:-60}
passed=0
failed=0

ensure_packages || die "the packages could not be installed"

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

# --- unit and end-to-end tests -------------------------------------------------

asan_dir=$(preset_dir debug-asan)
if build_preset debug-asan; then
  say "Running the tests (ctest)"
  log=$asan_dir/ctest-output.log
  # Every test makes user folders of its own. To prove it, ctest runs with
  # HOME and the XDG folders set to empty folders here, as a caller's would
  # be, and they must stay empty (one more test).
  callers=$asan_dir/caller-folders
  rm -rf "$callers"
  mkdir -p "$callers"/{home,config,data,cache,state,run}
  chmod 700 "$callers/run"
  HOME=$callers/home XDG_CONFIG_HOME=$callers/config XDG_DATA_HOME=$callers/data \
    XDG_CACHE_HOME=$callers/cache XDG_STATE_HOME=$callers/state XDG_RUNTIME_DIR=$callers/run \
    ctest --test-dir "$asan_dir" --output-on-failure --timeout 900 -j "$SAVERKIT_JOBS" 2>&1 | tee "$log"
  ctest_status=${PIPESTATUS[0]}
  written=$(find "$callers" -mindepth 2 | sed "s|^$callers/||")
  if [[ -z $written ]]; then
    say "The tests wrote nothing into the caller's HOME and XDG folders"
    passed=$((passed + 1))
  else
    warn "the tests wrote into the caller's HOME or XDG folders (kept in $callers):"
    head -n 20 <<<"$written" >&2
    failed=$((failed + 1))
  fi
  # "97% tests passed, 1 tests failed out of 34"
  summary=$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
  if [[ -n $summary ]]; then
    total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")
    bad=$(sed -E 's/.* ([0-9]+) tests? failed.*/\1/' <<<"$summary")
    # Skipped tests ("The following tests did not run") count as neither.
    skipped=$(grep -cE '^\s+[0-9]+ - .* \((Skipped|Disabled)\)$' "$log")
    passed=$((passed + total - bad - skipped))
    failed=$((failed + bad))
    [[ $skipped -eq 0 ]] || say "$skipped test(s) skipped"
  elif grep -q 'No tests were found' "$log"; then
    warn "ctest found no tests"
  elif [[ $ctest_status -ne 0 ]]; then
    warn "ctest failed before it could report"
    failed=$((failed + 1))
  fi
else
  warn "the debug-asan build failed"
  failed=$((failed + 1))
fi

# --- the Windows build, on paper -----------------------------------------------

say "Checking the sources for Windows (scripts/check-win32.sh)"
if "$SAVERKIT_ROOT/scripts/check-win32.sh"; then
  passed=$((passed + 1))
else
  warn "a source does not compile for Windows (scripts/check-win32.sh)"
  failed=$((failed + 1))
fi

# --- fuzzers -------------------------------------------------------------------

fuzz_dir=$(preset_dir fuzz)
if configure_preset fuzz; then
  # Only the fuzz targets are built: the rest of the tree needs no second build.
  mapfile -t fuzz_targets < <(ninja -C "$fuzz_dir" -t targets all 2>/dev/null |
                              sed -nE 's/^([A-Za-z0-9_]+_fuzzer): .*/\1/p' | grep -v '^cmake_' | sort -u)
  if [[ ${#fuzz_targets[@]} -eq 0 ]]; then
    say "No fuzz targets yet: fuzzing skipped"
  elif ! build_targets fuzz "${fuzz_targets[@]}"; then
    warn "the fuzz targets did not build"
    failed=$((failed + 1))
    fuzz_targets=()
  fi
else
  warn "the fuzz preset could not be configured"
  failed=$((failed + 1))
  fuzz_targets=()
fi

if [[ ${#fuzz_targets[@]} -gt 0 ]]; then
  # Seeds made now: the fuzz folder's own packages when it has a seed script,
  # the tiny sample pictures, and a tiny saver packed from them.
  seeds=$fuzz_dir/seeds
  own_seeds=$fuzz_dir/own-seeds  # own_seeds/NAME: seeds for the fuzzer NAME alone
  rm -rf "$seeds" "$own_seeds"
  mkdir -p "$seeds" "$own_seeds"
  make_samples=$(find_program_in "$asan_dir/tools/samples" make_samples)
  saverkit=$(find_program_in "$asan_dir/tools/saverkit" saverkit)
  if [[ -n $saverkit && -x $SAVERKIT_ROOT/tests/fuzz/make_seeds.sh ]]; then
    ASAN_OPTIONS=detect_leaks=0 "$SAVERKIT_ROOT/tests/fuzz/make_seeds.sh" "$saverkit" "$seeds" "$own_seeds" >/dev/null ||
      warn "tests/fuzz/make_seeds.sh failed"
  fi
  if [[ -n $make_samples ]] &&
     ASAN_OPTIONS=detect_leaks=0 "$make_samples" --tiny "$seeds/pictures" >/dev/null 2>&1; then
    cp "$seeds"/pictures/* "$seeds"/
    if [[ -n $saverkit ]]; then
      : >"$seeds/pictures/stub"  # an empty runtime: the package alone
      ASAN_OPTIONS=detect_leaks=0 "$saverkit" pack "$seeds/pictures/manifest.json" \
        --runtime "$seeds/pictures/stub" -o "$seeds/tiny-saver.exe" >/dev/null ||
        warn "no packed seed: saverkit pack failed"
    fi
    rm -rf "$seeds/pictures"
  else
    warn "no picture seeds: make_samples is not built"
  fi
  printf 'x' >"$seeds/one-byte"

  per_fuzzer=$(( fuzz_seconds / ${#fuzz_targets[@]} ))
  (( per_fuzzer < 5 )) && per_fuzzer=5
  for name in "${fuzz_targets[@]}"; do
    fuzzer=$(find_program_in "$fuzz_dir" "$name")
    if [[ -z $fuzzer ]]; then
      say "Fuzz target $name was not built: skipped"
      continue
    fi
    corpus=$fuzz_dir/corpus/$name
    artifacts=$fuzz_dir/artifacts
    mkdir -p "$corpus" "$artifacts"
    own=()
    [[ -d $own_seeds/$name ]] && own=("$own_seeds/$name")
    say "Fuzzing $name for $per_fuzzer s"
    log=$fuzz_dir/$name.log
    if LSAN_OPTIONS="suppressions=$SAVERKIT_ROOT/tests/fuzz/lsan.supp:print_suppressions=0" \
       "$fuzzer" -max_total_time="$per_fuzzer" -timeout=30 -rss_limit_mb=2560 -print_final_stats=1 \
         -artifact_prefix="$artifacts/$name-" "$corpus" "$seeds" "${own[@]}" >"$log" 2>&1; then
      grep -E '^(#[0-9]+.*DONE|Done [0-9]+ runs)' "$log" | tail -n 1
      passed=$((passed + 1))
    else
      tail -n 60 "$log"
      warn "$name failed; the input is in build/fuzz/artifacts/, the log in build/fuzz/$name.log"
      failed=$((failed + 1))
    fi
  done
fi

echo "$passed passed, $failed failed"
[[ $failed -eq 0 ]]
