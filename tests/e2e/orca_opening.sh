# Scenario for orca.sh, run by hand:
#   bash tests/e2e/orca.sh BUILD/ui/tilemoor OUTPUT_DIR tests/e2e/orca_opening.sh
# What Orca says of the game's opening, with keys only: Orca first, then the game (as a player
# who runs a screen reader starts it), then Tab to the board, Shift+Tab back, Enter on "Start"
# and Orca's status-bar command (Insert+KP_Enter twice, desktop layout). Prints each step's
# spoken lines; fails when a step's expected line is not spoken. A quick look by hand; the whole
# game is orca_game.sh.

# step NAME REGEX COMMAND...: runs COMMAND and waits for a spoken line matching REGEX.
step() {
  local name=$1 regex=$2 mark
  shift 2
  mark=$(spoken_mark)
  "$@"
  echo "--- $name"
  wait_spoken "$mark" "$regex" | sed 's/^/  /'
}

start_orca
step "start" '^Start push button' start_game
step "Tab" 'row 4, column 4' press Tab
step "Shift+Tab" '^Start push button' press shift+Tab
step "Enter on Start" 'Shuffled' press Return
step "status bar command" '^Playing statusbar' press Insert+KP_Enter Insert+KP_Enter
echo "--- what Orca handed to speech"
said_lines | sed 's/^/  /'
