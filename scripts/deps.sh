# Sourced by the scripts: makes sure the Debian packages the build and the tests need are present.
# As root it installs what is missing; otherwise it only checks and names what is missing.
# openbox is the window manager some GUI tests start on their display; x11-utils gives them xprop
# and xwininfo.
SUITE_PACKAGES=(
  cmake ninja-build g++ clang libclang-rt-14-dev clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  libopenblas-dev liblapack-dev libeigen3-dev libspectra-dev libsuitesparse-dev
  qt6-base-dev libqt6opengl6-dev libglu1-mesa-dev libgl1-mesa-dev
  libegl-dev libegl-mesa0 libgl1-mesa-dri
  xvfb xauth fonts-nanum
  openbox x11-utils
)

suite_install_deps() {
  local missing=()
  local p
  for p in "${SUITE_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing Debian packages (install them as root): ${missing[*]}" >&2
    return 1
  fi
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get -o DPkg::Lock::Timeout=600 update -qq
  apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
}
