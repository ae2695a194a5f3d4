#!/usr/bin/env bash
# Installs what is missing, builds a Release build and starts the game.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTILEMOOR_TESTS=OFF -DTILEMOOR_BENCH=OFF >/dev/null
cmake --build build-release
exec build-release/ui/tilemoor
