#!/usr/bin/env bash
# A whole game won with clicks on one chosen goal arrangement, for the README's pictures of the
# four goals (scripts/screenshots.sh): under a private Xvfb, without sound, the board read from
# the screen after "Start" and played the way of `solver.py --goal GOAL` one click a slide; the
# game must be won by the way's last slide, not earlier on another arrangement. The won board is
# kept as OUTPUT_DIR/won.png.
#
#   won_on_goal.sh GAME_BINARY OUTPUT_DIR GOAL     (GOAL: row-order, spiral, diagonals, reversed)
source "$(dirname "$0")/common.sh"
game=$1
out=$2
goal=$3
mkdir -p "$out"
rm -f "$out"/*.png

start_xvfb || exit 1
mkdir -m 700 "$tmp/runtime"
XDG_RUNTIME_DIR=$tmp/runtime TILEMOOR_AUDIO=none QT_QPA_PLATFORM=xcb "$game" 2> "$out/stderr.txt" &
game_pid=$!
window=$(timeout "$WAIT_SECONDS" xdotool search --sync --onlyvisible --pid "$game_pid" | tail -n 1) || true
[[ -n $window ]] || fail "no window"
window_geometry
shot_until opening painted || fail "the opening board was not painted"
click_at 38 408
shot_until started changed_from opening || fail "Start did not change the board"

read -r -a cells <<< "$(read_board opening started)"
python3 "$here/solver.py" --goal "$goal" "${cells[@]}" > "$out/way.txt" || fail "no way to $goal"
total=$(wc -l < "$out/way.txt")
echo "the board after Start: ${cells[*]}; $total slides to $goal"
slides=0
while read -r c r; do
  click_at $(((c - 1) * 100 + 48)) $(((r - 1) * 100 + 48))
  shot_until moved slid_or_won "$c" "$r" || fail "the click on ($c, $r) slid nothing"
  ((++slides))
  if celebrated moved; then
    ((slides == total)) || fail "won after $slides of $total slides, on another arrangement than $goal"
    break
  fi
done < "$out/way.txt"
shot_until won celebrated || fail "the last slide did not win the game"
[[ ! -s $out/stderr.txt ]] || fail "the game wrote to stderr: $(cat "$out/stderr.txt")"
echo "won on $goal: $out/won.png"
