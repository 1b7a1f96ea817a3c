#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Saverkit
# need (apt-get, through sudo when not root). Does nothing when all are there.
#   scripts/setup.sh
set -euo pipefail
# shellcheck source=lib/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"

ensure_packages
say "Ready: build with 'cmake --preset release && cmake --build build/release'"
