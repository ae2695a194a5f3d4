#!/usr/bin/env bash
# End-to-end: on a dense screen a click counts for the cell whose device pixel it lands on.
#
#   dense_screen.sh GAME_BINARY OUTPUT_DIR SCALE
#
# The game runs under a private Xvfb at QT_SCALE_FACTOR=SCALE (2 or 1.5), so one logical pixel is
# SCALE device pixels and the pointer reports fractions of a logical pixel. After "Start", xdotool
# clicks, through the X server, right beside a boundary between the blank and a tile next to it:
# on the last device pixel of the cell before the boundary (in its gap) or the first one of the
# cell after it, whichever holds the tile. Each click must slide that tile into the blank, as the
# screen shows. Rows and columns are crossed in both directions, so both sides of a boundary are
# clicked; consecutive clicks lie far apart, so none is taken for a double click.
source "$(dirname "$0")/common.sh"

game=$(realpath "$1")
out=$(realpath -m "$2")
scale=$3
mkdir -p "$out"
rm -f "$out"/*.png

start_xvfb 2048x1536x24 || exit 1

# device LOGICAL: the device pixel where a logical coordinate begins (the scale in tenths keeps
# the arithmetic whole; 100 logical pixels are a whole number of device pixels at both scales).
tenths=$(awk -v s="$scale" 'BEGIN { printf "%d", s * 10 + 0.5 }')
device() { echo $(($1 * tenths / 10)); }
rounded() { echo $((($1 * tenths + 5) / 10)); }  # a logical length in whole device pixels

TILEMOOR_AUDIO=none QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale "$game" 2> "$out/stderr.txt" &
game_pid=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$game_pid" | tail -n 1)
[[ -n $window ]] || fail "no window"
window_geometry
[[ $width == $(rounded 396) && $height == $(rounded 421) ]] || fail "window is ${width}x${height} at scale $scale"

dense_shot() { import -window root -crop "${width}x${height}+$left+$top" +repage "$out/$1.png"; }
# The brightest channel value inside the square of cell (c, r) of shot NAME (0: all black).
dense_cell_max() {
  convert "$out/$3.png" -crop "$(device 86)x$(device 86)+$(device $((($1 - 1) * 100 + 5)))+$(device $((($2 - 1) * 100 + 5)))" \
    +repage -format '%[max]' info:
}
dense_blank() {
  local c r
  for r in 1 2 3 4; do for c in 1 2 3 4; do
    [[ $(dense_cell_max "$c" "$r" "$1") == 0 ]] && { echo "$c $r"; return; }
  done; done
  echo none
}
# wait_shot NAME TEST...: takes shots as NAME until TEST (a command, given NAME) holds.
wait_shot() {
  local name=$1 deadline=$((SECONDS + 30))
  shift
  until dense_shot "$name" && "$@" "$name"; do
    ((SECONDS < deadline)) || return 1
  done
}
painted() { [[ $(pixel "$1" "$(device 98)" "$(device 50)") == 555555 ]]; }
wait_shot opening painted || fail "the board was never painted"
[[ $(dense_blank opening) == "4 4" ]] || fail "the opening blank is not bottom right"

xdotool mousemove --window "$window" "$(device 38)" "$(device 408)" click 1  # "Start"
# The board, not the whole window: the button's pressed look changes first.
board_pixels() { convert "$out/$1.png" -crop "$(device 396)x$(device 396)+0+0" rgb:-; }
changed() { ! cmp -s <(board_pixels opening) <(board_pixels "$1"); }
wait_shot started changed || fail "Start did not change the board"
read -r bc br <<< "$(dense_blank started)"
[[ $bc != none ]] || fail "no blank after Start"

# cross AXIS DIRECTION STEP [from-outside]: the tile beside the blank along AXIS (x: columns,
# y: rows), on the DIRECTION side (-1 before it, +1 after it), is clicked on the device pixel next
# to their common boundary; the blank must take its place. from-outside: the pointer comes to it
# from over the "End" button, so that the click's movement is the one that enters the picture
# from a button: Qt reports that one without a position in the window.
cross() {
  local axis=$1 direction=$2 step=$3 index at x y
  local tc=$bc tr=$br
  if [[ $axis == x ]]; then tc=$((bc + direction)) index=$bc; else tr=$((br + direction)) index=$br; fi
  if ((direction < 0)); then
    at=$(($(device $(((index - 1) * 100))) - 1))  # the last device pixel before the boundary, in the tile's gap
  else
    at=$(device $((index * 100)))  # the first device pixel after it, the tile's own
  fi
  if [[ $axis == x ]]; then x=$at y=$(device $(((br - 1) * 100 + 48))); else x=$(device $(((bc - 1) * 100 + 48))) y=$at; fi
  [[ ${4:-} == from-outside ]] && xdotool mousemove --window "$window" "$(device 358)" "$(device 408)"
  xdotool mousemove --window "$window" "$x" "$y" click 1
  blank_at() { [[ $(dense_blank "$1") == "$tc $tr" ]]; }
  wait_shot "$step" blank_at ||
    fail "at scale $scale, a click on device pixel ($x, $y) of the picture${4:+ (pointer from outside)} did not slide the tile at ($tc, $tr) into the blank at ($bc, $br); see $out/$step.png"
  echo "ok: device pixel ($x, $y)${4:+ (pointer from outside)} slid the tile at ($tc, $tr)"
  bc=$tc br=$tr
}
# Each axis is crossed towards a free side first, then back the way it came, so that along each
# axis both the last pixel before a boundary and the first one after it are clicked; once with
# the pointer coming from outside the picture, once moving within it.
for way in from-outside within; do
  x_first=$((bc > 1 ? -1 : 1))
  y_first=$((br > 1 ? -1 : 1))
  cross x "$x_first" "$way-across-1" "${way/within/}"
  cross y "$y_first" "$way-down-1" "${way/within/}"
  cross x $((-x_first)) "$way-across-2" "${way/within/}"
  cross y $((-y_first)) "$way-down-2" "${way/within/}"
done

echo "PASS: at scale $scale, clicks beside cell boundaries count for the cell they land in"
