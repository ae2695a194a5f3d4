#!/usr/bin/env bash
# Lays out the C++ sources git knows (*.cpp, *.h) by .clang-format, in place; with --check it
# changes nothing and lists the files whose layout differs.
#
#   scripts/format.sh            format every file
#   scripts/format.sh --check    list what would change; exit status 1 when something would
#   scripts/format.sh --help     prints this and does nothing else
#
# Needs clang-format from Debian 12 (the package clang-format, version 14): another version lays
# some lines out differently. It is a tool for people changing the code; the tests do not use it.
set -euo pipefail
me=format.sh
check=
case ${1:-} in
  -h|--help) sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0"; exit 0 ;;
  --check) check=1 ;;
  '') ;;
  *) echo "$me: no option $1 (see $0 --help)" >&2; exit 2 ;;
esac
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null ||
  { echo "$me: clang-format is not installed (install the package clang-format)" >&2; exit 2; }

mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
if [[ -z $check ]]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 16 -P "$(nproc)" clang-format -i --style=file
  exit 0
fi
differs=0
for f in "${files[@]}"; do
  clang-format --style=file "$f" | cmp -s - "$f" || { echo "$f"; differs=1; }
done
exit "$differs"
