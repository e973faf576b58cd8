# Shared by run.sh and test.sh: install what is missing, configure and build.
# Sourced, not run.

# What the program needs to build and run: run.sh installs these alone.
# qt6-translations-l10n holds Qt's Chinese texts for its standard dialogs;
# xdg-utils the desktop's opener (xdg-open), through which the help file and
# the web pages open.
PACKAGES=(
  build-essential cmake pkg-config
  qt6-base-dev libgl-dev
  libsqlcipher-dev
  fonts-wqy-microhei qt6-translations-l10n xdg-utils
  libxlsxwriter-dev libfreexl-dev libzip-dev
)
# What the tests and benchmarks need besides: the benchmark library;
# pdftotext reads the printed pages; python3-openpyxl reads the exported
# workbooks; xmllint reads the exported XML dataset files. LibreOffice,
# which saved the committed workbooks in the other formats, is installed
# only by tools/remake-fixtures.sh.
TEST_PACKAGES=(libbenchmark-dev poppler-utils xvfb xauth python3-openpyxl libxml2-utils sqlcipher)

# install_missing [--no-install-recommends] package...
install_missing() {
  local options=()
  while [ $# -gt 0 ] && [ "${1#--}" != "$1" ]; do
    options+=("$1")
    shift
  done
  local missing=()
  local p
  for p in "$@"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${options[@]}" "${missing[@]}"
  fi
}

configure() {
  local dir="$1"
  shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
}

# build_all dir [cmake option...]: the program, the tests and, when the
# benchmark library is there, the benchmarks.
build_all() {
  local dir="${1:-build}"
  shift || true
  configure "$dir" "$@"
  cmake --build "$dir" -j"$(nproc)"
}

# build_program dir: the program's target alone.
build_program() {
  local dir="${1:-build}"
  configure "$dir"
  cmake --build "$dir" -j"$(nproc)" --target zelqon
}
