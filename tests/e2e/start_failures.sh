#!/usr/bin/env bash
# A start that cannot open its window says why in one line on stderr and exits with status 1:
# Qt's own reason for an unknown platform; the missing plugin and its package where a display is
# there (or the platform was asked for by name) but Qt has no plugin for it; the no-display line
# where no display answers. Plugins are hidden from a private copy of the game with a qt.conf
# beside it, never from the system. A start that succeeds passes on what Qt said about its window
# system meanwhile.
source "$(dirname "$0")/common.sh"
set +e  # the game's exit status is read below
game=$1

# A copy of the game that finds only the platform plugins named: a qt.conf beside it points Qt
# at a private plugin folder holding links to just those.
qt_plugins=$(dirname "$(dpkg -L libqt6gui6 | grep '/platforms/libqxcb.so$' | head -n 1)")
[[ -d $qt_plugins ]] || fail "Qt's platform plugins not found"
game_with_plugins() {
  local dir=$tmp/$1 plugin; shift
  mkdir -p "$dir/plugins/platforms"
  cp "$game" "$dir/tilemoor"
  printf '[Paths]\nPlugins = %s\n' "$dir/plugins" > "$dir/qt.conf"
  for plugin; do ln -s "$qt_plugins/$plugin" "$dir/plugins/platforms/"; done
  echo "$dir/tilemoor"
}
without_wayland=$(game_with_plugins without-wayland libqxcb.so libqoffscreen.so)
without_xcb=$(game_with_plugins without-xcb libqoffscreen.so)

# A private Wayland compositor and a private X server.
runtime=$tmp/runtime
mkdir -m 700 "$runtime"
XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --socket=wayland-tilemoor --idle-time=0 \
  >"$tmp/weston.log" 2>&1 &
WESTON_PID=$!
on_exit stop WESTON_PID
wayland_up_or_gone() { [[ -S $runtime/wayland-tilemoor ]] || gone "$WESTON_PID"; }
wait_for wayland_up_or_gone
[[ -S $runtime/wayland-tilemoor ]] || fail "weston did not start: $(tail -n 3 "$tmp/weston.log")"
start_xvfb || exit 1
x_display=$DISPLAY

# check WHAT PATTERN BINARY ENV...: the game exits 1 with one line on stderr matching PATTERN.
check() {
  local what=$1 pattern=$2 binary=$3; shift 3
  local err status
  err=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$runtime" TILEMOOR_AUDIO=none \
        "$@" timeout "$WAIT_SECONDS" "$binary" 2>&1 >/dev/null)
  status=$?
  [[ $status == 1 ]] || fail "$what: exit status $status, expected 1 (stderr: $err)"
  [[ $(printf '%s\n' "$err" | wc -l) == 1 && -n $err ]] || fail "$what: stderr is not one line: $err"
  [[ $err == $pattern ]] || fail "$what: stderr does not say why: $err"
  echo "ok: $what: $err"
}

unknown='tilemoor: cannot start the window system (Qt: could not find the Qt platform plugin "nonsense" in "")'
wayland_missing="tilemoor: Qt's Wayland platform plugin is missing (it comes with the package qt6-wayland)"
xcb_missing="tilemoor: Qt's X11 platform plugin \"xcb\" is missing (it comes with the package libqt6gui6)"
no_display='tilemoor: no display to open a window on*'

check "an unknown platform, no display" "$unknown" "$game" QT_QPA_PLATFORM=nonsense
check "an unknown platform beside a working X display" "$unknown" "$game" QT_QPA_PLATFORM=nonsense DISPLAY="$x_display"
check "a Wayland display answers, no Wayland plugin" "$wayland_missing" "$without_wayland" WAYLAND_DISPLAY=wayland-tilemoor
check "Wayland asked for, no Wayland plugin" "$wayland_missing" "$without_wayland" QT_QPA_PLATFORM=wayland
check "an X display answers, no X11 plugin" "$xcb_missing" "$without_xcb" DISPLAY="$x_display"
check "a Wayland display named that does not answer" "$no_display" "$game" WAYLAND_DISPLAY=wayland-nobody
check "an X display named that does not answer" "$no_display" "$game" DISPLAY=:987

# A start that succeeds passes on what Qt said about its window system while starting (held back
# until then, in case the start failed): with Qt's platform logging on, its first line arrives.
err_file=$tmp/started.txt
env -u WAYLAND_DISPLAY DISPLAY="$x_display" QT_QPA_PLATFORM=xcb QT_LOGGING_RULES='qt.qpa.*=true' TILEMOOR_AUDIO=none \
  "$game" 2>"$err_file" >/dev/null &
started_pid=$!
said_how_it_started() { grep -q 'init_platform called' "$err_file" || gone "$started_pid"; }
wait_for said_how_it_started
kill "$started_pid" 2>/dev/null
wait "$started_pid" 2>/dev/null
grep -q 'init_platform called' "$err_file" || fail "a successful start kept Qt's messages back: $(cat "$err_file")"
echo "ok: a successful start passes on Qt's messages about the window system"
