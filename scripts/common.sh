# Shared set-up for ./run, ./test and ./bench: Debian packages, configure, build.
# Sourced, not run. Uses BUILD_DIR and BUILD_TYPE when set.

JZ_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
JZ_PACKAGES=(build-essential cmake ninja-build pkg-config qt6-base-dev qt6-charts-dev
             libsqlite3-dev libxlsxwriter-dev libminizip-dev fonts-noto-cjk fonts-wqy-microhei
             qt6-translations-l10n dosfstools exfatprogs exfat-fuse fusefat poppler-utils)

jz_as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs the packages that are missing (apt-get update once, only when something is missing).
jz_install_packages() {
  local missing=()
  for pkg in "${JZ_PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    jz_as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    jz_as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
  fi
}

# Configures and builds into $1 with build type $2; extra CMake options follow.
jz_build() {
  local dir=$1 type=$2
  shift 2
  cmake -S "$JZ_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
  cmake --build "$dir" -j2
}
