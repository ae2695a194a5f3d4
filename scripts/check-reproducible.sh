#!/usr/bin/env bash
# Builds the Debian packages twice, as two different machines would, and compares the .deb files
# byte for byte. Prints the first build's .changes path, the only line on stdout.
#
#   scripts/check-reproducible.sh
#
# The first build is scripts/package.sh's own, in build-package/, with the unit tests at build
# time, umask 0022, UTC and the C.UTF-8 locale. The second, some time later, runs in a deeper
# path of another name (build-package-rebuild/...), with nocheck (which must not change what is
# packaged), umask 0002, a time zone 14 hours ahead and an Estonian locale (generated into a
# private folder; its collation puts z between s and t). Where the packages differ, it names the
# files that differ (from the archives' listings and checksums) and, with diffoscope installed,
# shows how, then fails.
set -euo pipefail
cd "$(dirname "$0")/.."

first=$( (umask 0022; env -u LANGUAGE TZ=UTC LC_ALL=C.UTF-8 scripts/package.sh))

rebuild=build-package-rebuild
rm -rf "$rebuild"
mkdir -p "$rebuild/locales"
localedef -i et_EE -f UTF-8 "$rebuild/locales/et_EE.UTF-8" >/dev/null 2>&1 ||
  { echo "FAIL: cannot generate the et_EE locale (package: locales)" >&2; exit 1; }
second=$( (umask 0002
  env LOCPATH="$PWD/$rebuild/locales" LC_ALL=et_EE.UTF-8 LANGUAGE=et TZ=Pacific/Kiritimati \
    scripts/package.sh --nocheck --out "$rebuild/elsewhere/at/another/depth"))

# files_of CHANGES: the source and binary packages the upload lists (the .buildinfo, which
# records the build's environment, differs by design).
files_of() { sed -nE 's/^ [0-9a-f]{64} [0-9]+ ([^ ]+\.(deb|dsc|tar\.xz))$/\1/p' "$1"; }
differ=0
for deb in $(files_of "$first"); do
  a=$(dirname "$first")/$deb b=$(dirname "$second")/$deb
  if [[ ! -f $b ]]; then
    echo "DIFFERS: $deb was built only the first time" >&2
    differ=1
  elif cmp -s "$a" "$b"; then
    echo "identical: $deb $(sha256sum < "$a" | cut -d' ' -f1)" >&2
  elif [[ $deb != *.deb ]]; then
    differ=1
    echo "DIFFERS: $deb" >&2
    if [[ $deb == *.tar.xz ]]; then
      diff <(tar -tvJf "$a") <(tar -tvJf "$b") | sed -n 's/^[<>] /  listing: /p' >&2 || true
    fi
  else
    differ=1
    echo "DIFFERS: $deb" >&2
    # The members whose listing (mode, owner, size, time) or contents differ.
    diff <(dpkg-deb -c "$a") <(dpkg-deb -c "$b") | sed -n 's/^[<>] /  listing: /p' >&2 || true
    diff <(dpkg-deb -I "$a" md5sums) <(dpkg-deb -I "$b" md5sums) |
      sed -nE 's/^< [0-9a-f]+ +/  contents: \//p' >&2 || true
    diff <(dpkg-deb -f "$a") <(dpkg-deb -f "$b") | sed -n 's/^[<>] /  control: /p' >&2 || true
    if command -v diffoscope >/dev/null; then
      diffoscope --text - "$a" "$b" | head -n 200 >&2 || true
    fi
  fi
done
[[ $differ == 0 ]] || { echo "FAIL: the two builds gave different packages" >&2; exit 1; }
echo "$first"
