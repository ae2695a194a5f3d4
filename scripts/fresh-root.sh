#!/usr/bin/env bash
# Runs a command in a fresh clone of the repository on a fresh Debian 12 system: a minimal root
# made with mmdebstrap from this machine's own apt sources, where nothing is installed but what
# the project's own scripts install. What passes here passes for a new user on a new machine;
# a run in your working tree can pass on packages, files and processes that earlier work left.
#
#   scripts/fresh-root.sh [OPTIONS] [-- COMMAND [ARGS...]]
#
#   COMMAND      run in the clone (/home/player/tilemoor) by the user "player", who may use
#                sudo as a new user would, with a clean environment (default: scripts/test.sh)
#   --ref REF    what to clone (default: the branch or commit checked out here, HEAD)
#   --cores N    pin the command to N cores that no other run holds, as on an N-core machine
#                (default: all)
#   --as-root    run the command as root instead of "player"
#   --out DIR    afterwards copy what the command left in ~/out/ inside the root to DIR
#   --keep       keep the root afterwards (unmounted) and print where it is
#
#   --build-dsc DSC [--profiles LIST]...
#                instead, a root as Debian's build daemons make one (sbuild): the build-essential
#                set and the build dependencies the source package DSC declares for the build
#                profiles LIST (e.g. nocheck), resolved by apt, and nothing else; no clone, no
#                sudo. DSC and the files it lists lie in /build, where COMMAND runs as the
#                user "builder", whose HOME (/nonexistent) cannot be written, with
#                DEB_BUILD_PROFILES=LIST (default COMMAND: unpack DSC and build its binary
#                packages with dpkg-buildpackage into /build/out). Each further --profiles LIST
#                (LIST may be empty: no profile) installs what that build needs in addition
#                and runs COMMAND again, so that a subset of the dependencies is tried first.
#                --out DIR then takes what COMMAND left in /build/out.
#   --with PATH  with --build-dsc: copy PATH (a file or a folder) into /build as well
#
# The base systems (the test command's, and the build daemons' for --build-dsc) are made once
# and kept as tarballs in $TILEMOOR_ROOT_CACHE (default /var/cache/tilemoor-fresh-root), made
# again when the apt sources or the recipe change; a root gets the build daemons' base and the
# downloaded .deb files in its own cache (hard links), so that a build root made inside it (the
# test command's package builds) need not make its base or download again. Each
# run unpacks a new copy in /var/tmp, mounts /proc, /sys, /dev, a private /dev/shm and /tmp in
# it (in a mount namespace of its own, so nothing is mounted for the rest of the machine), runs
# the command, stops whatever the command left running there and removes the copy, also when
# interrupted. Downloaded .deb files are kept in the cache between runs; nothing installed is.
# Needs root, for mounts and chroot; where they are refused it says so in one line and exits 2.
# Exit status: the command's.
set -euo pipefail
me=fresh-root
say() { echo "$me: $*" >&2; }
die() { say "$*"; exit 2; }

ref=HEAD cores= keep= out= as_root= dsc= stages=() with=()
while [[ $# -gt 0 ]]; do
  case $1 in
    --with) with+=("$(realpath "$2")"); shift 2 ;;
    --build-dsc) dsc=$(realpath "$2"); shift 2 ;;
    --profiles) stages+=("$2"); shift 2 ;;
    --ref) ref=$2; shift 2 ;;
    --cores) cores=$2; shift 2 ;;
    --as-root) as_root=1; shift ;;
    --out) out=$(realpath -m "$2"); shift 2 ;;
    --keep) keep=1; shift ;;
    --) shift; break ;;
    -h|--help) sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0"; exit 0 ;;
    *) die "unknown option $1 (see --help)" ;;
  esac
done
command=("$@")
if [[ -n $dsc ]]; then
  [[ -f $dsc && $dsc == *.dsc ]] || die "--build-dsc takes a .dsc file, not '$dsc'"
  [[ -z $as_root ]] || die "--build-dsc builds as the user builder, never as root"
  # The files the source package consists of, as its Checksums-Sha256 lists them.
  dsc_files=("$(basename "$dsc")")
  dsc_files+=($(sed -n '/^Checksums-Sha256:/,/^[^ ]/s/^ [0-9a-f]\{64\} [0-9]* //p' "$dsc"))
  for f in "${dsc_files[@]}"; do
    [[ -f $(dirname "$dsc")/$f ]] || die "$dsc lists $f, which is not beside it"
  done
  [[ ${#command[@]} -gt 0 ]] || command=(sh -c 'dpkg-source -x ./*.dsc source && cd source &&
    dpkg-buildpackage -us -uc -b && mkdir -p ../out && mv ../*.deb ../*.changes ../*.buildinfo ../out/')
  [[ ${#stages[@]} -gt 0 ]] || stages=("")
else
  [[ ${#command[@]} -gt 0 ]] || command=(scripts/test.sh)
  repo=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
  commit=$(git -C "$repo" rev-parse --verify "$ref^{commit}") || die "no commit '$ref' in $repo"
fi
[[ -z $cores || $cores =~ ^[1-9][0-9]*$ ]] || die "--cores takes a number, not '$cores'"

# What a root needs, each refused permission in one line.
if [[ $(id -u) != 0 ]]; then
  sudo -n true 2>/dev/null || die "needs root (for mounts and chroot): run it as root or with sudo"
  with_options=()
  for f in "${with[@]}"; do with_options+=(--with "$f"); done
  for stage in "${stages[@]}"; do with_options+=(--profiles "$stage"); done
  exec sudo -n -- "$0" ${commit:+--ref "$commit"} ${cores:+--cores "$cores"} ${as_root:+--as-root} \
    ${out:+--out "$out"} ${keep:+--keep} ${dsc:+--build-dsc "$dsc"} \
    "${with_options[@]}" -- "${command[@]}"
fi
probe=$(mktemp -d)
# Inside a root of this script's (the test command's package builds), / is no mount point and
# cannot be made private; the mounts there are already private to that root's namespace.
propagation=private
mountpoint -q / || propagation=unchanged
if ! err=$(unshare --mount --propagation "$propagation" mount -t tmpfs none "$probe" 2>&1); then
  rmdir "$probe"
  die "cannot mount here, so no fresh root can be made: ${err:-mount refused}"
fi
rmdir "$probe"

# The base systems, each made once per apt sources and recipe: the test command's, and the
# build daemons' (essential, apt and build-essential, as sbuild's).
inner_cache=/var/cache/tilemoor-fresh-root  # a root's own, where the command finds it
cache=${TILEMOOR_ROOT_CACHE:-$inner_cache}
mkdir -p "$cache/debs"
sources=(/etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources)
existing=()
for f in "${sources[@]}"; do [[ -s $f ]] && existing+=("$f"); done
[[ ${#existing[@]} -gt 0 ]] || die "this machine has no apt sources to make a root from"
apt_options=(--aptopt='Acquire::Check-Valid-Until "false"' --aptopt='Acquire::Check-Date "false"')
# base_system NAME MMDEBSTRAP_OPTIONS...: the path of that base's tarball, made if need be.
base_system() {
  local name=$1 key tarball
  shift
  key=$( { cat "${existing[@]}"; printf '%s\n' "$@"; } | sha256sum | cut -c1-16)
  tarball=$cache/$name-$key.tar
  # One run makes it; another started meanwhile waits for it rather than making it beside it.
  local lock
  exec {lock}> "$cache/$name.lock"
  flock "$lock"
  if [[ ! -s $tarball ]]; then
    if ! command -v mmdebstrap >/dev/null; then
      say "installing mmdebstrap"
      DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends mmdebstrap >/dev/null
    fi
    say "making the base system once ($tarball)"
    # mmdebstrap takes the sources as files in deb822 or one-line form.
    mmdebstrap --quiet --format=tar "$@" bookworm "$tarball.part" "${existing[@]}"
    mv "$tarball.part" "$tarball"
    find "$cache" -maxdepth 1 -name "$name-*.tar" ! -name "$name-$key.tar" -delete
  fi
  exec {lock}>&-
  echo "$tarball"
}
buildd_base=$(base_system buildd --variant=buildd "${apt_options[@]}")
if [[ -n $dsc ]]; then
  base=$buildd_base
else
  base=$(base_system base --variant=apt --include=ca-certificates,git,sudo,passwd "${apt_options[@]}")
fi

# share_debs FROM TO: the .deb files of FROM that TO lacks, as hard links where both lie on one
# file system (the cache and the copies in /var/tmp usually do), else as copies.
share_debs() {
  compgen -G "$1/*.deb" >/dev/null || return 0
  cp -nl "$1"/*.deb "$2/" 2>/dev/null || cp -n "$1"/*.deb "$2/" 2>/dev/null || true
}

root=$(mktemp -d /var/tmp/tilemoor-root.XXXXXX)
run_pid=
# The processes whose root directory is the copy: what the command left running.
processes_in_root() {
  local dir id
  id=$(stat -c %d:%i "$root")
  for dir in /proc/[0-9]*; do
    [[ $(stat -L -c %d:%i "$dir/root" 2>/dev/null) == "$id" ]] && echo "${dir#/proc/}"
  done
  return 0
}
cleanup() {
  local status=$? pids names
  trap - EXIT INT TERM
  set +e
  if [[ -n $run_pid ]]; then
    kill -TERM -- "-$run_pid" 2>/dev/null
    wait "$run_pid" 2>/dev/null
  fi
  pids=$(processes_in_root)
  if [[ -n $pids ]]; then
    names=$(for p in $pids; do cat "/proc/$p/comm" 2>/dev/null; done | sort | uniq -c | awk '{print $2 "(" $1 ")"}' | xargs)
    say "stopping what was left running in the root: $names"
    kill -KILL $pids 2>/dev/null
    for _ in $(seq 50); do [[ -z $(processes_in_root) ]] && break; sleep 0.1; done
  fi
  share_debs "$root/var/cache/apt/archives" "$cache/debs"  # the downloads, for the next run
  [[ -n $dsc ]] || share_debs "$root$inner_cache/debs" "$cache/debs"  # those of the roots made inside
  if [[ -n $out ]]; then
    local results=$root/home/player/out
    [[ -n $as_root ]] && results=$root/root/out
    [[ -n $dsc ]] && results=$root/build/out
    if [[ -d $results ]]; then
      mkdir -p "$out"
      local owner
      owner=$(stat -c %u:%g "$out")
      cp -a "$results/." "$out/"
      [[ -z $dsc ]] || chown -R "$owner" "$out"  # the builder is no one outside
    fi
  fi
  if [[ -n $keep ]]; then
    say "root kept in $root"
  else
    rm -rf --one-file-system "$root"
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

tar -xf "$base" -C "$root"
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
echo "127.0.1.1 $(hostname)" >> "$root/etc/hosts"  # as on an installed system: sudo looks itself up
share_debs "$cache/debs" "$root/var/cache/apt/archives"
if [[ -n $dsc ]]; then
  # The build daemons' way: apt resolves the build dependencies, and the user who builds is no
  # one in particular (the root has no passwd package: the lines are written as useradd would).
  user=builder home=/nonexistent workdir=/build
  echo 'builder:x:2000:2000:builder:/nonexistent:/bin/sh' >> "$root/etc/passwd"
  echo 'builder:x:2000:' >> "$root/etc/group"
  mkdir "$root/build"
  for f in "${dsc_files[@]}"; do cp "$(dirname "$dsc")/$f" "$root/build/"; done
  chmod 0644 "$root/build/"*
  for f in "${with[@]}"; do cp -r "$f" "$root/build/"; done
  chown 2000:2000 "$root/build"
  # A throwaway root: dpkg need not sync each file it writes, nor man-db index the manual pages.
  echo force-unsafe-io > "$root/etc/dpkg/dpkg.cfg.d/tilemoor-unsafe-io"
  rm -f "$root/var/lib/man-db/auto-update"
elif [[ -n $as_root ]]; then
  user=root home=/root workdir=/root/tilemoor
else
  user=player home=/home/player workdir=/home/player/tilemoor
  chroot "$root" useradd --create-home --shell /bin/bash player
  echo 'player ALL=(ALL) NOPASSWD: ALL' > "$root/etc/sudoers.d/player"
  chmod 0440 "$root/etc/sudoers.d/player"
fi
if [[ -z $dsc ]]; then
  git clone -q --no-hardlinks "$repo" "$root$home/tilemoor"
  git -C "$root$home/tilemoor" checkout -q --detach "$commit"
  chroot "$root" chown -R "$user:" "$home"
  # The cache of base systems and downloads, for the roots the command makes in turn.
  mkdir -p "$root$inner_cache/debs"
  share_debs "$cache/debs" "$root$inner_cache/debs"
  cp -l "$buildd_base" "$root$inner_cache/" 2>/dev/null || cp "$buildd_base" "$root$inner_cache/"
fi

# --cores N: N cores of the machine's own, taken with a lock each, so that runs side by side do
# not share them; while fewer are free than asked for, the run waits for the next to come free.
pin=()
if [[ -n $cores ]]; then
  all=$(nproc)
  (( cores <= all )) || die "--cores $cores, but this machine has $all"
  mkdir -p /run/tilemoor-fresh-root
  taken=()
  for ((round = 0; ${#taken[@]} < cores; round++)); do
    for ((cpu = 0; cpu < all && ${#taken[@]} < cores; cpu++)); do
      [[ " ${taken[*]} " == *" $cpu "* ]] && continue
      exec {fd}> "/run/tilemoor-fresh-root/cpu$cpu.lock"
      if flock -n "$fd"; then taken+=("$cpu"); else exec {fd}>&-; fi
    done
    (( ${#taken[@]} < cores )) || break
    (( round > 0 )) || say "waiting for $cores free cores (other runs hold the rest)"
    sleep 2
  done
  pin=(taskset -c "$(IFS=,; echo "${taken[*]}")")
fi
if [[ -n $dsc ]]; then
  say "building $(basename "$dsc") in a fresh root of its build dependencies, as" \
    "$user${cores:+, pinned to $cores cores (${pin[2]})}"
else
  say "running '${command[*]}' as $user in a fresh clone of $(git -C "$repo" rev-parse --short "$commit")" \
    "on a fresh Debian 12${cores:+, pinned to $cores cores (${pin[2]})}"
fi
# In a mount namespace of its own: the mounts end with it, whatever happens to this script.
# With --build-dsc, each stage installs the build dependencies for its profiles (as root), then
# runs the command.
started=$SECONDS
set -m
"${pin[@]}" unshare --mount --propagation "$propagation" bash -c '
  set -e
  root=$1 user=$2 home=$3 workdir=$4 dsc=$5 count=$6
  shift 6
  stages=("${@:1:count}")
  shift "$count"
  mount -t proc proc "$root/proc"
  mount -t sysfs sysfs "$root/sys"
  mount --rbind /dev "$root/dev"
  mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$root/dev/shm"
  mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
  # run PROFILES COMMAND...: COMMAND in the clone, or in /build, as the user, in a clean environment.
  run() {
    chroot "$root" /usr/sbin/runuser -u "$user" -- /usr/bin/env -i \
      HOME="$home" USER="$user" LOGNAME="$user" SHELL=/bin/bash TERM=dumb LANG=C.UTF-8 \
      ${dsc:+DEB_BUILD_PROFILES="$1"} PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
      bash -c "cd \"\$0\" && exec \"\$@\"" "$workdir" "${@:2}"
  }
  if [[ -z $dsc ]]; then
    run "" "$@"
    exit 0
  fi
  as_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }
  as_root apt-get update -qq
  for profiles in "${stages[@]}"; do
    as_root env DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -qq --no-install-recommends \
      ${profiles:+-o APT::Build-Profiles="$profiles"} "/build/$dsc" >/dev/null
    echo "fresh-root: build dependencies${profiles:+ for the profiles $profiles} installed after $SECONDS s" >&2
    run "$profiles" "$@"
  done' \
  bash "$root" "$user" "$home" "$workdir" "${dsc:+${dsc_files[0]}}" "${#stages[@]}" "${stages[@]}" \
  "${command[@]}" < /dev/null &
run_pid=$!
set +m
status=0
wait "$run_pid" || status=$?
run_pid=
say "${dsc:+the build of $(basename "$dsc"), }'${command[0]}' exited $status after $((SECONDS - started)) s"
exit "$status"
