#!/usr/bin/env bash
# Builds the packages (scripts/package.sh) and runs their autopkgtest (debian/tests/) against
# them: autopkgtest installs the built tilemoor package and its test dependencies on this
# machine, then runs the tests as a distribution's CI would. Meant for a throwaway system, as
# root:
#
#   scripts/fresh-root.sh --as-root -- scripts/autopkgtest.sh
#
# The tests' screenshots and recordings go to build-autopkgtest/.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --autopkgtest
changes=$(scripts/package.sh --nocheck)
rm -rf build-autopkgtest
autopkgtest --output-dir build-autopkgtest "$changes" -- null
