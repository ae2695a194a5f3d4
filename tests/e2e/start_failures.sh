#!/usr/bin/env bash
# Each one-line message the game gives as it starts, as a table: what it is started with, the
# whole of its stderr, and its exit status. A start that cannot open its window says what it
# tried and what to do, and exits with status 1: no display named, or none that answers; an
# unknown platform; QT_QPA_PLATFORM forcing a display that does not answer beside one that does;
# a display that answers with Qt's plugin for it missing. A start that opens its window but lacks
# something says so and plays on (closed from outside, it ends with status 0): no sound output
# by that name, no ALSA device, no sound server, no Japanese face. Plugins are hidden from a
# private copy of the game with a qt.conf beside it, never from the system; fonts and ALSA devices
# through their own configuration variables. A start that succeeds passes on what Qt said about
# its window system meanwhile.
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

# check WHAT STATUS LINE BINARY ENV...: started with ENV (on top of no display, no platform and a
# silent sound output), the game's stderr is LINE and nothing else, and it exits with STATUS. For
# status 0 the game must open its window and say LINE; then another client closes the window.
check() {
  local what=$1 want_status=$2 line=$3 binary=$4; shift 4
  local err=$tmp/stderr.txt status=0 window
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$runtime" TILEMOOR_AUDIO=none \
    "$@" "$binary" 2>"$err" >/dev/null &
  game_pid=$!
  if [[ $want_status == 0 ]]; then
    window=$(timeout "$WAIT_SECONDS" xdotool search --sync --onlyvisible --pid "$game_pid" | tail -n 1)
    [[ -n $window ]] || fail "$what: no window (stderr: $(cat "$err"))"
    wait_for test -s "$err" || fail "$what: nothing said"
    xdotool windowclose "$window"
  fi
  wait_for gone "$game_pid" || fail "$what: still running (stderr: $(cat "$err"))"
  wait "$game_pid" || status=$?
  game_pid=
  [[ $status == "$want_status" ]] || fail "$what: exit status $status, expected $want_status (stderr: $(cat "$err"))"
  [[ $(cat "$err") == "$line" && $(wc -l < "$err") == 1 ]] || fail "$what: stderr is not the line
  expected: $line
  got:      $(cat "$err")"
  echo "ok: $what: $line"
}

# An ALSA configuration whose default device is sound card 31, which is not there, as on a machine
# without one; and no sound server.
printf 'pcm.!default { type hw card 31 }\n' > "$tmp/no-card.conf"
no_card=(ALSA_CONFIG_PATH="$tmp/no-card.conf")
no_server=(PULSE_SERVER=unix:/nonexistent/native)
desktop='start the game from a desktop session, which provides one'
qt_wayland="Qt's Wayland platform plugin is missing (install the package qt6-wayland)"
qt_xcb="Qt's X11 platform plugin \"xcb\" is missing (install the package libqt6gui6)"
qt_options='set it to xcb for X11 or wayland, or unset it'

check "no display named" 1 \
  "tilemoor: no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set; $desktop)" "$game"
check "an X display named that does not answer" 1 \
  "tilemoor: no display to open a window on (DISPLAY=:987 does not answer; $desktop)" "$game" DISPLAY=:987
check "a Wayland display named that does not answer" 1 \
  "tilemoor: no display to open a window on (WAYLAND_DISPLAY=wayland-nobody does not answer; $desktop)" \
  "$game" WAYLAND_DISPLAY=wayland-nobody
check "an unknown platform, no display" 1 \
  "tilemoor: QT_QPA_PLATFORM=nonsense names a window system Qt does not know ($qt_options)" \
  "$game" QT_QPA_PLATFORM=nonsense
check "an unknown platform beside a working X display" 1 \
  "tilemoor: QT_QPA_PLATFORM=nonsense names a window system Qt does not know ($qt_options)" \
  "$game" QT_QPA_PLATFORM=nonsense DISPLAY="$x_display"
check "Wayland forced, its display dead, beside a working X display" 1 \
  "tilemoor: QT_QPA_PLATFORM=wayland asks for Wayland, but WAYLAND_DISPLAY=wayland-nobody does not answer (unset QT_QPA_PLATFORM to use DISPLAY=$x_display)" \
  "$game" QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=wayland-nobody DISPLAY="$x_display"
check "X11 forced, its display dead, beside a working Wayland display" 1 \
  "tilemoor: QT_QPA_PLATFORM=xcb asks for X11, but DISPLAY=:987 does not answer (unset QT_QPA_PLATFORM to use WAYLAND_DISPLAY=wayland-tilemoor)" \
  "$game" QT_QPA_PLATFORM=xcb DISPLAY=:987 WAYLAND_DISPLAY=wayland-tilemoor
check "a Wayland display answers, no Wayland plugin" 1 \
  "tilemoor: WAYLAND_DISPLAY=wayland-tilemoor answers, but $qt_wayland" \
  "$without_wayland" WAYLAND_DISPLAY=wayland-tilemoor
check "Wayland asked for, no Wayland plugin" 1 \
  "tilemoor: QT_QPA_PLATFORM=wayland asks for Wayland, but $qt_wayland" "$without_wayland" QT_QPA_PLATFORM=wayland
check "an X display answers, no X11 plugin" 1 \
  "tilemoor: DISPLAY=$x_display answers, but $qt_xcb" "$without_xcb" DISPLAY="$x_display"
check "a sound output by a name that is none" 0 \
  "tilemoor: no sound (TILEMOOR_AUDIO=bogus names no audio output; set it to pulse, alsa, none or file:PATH, or unset it)" \
  "$game" DISPLAY="$x_display" TILEMOOR_AUDIO=bogus
check "ALSA asked for, no sound card" 0 \
  "tilemoor: no sound (ALSA: no sound device; unset TILEMOOR_AUDIO to try PulseAudio first)" \
  "$game" DISPLAY="$x_display" TILEMOOR_AUDIO=alsa "${no_card[@]}"
check "PulseAudio asked for, no sound server" 0 \
  "tilemoor: no sound (PulseAudio: Connection refused; start PulseAudio or PipeWire, or unset TILEMOOR_AUDIO to try ALSA too)" \
  "$game" DISPLAY="$x_display" TILEMOOR_AUDIO=pulse "${no_server[@]}"
check "no sound server, no sound card" 0 \
  "tilemoor: no sound (PulseAudio: Connection refused; ALSA: no sound device; start PulseAudio or PipeWire, or set TILEMOOR_AUDIO=none to play silently)" \
  "$game" DISPLAY="$x_display" TILEMOOR_AUDIO= "${no_card[@]}" "${no_server[@]}"
check "no Japanese face" 0 \
  "tilemoor: the Japanese Gothic typeface IPA P Gothic is not installed: the game plays, but its congratulation may show as empty boxes (install the package fonts-ipafont-gothic)" \
  "$game" DISPLAY="$x_display" FONTCONFIG_FILE="$here/../window/without-japanese-faces.conf"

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
