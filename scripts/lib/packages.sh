# shellcheck shell=bash
# The Debian 12 packages that building, testing and running Saverkit need.
# This is the one list; setup, demo, test and bench all install from it.
# shellcheck disable=SC2034  # read by common.sh
SAVERKIT_PACKAGES=(
  cmake ninja-build g++ clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools qt6-image-formats-plugins
  # Transition frames go to the X server through shared memory (MIT-SHM).
  libxcb1-dev libxcb-shm0-dev
  zlib1g-dev libturbojpeg0-dev libjpeg62-turbo-dev libcurl4-openssl-dev libmpv-dev libdeflate-dev
  libfluidsynth-dev timgm6mb-soundfont
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool x11-utils fonts-dejavu-core time python3 openssl
  # xrandr: the RandR monitors of the end-to-end tests.
  x11-xserver-utils
  # ffmpeg makes the short videos of the video tests; mpv is the yardstick
  # of the video benchmark.
  ffmpeg mpv
  # faketime sets the local date of the calendar's end-to-end cases.
  faketime
  # HEIC/HEIF, AVIF and JPEG XL photos; the encoders make the tests' pictures.
  libheif-dev libavif-dev libjxl-dev libheif-examples libavif-bin libjxl-tools
  # The Debian package: CPack's dpkg-shlibdeps (dpkg-dev), its check (lintian),
  # and the screen-saver host it registers savers with (xscreensaver).
  dpkg-dev lintian xscreensaver
  # python3-xlib plays the window manager in the end-to-end cases (minimise, close button).
  python3-xlib
  # MinGW-w64 compiles every source for Windows in scripts/check-win32.sh.
  g++-mingw-w64-x86-64-posix
)
