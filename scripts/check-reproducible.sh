#!/usr/bin/env bash
# Makes the Debian source package twice and builds its binary packages twice, as two different
# machines would, the way Debian's build daemons build them: from the .dsc alone, in a fresh
# root that holds only the build dependencies it declares, by a user who is not root and whose
# HOME cannot be written (scripts/fresh-root.sh --build-dsc). Compares the .dsc, the tarballs
# and the .deb files byte for byte. Prints the .changes path of the build with the unit tests,
# the only line on stdout; its .dsc lies beside it.
#
#   scripts/check-reproducible.sh
#
# The first source package is scripts/package.sh --source-only's, in build-package/, made with
# umask 0022, UTC and the C.UTF-8 locale; the second comes from a deeper path of another name
# (build-package-rebuild/...), with umask 0002, a time zone 14 hours ahead and an Estonian
# locale (generated into a private folder; its collation puts z between s and t). One root
# builds the first: with the nocheck profile first, while it holds only that profile's build
# dependencies (the test tools left out; nocheck must not change what is packaged), in that
# deeper path, with umask 0002, the time zone 14 hours ahead and the Estonian locale; then, once
# the rest are installed, with the unit tests, umask 0022, UTC and C.UTF-8. Where the packages
# differ, it names the files that differ (from the archives' listings and checksums) and, with
# diffoscope installed, shows how, then fails; it fails as well when it finds nothing to compare.
set -euo pipefail
cd "$(dirname "$0")/.."

rebuild=build-package-rebuild
rm -rf "$rebuild"
mkdir -p "$rebuild/locales"
localedef -i et_EE -f UTF-8 "$rebuild/locales/et_EE.UTF-8" >/dev/null 2>&1 ||
  { echo "FAIL: cannot generate the et_EE locale (package: locales)" >&2; exit 1; }
estonian=(env LOCPATH="$PWD/$rebuild/locales" LC_ALL=et_EE.UTF-8 LANGUAGE=et TZ='<+14>-14')

first_dsc=$( (umask 0022; env -u LANGUAGE TZ=UTC LC_ALL=C.UTF-8 scripts/package.sh --source-only))
second_dsc=$( (umask 0002; "${estonian[@]}" scripts/package.sh --source-only --out "$rebuild/elsewhere/at/another/depth"))

# In the build root, once per profile set: the nocheck build is the second, the full one the first.
build='set -e
if [[ $DEB_BUILD_PROFILES == nocheck ]]; then
  umask 0002; name=second dir=/build/elsewhere/at/another/depth/tilemoor-rebuilt
  settings=(LOCPATH=/build/locales LC_ALL=et_EE.UTF-8 LANGUAGE=et "TZ=<+14>-14")
else
  umask 0022; name=first dir=/build/tilemoor settings=(TZ=UTC LC_ALL=C.UTF-8)
fi
mkdir -p "$(dirname "$dir")" "/build/out/$name"
dpkg-source -x ./*.dsc "$dir"
cd "$dir"
env "${settings[@]}" DEB_BUILD_OPTIONS="${DEB_BUILD_PROFILES:+$DEB_BUILD_PROFILES }parallel=$(nproc)" \
  dpkg-buildpackage -us -uc -b
mv ../*.deb ../*.changes ../*.buildinfo "/build/out/$name/"'
scripts/fresh-root.sh --build-dsc "$first_dsc" --profiles nocheck --profiles '' --with "$rebuild/locales" \
  --out "$rebuild/out" -- bash -c "$build" > "$rebuild/build.log" 2>&1 ||
  { cat "$rebuild/build.log" >&2; echo "FAIL: the builds failed (log above, and in $rebuild/build.log)" >&2; exit 1; }
grep -h '^fresh-root:' "$rebuild/build.log" >&2
version=$(basename "$first_dsc" .dsc)
version=${version#tilemoor_}
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
changes=tilemoor_${version}_$arch.changes
[[ -f $rebuild/out/first/$changes && -f $rebuild/out/second/$changes ]] ||
  { echo "FAIL: a build left no $changes" >&2; exit 1; }
cp "$rebuild/out/first/"* "$(dirname "$first_dsc")/"
first=$(dirname "$first_dsc")/$changes second=$rebuild/out/second/$changes

# files_of CHANGES: the binary packages the upload lists (the .buildinfo, which records the
# build's environment, differs by design).
files_of() { sed -nE 's/^ [0-9a-f]{64} [0-9]+ ([^ ]+\.deb)$/\1/p' "$1"; }
# The source packages: the .dsc and the files it lists.
sources_of() { basename "$1"; sed -nE '/^Checksums-Sha256:/,/^[^ ]/s/^ [0-9a-f]{64} [0-9]+ //p' "$1"; }
differ=0 compared=()
# compare NAME A B: the two files, byte for byte; where they differ, how.
compare() {
  local deb=$1 a=$2 b=$3
  if [[ ! -f $b ]]; then
    echo "DIFFERS: $deb was made only the first time" >&2
    differ=1
    return
  fi
  compared+=("$deb")
  if cmp -s "$a" "$b"; then
    echo "identical: $deb $(sha256sum < "$a" | cut -d' ' -f1)" >&2
    return
  fi
  differ=1
  echo "DIFFERS: $deb" >&2
  if [[ $deb == *.tar.xz ]]; then
    diff <(tar -tvJf "$a") <(tar -tvJf "$b") | sed -n 's/^[<>] /  listing: /p' >&2 || true
  elif [[ $deb == *.deb ]]; then
    # The members whose listing (mode, owner, size, time) or contents differ.
    diff <(dpkg-deb -c "$a") <(dpkg-deb -c "$b") | sed -n 's/^[<>] /  listing: /p' >&2 || true
    diff <(dpkg-deb -I "$a" md5sums) <(dpkg-deb -I "$b" md5sums) |
      sed -nE 's/^< [0-9a-f]+ +/  contents: \//p' >&2 || true
    diff <(dpkg-deb -f "$a") <(dpkg-deb -f "$b") | sed -n 's/^[<>] /  control: /p' >&2 || true
  fi
  if command -v diffoscope >/dev/null; then
    diffoscope --text - "$a" "$b" | head -n 200 >&2 || true
  fi
}
for f in $(sources_of "$first_dsc"); do
  compare "$f" "$(dirname "$first_dsc")/$f" "$(dirname "$second_dsc")/$f"
done
for f in $(files_of "$first"); do
  compare "$f" "$(dirname "$first")/$f" "$(dirname "$second")/$f"
done
[[ " ${compared[*]} " == *" tilemoor_${version}_$arch.deb "* && " ${compared[*]} " == *".orig.tar."* ]] ||
  { echo "FAIL: nothing to compare: the builds left no tilemoor_${version}_$arch.deb or upstream tarball" >&2; exit 1; }
[[ $differ == 0 ]] || { echo "FAIL: the two builds gave different packages" >&2; exit 1; }
echo "$first"
