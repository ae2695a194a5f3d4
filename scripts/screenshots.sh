#!/usr/bin/env bash
# Takes the README's pictures from the real program, into resources/screenshots/: a game in
# progress and the celebration, from a whole game won with clicks under a private Xvfb and
# PulseAudio (the end-to-end case won-with-clicks of tests/e2e/real_sound_server.sh); and each of
# the four goals as a game won on it shows it (goal-NAME.png, from tests/e2e/won_on_goal.sh).
#
#   scripts/screenshots.sh [BUILD_TREE]    (default: build/, the test command's main tree)
set -euo pipefail
cd "$(dirname "$0")/.."
tree=${1:-build}
[[ -x $tree/ui/tilemoor ]] || { echo "no $tree/ui/tilemoor: build it first (scripts/test.sh builds build/)" >&2; exit 1; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
TILEMOOR_TEST_SERVER=pulse-norewinds \
  bash tests/e2e/real_sound_server.sh "$PWD/$tree/ui/tilemoor" resources/sounds "$out" won-with-clicks
mkdir -p resources/screenshots
cp "$out/won-with-clicks/halfway.png" resources/screenshots/in-progress.png
cp "$out/won-with-clicks/won.png" resources/screenshots/celebration.png
for goal in row-order spiral diagonals reversed; do
  bash tests/e2e/won_on_goal.sh "$PWD/$tree/ui/tilemoor" "$out/$goal" "$goal"
  cp "$out/$goal/won.png" "resources/screenshots/goal-$goal.png"
done
ls resources/screenshots/*.png
