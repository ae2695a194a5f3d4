# Scenario for orca.sh: a whole game won with the keyboard alone, listening to the real Orca.
#
#   orca.sh GAME OUTPUT_DIR orca_game.sh
#
# First the game alone, without a screen reader, for a picture of its window; then Orca, and the
# game again under it: until the board takes the focus its window shows exactly the same. Then
# orca_game.py plays, by keys, checking what Orca says at each step, and wins. At the end the
# board has the focus and its frame sits on the cursor's square: the board's pixels outside that
# square are those it shows once the focus moves on to "End", and the square's differ.
source "$here/board.sh"

# mask NAME C R: the shot NAME's board, with cell (C, R)'s square painted over.
mask() {
  convert "$out/$1.png" -crop 396x396+0+0 +repage -fill magenta \
    -draw "rectangle $((($2 - 1) * 100)),$((($3 - 1) * 100)) $((($2 - 1) * 100 + 95)),$((($3 - 1) * 100 + 95))" \
    "$out/$1-masked.png"
}
# framed NAME / unframed NAME: the cursor's square (C, R) shows the focus frame's white ring in
# the shot NAME, or does not.
framed() { local p; p=$(pixel "$1" $(((c - 1) * 100)) $(((r - 1) * 100))); [[ ${p,,} == ffffff ]]; }
unframed() { ! framed "$1"; }
differing() { compare -metric AE "$out/$1.png" "$out/$2.png" null: 2>&1 || true; }

start_game
window_geometry
shot_until without-orca window_painted || fail "the game alone was not painted"
stop game_pid

start_orca
mark=$(spoken_mark)
start_game
wait_spoken "$mark" '^Start push button' > /dev/null
window_geometry
shot_until with-orca window_painted || fail "the game under Orca was not painted"
[[ $(differing without-orca with-orca) == 0 ]] || fail "under Orca, before the board has the focus, the window differs"

/usr/bin/python3 "$here/orca_game.py" "$spoken" "$out" || exit 1
read -r c r < "$out/cursor.txt"
shot_until framed framed || fail "no focus frame on the cursor's square ($c, $r)"
mark=$(spoken_mark)
press Tab
wait_spoken "$mark" '^End push button' > /dev/null
shot_until unframed unframed || fail "the focus frame stayed after the board lost the focus"
mask framed "$c" "$r"
mask unframed "$c" "$r"
[[ $(differing framed-masked unframed-masked) == 0 ]] || fail "the focus frame changed pixels outside the cursor's square"
echo "won with keys alone; what Orca said, step by step, is in $out/heard.txt"
