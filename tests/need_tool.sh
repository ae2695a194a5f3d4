# Sourced by the test scripts that run other programs: need_tool PROGRAM PACKAGE fails the test,
# naming the program and the Debian package that brings it, when PROGRAM is not installed, so
# that a missing tool is an error of its own and never a wrong result. The script defines fail.
need_tool() {
  command -v "$1" >/dev/null 2>&1 || fail "$1 is not installed (Debian package $2); the test cannot run without it"
}
