# Installs the Debian packages the build and the tests need; sourced by script/run and script/test.
# Only the packages that are missing are installed, so a second run does nothing.
# The list is debian/control's Build-Depends (without debhelper, which only the package
# build needs), the compiler and the benchmark library, which the package leaves out.
mapfile -t MATFIT_PACKAGES < <(
  sed -n '/^Build-Depends:/,/^[^ ]/s/^ \([^ ,]*\).*/\1/p' "$(dirname "${BASH_SOURCE[0]}")/../debian/control" |
    grep -vx 'debhelper-compat')
MATFIT_PACKAGES+=(g++ libbenchmark-dev)

matfit_install_missing() {
  local missing=()
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing missing packages: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

matfit_build() {
  local root=$1
  matfit_install_missing "${MATFIT_PACKAGES[@]}"
  cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release
  cmake --build "$root/build"
}
