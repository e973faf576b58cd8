#!/usr/bin/env bash
# Installs what is missing, builds and starts the program in this folder.
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh
install_missing "${PACKAGES[@]}"
build_all build
exec ./build/zelqon
