#!/usr/bin/env bash
# Installs the Debian packages Tilemoor needs, and with an option also those for more:
#
#   scripts/install-deps.sh                 what building and playing the game needs
#   scripts/install-deps.sh --package       also what builds its Debian package (and the build
#                                           dependencies debian/control declares)
#   scripts/install-deps.sh --test          also what the tests need (the package's among them)
#   scripts/install-deps.sh --autopkgtest   what builds the package and runs its autopkgtest
#   scripts/install-deps.sh --source        only what makes the source package (dpkg-dev)
#   scripts/install-deps.sh --help          prints this and installs nothing
#
# Quick and quiet when everything is already there. Otherwise it says each step in one line and
# keeps apt-get's own output in a log file, whose path it prints if apt-get fails. It runs
# apt-get as root, or through sudo; where neither works (no root, no sudo, or sudo refused) it
# installs nothing, prints the apt-get command to run as root, and exits with status 3.
# Exit status: 0 when everything is installed, 1 when apt-get failed, 2 for a wrong option, 3
# when it needs root.
set -euo pipefail
me=install-deps.sh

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
  '') ;;
  --source) wanted=("${source_packages[@]}") ;;
  --test) wanted+=("${test_packages[@]}") ;;
  --package) wanted+=("${package_packages[@]}") ;;
  --autopkgtest) wanted+=("${package_packages[@]}" autopkgtest) ;;
  -h|--help) sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0"; exit 0 ;;
  *) echo "$me: no option $1 (see $0 --help)" >&2; exit 2 ;;
esac

missing=()
for p in "${wanted[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
# The package's build dependencies are those of debian/control, whatever the lists above say.
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_deps=
if [[ -n ${1:-} && ${1:-} != --source ]]; then
  (cd "$source_dir" && dpkg-checkbuilddeps) >/dev/null 2>&1 || build_deps=1
fi
[[ ${#missing[@]} -eq 0 && -z $build_deps ]] && exit 0

# What to run as root, as one line a person can copy.
by_hand="apt-get update"
[[ ${#missing[@]} -gt 0 ]] && by_hand+=" && apt-get install --no-install-recommends ${missing[*]}"
[[ -n $build_deps ]] && by_hand+=" && apt-get build-dep --no-install-recommends $source_dir"
needs_root() {
  echo "$me: Tilemoor needs Debian packages that are not installed (${#missing[@]} of them${build_deps:+, and the build dependencies of debian/control}), and installing them needs root: $1." >&2
  echo "$me: nothing was installed. As root, run:" >&2
  echo "  $by_hand" >&2
  echo "$me: then run the same command again." >&2
  exit 3
}

as_root=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || needs_root "sudo is not installed"
  as_root=(sudo)
  if ! sudo -n true 2>/dev/null; then
    # sudo wants a password: ask for it where someone can type it.
    [[ -t 0 ]] || needs_root "sudo needs a password and there is no terminal to type it on"
    echo "$me: installing needs root; sudo asks for your password"
    sudo -v || needs_root "sudo refused"
  fi
fi

log=$(mktemp --tmpdir tilemoor-apt.XXXXXX.log)
# step WHAT COMMAND...: one line for the step; the command's output goes to the log.
step() {
  local what=$1 status=0
  shift
  echo "$me: $what"
  echo "+ $*" >> "$log"
  "$@" >> "$log" 2>&1 || status=$?
  if [[ $status -ne 0 ]]; then
    tail -n 20 "$log" | sed 's/^/  /' >&2
    echo "$me: apt-get failed (exit status $status); its whole output is in $log" >&2
    exit 1
  fi
}
apt=("${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -q -y --no-install-recommends)
step "updating the package lists (apt-get update)" "${as_root[@]}" apt-get -q update
if [[ ${#missing[@]} -gt 0 ]]; then
  step "installing ${#missing[@]} Debian package$(((${#missing[@]} > 1)) && echo s) (apt-get install)" \
    "${apt[@]}" install "${missing[@]}"
fi
if [[ -n $build_deps ]]; then
  step "installing the build dependencies of debian/control" "${apt[@]}" build-dep "$source_dir"
fi
newly=$(sed -n 's/.* \([0-9]\+\) newly installed.*/\1/p' "$log" | awk '{n += $1} END {print n + 0}')
echo "$me: done, $newly packages newly installed (those named and what they need)"
rm -f "$log"
