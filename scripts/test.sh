#!/usr/bin/env bash
# Installs what is missing (test tools too), builds with warnings as errors and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --test
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTILEMOOR_WERROR=ON >/dev/null
cmake --build build
ctest --test-dir build --output-on-failure -j2
