#!/usr/bin/env bash
# Installs what the program needs, builds the program alone and starts it in
# this folder (test.sh builds and runs the tests).
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh
install_missing "${PACKAGES[@]}"
build_program build
exec ./build/zelqon
