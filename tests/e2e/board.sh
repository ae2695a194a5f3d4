# Sourced by the end-to-end scripts that look at the game's window: screenshots of its client
# area and what they show. Expects $out (where screenshots go), $window, $left and $top (the
# window and its position on the screen; window_geometry sets the last two), and wait.sh.

window_geometry() {
  local geometry
  geometry=$(xwininfo -id "$window")
  width=$(awk '/Width:/ {print $2}' <<< "$geometry")
  height=$(awk '/Height:/ {print $2}' <<< "$geometry")
  left=$(awk '/Absolute upper-left X:/ {print $4}' <<< "$geometry")
  top=$(awk '/Absolute upper-left Y:/ {print $4}' <<< "$geometry")
}
shot() { import -window root -crop "396x421+$left+$top" +repage "$out/$1.png"; }
# The brightest channel value in a cell's square, inside its outline (0 means all black).
cell_max() {
  local c=$1 r=$2
  convert "$out/$3.png" -crop "90x90+$(((c - 1) * 100 + 3))+$(((r - 1) * 100 + 3))" +repage -format '%[max]' info:
}
pixel() { convert "$out/$1.png" -format "%[hex:p{$2,$3}]" info:; }
blank_cell() {
  local c r
  for r in 1 2 3 4; do for c in 1 2 3 4; do
    [[ $(cell_max "$c" "$r" "$1") == 0 ]] && { echo "$c $r"; return; }
  done; done
  fail "no blank cell in $1"
}
# The opening board: grey gaps, lime "1" in the top-left square, the blank bottom right.
check_opening_board() {
  local lime
  [[ $(pixel "$1" 98 50) == 555555 ]] || fail "gap is not the board grey in $1"
  [[ $(blank_cell "$1") == "4 4" ]] || fail "opening blank not at (4, 4) in $1"
  lime=$(convert "$out/$1.png" -crop 90x90+3+3 +repage -fill black +opaque '#00FF00' -format '%[max]' info:)
  [[ $lime != 0 ]] || fail "no lime ink in the first square of $1"
}
same_board() {
  cmp -s <(convert "$out/$1.png" -crop 396x396+0+0 rgb:-) <(convert "$out/$2.png" -crop 396x396+0+0 rgb:-)
}
# The pixels inside a cell's outline, as a checksum: a tile's square looks the same wherever
# it lies, so it names the tile.
cell_print() {
  convert "$out/$1.png" -crop "90x90+$((($2 - 1) * 100 + 3))+$((($3 - 1) * 100 + 3))" +repage rgb:- | md5sum | cut -d' ' -f1
}
# read_board OPENING SHOT: the board in SHOT, row by row, 16 for the blank, each square matched
# with the opening board's (the tiles in row order, the blank last).
read_board() {
  local -A tile
  local c r i=0 print board=()
  for r in 1 2 3 4; do for c in 1 2 3 4; do
    tile[$(cell_print "$1" "$c" "$r")]=$((++i))
  done; done
  ((${#tile[@]} == 16)) || fail "the squares of $1 are not all different"
  for r in 1 2 3 4; do for c in 1 2 3 4; do
    print=$(cell_print "$2" "$c" "$r")
    [[ -n ${tile[$print]-} ]] || fail "square ($c, $r) of $2 shows none of the opening board's tiles"
    board+=("${tile[$print]}")
  done; done
  echo "${board[*]}"
}
# ink SHOT COLOUR: how many of the board's pixels in SHOT have that colour (#RRGGBB).
ink() {
  convert "$out/$1.png" -crop 396x396+0+0 +repage -fill black +opaque "$2" -fill white -opaque "$2" \
    -format '%[fx:round(mean*w*h)]' info:
}
# Conditions on a shot, for shot_until: the opening board's first paint has landed (the grey gap
# right of the first square, the lime "1" inside it); the board differs from the one in BEFORE;
# the blank is at (C, R).
painted() {
  local lime
  [[ $(pixel "$1" 98 50) == 555555 ]] || return 1
  lime=$(convert "$out/$1.png" -crop 90x90+3+3 +repage -fill black +opaque '#00FF00' -format '%[max]' info:)
  [[ -n $lime && $lime != 0 ]]
}
changed_from() { ! same_board "$1" "$2"; }
# window_painted NAME: the window, found where it is now, shows the first paint (taken as NAME).
window_painted() { window_geometry && shot "$1" 2>/dev/null && painted "$1" 2>/dev/null; }
blank_at() { [[ $(cell_max "$1" "$2" "$3") == 0 ]]; }
# The game is won: no number is left in its row's colour (lime for the first row's), and the
# celebration's fuchsia is drawn.
celebrated() { [[ $(ink "$1" '#00FF00') == 0 && $(ink "$1" '#FF00FF') -gt 1000 ]]; }
# The tile at (C, R) slid into the blank, or that slide won the game (which marks the blank).
slid_or_won() { blank_at "$1" "$2" "$3" || celebrated "$3"; }
# shot_until NAME TEST...: takes the shot NAME until TEST (a command, given NAME last) holds.
shot_until() {
  local name=$1; shift
  wait_for shot_holds "$name" "$@"
}
shot_holds() {
  local name=$1; shift
  shot "$name" 2>/dev/null && "$@" "$name" 2>/dev/null
}
# One xdotool run: the pointer moves and clicks on the same connection, so the click lands where
# the pointer went. The caller waits for what the click does.
click_at() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
# The cell left of the blank in its row (right of it at the left edge), which a click slides.
movable_cell() {
  local bc br
  read -r bc br <<< "$(blank_cell "$1")"
  echo "$((bc == 1 ? 2 : bc - 1)) $br"
}
