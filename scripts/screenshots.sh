#!/usr/bin/env bash
# Takes the README's pictures from the real program: a game in progress and the celebration,
# from a whole game won with clicks under a private Xvfb and PulseAudio (the end-to-end case
# won-with-clicks of tests/e2e/real_sound_server.sh), into resources/screenshots/.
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
ls resources/screenshots/*.png
