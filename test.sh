#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh
install_missing "${PACKAGES[@]}" "${TEST_PACKAGES[@]}"
build_all build
export QT_QPA_PLATFORM=offscreen
# Local time and universal time must differ while the tests run.
export TZ=Asia/Shanghai
ctest --test-dir build --output-on-failure -j"$(nproc)"
# Every test once more under AddressSanitizer and UndefinedBehaviorSanitizer;
# any report of either fails the test.
build_all build-asan -DZELQON_ASAN=ON -DZELQON_BENCH=OFF
UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
  ctest --test-dir build-asan --output-on-failure -j"$(nproc)"
# The tree filling thread shares the one connection with the interface
# thread: its tests run once more under ThreadSanitizer, on Qt's own event
# dispatcher: glib, which is not built with the sanitizer, shows races of
# its own that come and go from run to run.
if [ -f tests/core/tsan.list ]; then
  build_all build-tsan -DZELQON_TSAN=ON -DZELQON_BENCH=OFF
  QT_NO_GLIB=1 TSAN_OPTIONS="suppressions=$PWD/tests/core/tsan.supp" \
    ctest --test-dir build-tsan --output-on-failure -R "$(paste -sd'|' tests/core/tsan.list)"
fi
