#!/usr/bin/env bash
# Under a Japanese locale the window draws its numbers, buttons and celebration in IPA P Gothic,
# as it does under the C locale, although Qt then lists the face as "IPA Pゴシック": the two
# runs' pictures are the same, pixel for pixel. The ja_JP locale is generated into a private
# folder (LOCPATH), never into the system's.
#
#   locale_faces.sh WINDOW_PICTURES_PROGRAM
set -uo pipefail
program=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
source "$(dirname "$0")/../need_tool.sh"
need_tool compare imagemagick
need_tool localedef libc-bin
[[ -f /usr/share/i18n/locales/ja_JP ]] ||
  fail "the ja_JP locale's source is not installed (Debian package locales); the test cannot run without it"

mkdir "$tmp/locales"
localedef -i ja_JP -f UTF-8 "$tmp/locales/ja_JP.UTF-8" 2> "$tmp/localedef.log" ||
  fail "cannot generate the ja_JP locale: $(tail -n 3 "$tmp/localedef.log")"
LOCPATH=$tmp/locales LANG=ja_JP.UTF-8 locale 2>&1 | grep -q 'Cannot set' && fail "the generated ja_JP locale does not load"

# draw NAME ENV...: the window's pictures under that environment, into $tmp/NAME.
draw() {
  local name=$1; shift
  mkdir -p "$tmp/$name"
  env -u LC_ALL -u LC_CTYPE -u LC_MESSAGES -u LANGUAGE QT_QPA_PLATFORM=offscreen TILEMOOR_PICTURES_DIR="$tmp/$name" \
    "$@" "$program" > "$tmp/$name/log" 2>&1 || fail "$name: the pictures were not drawn: $(tail -n 5 "$tmp/$name/log")"
}
draw c LANG=C
draw ja LANG=ja_JP.UTF-8 LOCPATH="$tmp/locales"

c_face=$(cat "$tmp/c/face.txt")
ja_face=$(cat "$tmp/ja/face.txt")
[[ $c_face == IPAPGothic ]] || fail "under the C locale the window's face is '$c_face', not IPA P Gothic"
[[ $ja_face == "IPA Pゴシック" || $ja_face == IPAPGothic ]] || fail "under ja_JP the window's face is '$ja_face'"

# same WHAT PICTURE GEOMETRY: that part of the two runs' pictures is the same.
same() {
  local differing
  differing=$(compare -metric AE -crop "$3" "$tmp/c/$2" "$tmp/ja/$2" null: 2>&1)
  [[ $differing == 0 ]] || fail "$1: $differing pixels differ between the C and the ja_JP locale"
  echo "ok: $1: the same under both locales"
}
same "the numbers" opening.png 396x396+0+0
same "the buttons and the panel" opening.png 396x25+0+396
same "the celebration" completed.png 396x396+0+0
echo "ok: the window's face: '$c_face' under C, '$ja_face' under ja_JP"
