#!/usr/bin/env bash
# The Debian packages, as a distribution would check them, without installing them:
#
#   package_check.sh tilemoor_VERSION_ARCH.changes tilemoor_VERSION.dsc
#
# lintian --pedantic reports no error and no warning on the source package (the .dsc) and the
# binary packages the .changes lists; the game's package unpacks (dpkg-deb -x) into a temporary
# root with the game stripped in /usr/games; the unpacked game starts under a private Xvfb, paints
# its opening board and leaves with "End", its X11 class being the desktop entry's StartupWMClass;
# and `appstreamcli compose` over the unpacked root accepts the component together with its icon.
source "$(dirname "$0")/common.sh"

changes=$(realpath "$1")
dsc=$(realpath "$2")
deb=$(dirname "$changes")/$(sed -nE 's/^ [0-9a-f]{64} [0-9]+ (tilemoor_[^ ]*\.deb)$/\1/p' "$changes")
[[ -f $deb ]] || fail "$changes lists no tilemoor_*.deb"
mkdir -m 700 "$tmp/home" "$tmp/runtime"
export HOME=$tmp/home XDG_RUNTIME_DIR=$tmp/runtime


# lintian: its tags of error and warning severity fail; the rest (information, pedantic) is shown.
status=0
lintian --no-cfg --fail-on error,warning --display-info --pedantic "$dsc" "$changes" > "$tmp/lintian.txt" 2>&1 || status=$?
grep -v 'running with root privileges' "$tmp/lintian.txt" || true
[[ $status == 0 ]] || fail "lintian reports errors or warnings (status $status)"

root=$tmp/root
dpkg-deb -x "$deb" "$root"
game=$root/usr/games/tilemoor
[[ -x $game ]] || fail "no executable /usr/games/tilemoor in the package"
file -b "$game" | grep -q ', stripped' || fail "the game is not stripped: $(file -b "$game")"
depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends == *fonts-ipafont-gothic* && $depends == *libc6* ]] || fail "Depends is: $depends"
[[ $(dpkg-deb -f "$deb" Recommends) == *qt6-wayland* ]] || fail "qt6-wayland is not recommended"
zcat "$root/usr/share/man/man6/tilemoor.6.gz" | grep -q '^\.TH TILEMOOR 6' || fail "no manual page"

# The unpacked game under Xvfb, to its first paint.
out=$tmp
start_xvfb || exit 1
TILEMOOR_AUDIO=none QT_QPA_PLATFORM=xcb "$game" 2> "$tmp/stderr.txt" &
game_pid=$!
window=$(timeout "$WAIT_SECONDS" xdotool search --sync --onlyvisible --pid "$game_pid" | tail -n 1) || true
[[ -n $window ]] || fail "no window"
window_geometry
# The first paint lands a little after the window maps.
shot_until opening painted || fail "the opening board was not painted"
check_opening_board opening

# Desktops tie the window to its launcher through StartupWMClass, compared with the class part
# of WM_CLASS.
wm_class=$(xprop -id "$window" WM_CLASS | sed -E 's/.*= "[^"]*", "([^"]*)"/\1/')
startup_class=$(sed -n 's/^StartupWMClass=//p' "$root/usr/share/applications/org.tilemoor.Tilemoor.desktop")
[[ -n $startup_class && $wm_class == "$startup_class" ]] ||
  fail "the window's class is '$wm_class', the desktop entry says '$startup_class'"

click_at 358 408  # "End"
wait_for gone "$game_pid" || fail "the unpacked game did not end after End"
status=0
wait "$game_pid" || status=$?
game_pid=
[[ $status == 0 ]] || fail "the unpacked game exited with status $status after End: $(cat "$tmp/stderr.txt")"

# AppStream compose: the component comes out with a cached icon of 64 pixels or more.
(cd "$tmp" && appstreamcli compose --no-color --no-net --origin tilemoor --result-root="$tmp/appstream" "$root") \
  > "$tmp/compose.txt" 2>&1 || { cat "$tmp/compose.txt"; fail "appstreamcli compose failed"; }
cat "$tmp/compose.txt"
grep -qE '^ *(E|W): ' "$tmp/compose.txt" && fail "appstreamcli compose raised issues"
catalog=$(find "$tmp/appstream" -name 'tilemoor.xml.gz' | head -n 1)
[[ -n $catalog ]] || fail "compose wrote no catalog"
zcat "$catalog" | grep -q '<id>org.tilemoor.Tilemoor</id>' || fail "the component is not in the catalog"
zcat "$catalog" | grep -q '<icon type="cached"[^>]*width="64"' || fail "the component has no cached 64-pixel icon"
find "$tmp/appstream" -path '*64x64*' -name '*org.tilemoor.Tilemoor*.png' | grep -q . || fail "no 64-pixel icon in the result"

echo "PASS: lintian clean, unpacked game painted its board and ended, AppStream component with icon"
