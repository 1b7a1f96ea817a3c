#!/usr/bin/env bash
# Keeps the Windows build honest without a Windows machine: every source of
# src/ and tools/ is compiled for Windows with MinGW-w64 (syntax only, nothing
# is linked), the win32/ files instead of the linux/ ones.
#
#   scripts/check-win32.sh          MINGW_CXX=... picks another compiler
#
# What it checks: that every file parses and type-checks for a Windows target
# (_WIN32 and _WIN64 set by the compiler, so Qt's headers define Q_OS_WIN and
# Q_OS_WIN64 themselves; UNICODE and the other macros a Windows Qt's CMake
# package adds), against MinGW's Windows and C/C++ headers. Any POSIX or X11
# header outside src/platform/linux/ fails here, because MinGW has none of
# them (no <sys/mman.h>, <dlfcn.h>, <xcb/xcb.h>, sigaction, ...).
#
# What it cannot check: Linux's Qt headers stand in for a Windows Qt, so Qt's
# configuration (qconfig.h, the feature macros) is the Linux build's and code
# inside "#if QT_CONFIG(...)" takes Linux's branch; Windows-only Qt classes
# are missing. The other libraries' headers (zlib, libjpeg-turbo, curl, mpv,
# FluidSynth, libdeflate, GoogleTest) are likewise Linux's, offered one by one
# so that no glibc header can slip in behind them. Nothing is linked, so a
# missing win32/ implementation of a platform function shows only in a real
# Windows build (the windows-mingw preset).
#
# Prints one line per failing file with its first errors and ends with
# "win32 syntax check: N sources, N failed"; exits non-zero on any failure.
set -uo pipefail
# shellcheck source=lib/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"

compiler=${MINGW_CXX:-x86_64-w64-mingw32-g++-posix}
command -v "$compiler" >/dev/null 2>&1 ||
  die "$compiler not found (Debian: g++-mingw-w64-x86-64-posix; scripts/setup.sh installs it)"
qt_headers=$(qtpaths6 --query QT_INSTALL_HEADERS 2>/dev/null) || qt_headers=/usr/include/x86_64-linux-gnu/qt6
qt_libexec=$(qtpaths6 --query QT_INSTALL_LIBEXECS 2>/dev/null) || qt_libexec=/usr/lib/qt6/libexec
[[ -d $qt_headers/QtCore ]] || die "no Qt headers in $qt_headers (qt6-base-dev)"
[[ -x $qt_libexec/uic ]] || die "no uic in $qt_libexec (qt6-base-dev-tools)"

work=$(mktemp -d "${TMPDIR:-/tmp}/saverkit-win32.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The other libraries' headers, each linked into a folder of its own.
stand_in=$work/include
mkdir -p "$stand_in"
multiarch=$(gcc -print-multiarch 2>/dev/null || echo x86_64-linux-gnu)
for header in zlib.h zconf.h turbojpeg.h jpeglib.h jconfig.h jmorecfg.h jerror.h curl mpv \
              fluidsynth.h fluidsynth libdeflate.h gtest gmock libheif avif jxl; do
  for folder in /usr/include "/usr/include/$multiarch"; do
    if [[ -e $folder/$header ]]; then
      ln -s "$folder/$header" "$stand_in/$header"
      break
    fi
  done
  [[ -e $stand_in/$header ]] || warn "no $header to stand in for its Windows build"
done

# The forms' headers, as the build's uic makes them.
generated=$work/generated
mkdir -p "$generated"
while IFS= read -r form; do
  name=$(basename "$form" .ui)
  "$qt_libexec/uic" "$form" -o "$generated/ui_$name.h" || die "uic failed on $form"
done < <(cd "$SAVERKIT_ROOT" && find src tools -name '*.ui' | sort)

flags=(-std=c++20 -fsyntax-only
       -DUNICODE -D_UNICODE -DWIN32 -DWIN64 -D_WIN64 -D_ENABLE_EXTENDED_ALIGNED_STORAGE -DMINGW_HAS_SECURE_API=1
       -DQT_CORE_LIB -DQT_GUI_LIB -DQT_WIDGETS_LIB
       -DSAVERKIT_VERSION='"0"'
       -I"$generated")
# Every folder with headers is on the include path, as the targets export them.
while IFS= read -r folder; do
  flags+=(-I"$SAVERKIT_ROOT/$folder")
done < <(cd "$SAVERKIT_ROOT" && find src tools -name '*.h' -not -path '*/linux/*' -printf '%h\n' | sort -u)
flags+=(-isystem "$qt_headers")
for module in QtCore QtGui QtWidgets; do flags+=(-isystem "$qt_headers/$module"); done
flags+=(-idirafter "$stand_in")

mapfile -t sources < <(cd "$SAVERKIT_ROOT" && find src tools -name '*.cpp' -not -path '*/linux/*' | sort)
[[ ${#sources[@]} -gt 0 ]] || die "no sources found"
say "Syntax-checking ${#sources[@]} sources for Windows with $compiler"

mkdir -p "$work/logs"
export compiler work SAVERKIT_ROOT
# shellcheck disable=SC2016  # expanded by the inner bash
printf '%s\n' "${sources[@]}" |
  xargs -P "$SAVERKIT_JOBS" -I{} bash -c '
    log=$work/logs/$1.log
    mkdir -p "${log%/*}"
    "$compiler" "${@:2}" "$SAVERKIT_ROOT/$1" >"$log" 2>&1 || mv "$log" "$log.failed"
  ' _ {} "${flags[@]}"

failed=0
while IFS= read -r log; do
  failed=$((failed + 1))
  name=${log#"$work/logs/"}
  echo "FAILED ${name%.log.failed}"
  grep -m 5 -E 'error' "$log" | sed "s|$SAVERKIT_ROOT/||; s/^/    /"
done < <(find "$work/logs" -name '*.failed' | sort)
echo "win32 syntax check: ${#sources[@]} sources, $failed failed"
[[ $failed -eq 0 ]]
