#!/usr/bin/env bash
# Installs the Debian packages Tilemoor needs; with --package also those that build its Debian
# package (and the build dependencies debian/control declares), with --test also those the tests
# need (the package's among them), with --autopkgtest those that build the package and run its
# autopkgtest; with --source only what makes the source package (dpkg-dev), and nothing else.
# Quick and quiet when everything is already there.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libgl-dev libxcb1-dev libfontconfig-dev
  libpulse-dev libasound2-dev libpulse0 libasound2
  fonts-ipafont-gothic qt6-wayland
)
source_packages=(dpkg-dev)
package_packages=("${source_packages[@]}" build-essential debhelper file)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev qt6-base-private-dev
  xvfb xauth xdotool x11-utils imagemagick libxtst6 libx11-6
  pulseaudio pulseaudio-utils pipewire pipewire-pulse wireplumber
  openbox wmctrl locales
  desktop-file-utils appstream appstream-compose
  "${package_packages[@]}" lintian weston
  at-spi2-core python3-pyatspi gir1.2-atspi-2.0 dbus-daemon dbus-bin orca speech-dispatcher
  clang libclang-rt-14-dev
)

wanted=("${packages[@]}")
case "${1:-}" in
  --source) wanted=("${source_packages[@]}") ;;
  --test) wanted+=("${test_packages[@]}") ;;
  --package) wanted+=("${package_packages[@]}") ;;
  --autopkgtest) wanted+=("${package_packages[@]}" autopkgtest) ;;
esac

missing=()
for p in "${wanted[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
# The package's build dependencies are those of debian/control, whatever the lists above say.
build_deps=
if [[ -n ${1:-} && ${1:-} != --source ]]; then
  (cd "$(dirname "$0")/.." && dpkg-checkbuilddeps) >/dev/null 2>&1 || build_deps=1
fi
[[ ${#missing[@]} -eq 0 && -z $build_deps ]] && exit 0

as_root=()
[[ $(id -u) -ne 0 ]] && as_root=(sudo)
"${as_root[@]}" apt-get update -qq
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "Installing: ${missing[*]}"
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if [[ -n $build_deps ]]; then
  echo "Installing the build dependencies of debian/control"
  (cd "$(dirname "$0")/.." &&
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -qq --no-install-recommends ./)
fi
