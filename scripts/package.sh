#!/usr/bin/env bash
# Builds the Debian package of Saverkit from the release preset and checks it
# with lintian.
#
#   scripts/package.sh
#
# The package is build/release/package/saverkit_VERSION_ARCH.deb; install it
# with: sudo apt install ./build/release/package/saverkit_*.deb
set -euo pipefail
# shellcheck source=lib/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"

case ${1:-} in
  -h|--help) sed -n '2,8s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"; exit 0 ;;
  "") ;;
  *) die "unknown argument: $1 (try --help)" ;;
esac

ensure_packages
build_preset release saver saverkit saverkit_compressed_docs
out="$(preset_dir release)/package"
rm -rf "$out"
say "Packing with CPack"
(cd "$(preset_dir release)" && cpack --config CPackConfig.cmake -B "$out" >"$out.log" 2>&1) ||
  { cat "$out.log" >&2; die "cpack failed"; }
deb=$(find "$out" -maxdepth 1 -name "saverkit_*.deb" | head -n 1)
say "Checking $deb with lintian"
# Errors fail the build; warnings are shown.
lintian --fail-on error --tag-display-limit 0 "$deb" 2>&1 | grep -v 'running with root privileges' || true
lintian --fail-on error "$deb" >/dev/null 2>&1 || die "lintian found errors in $deb"
dpkg-deb --info "$deb" | sed -n 's/^ \(Depends\|Recommends\|Suggests\):/  \1:/p'
say "Built $deb"
