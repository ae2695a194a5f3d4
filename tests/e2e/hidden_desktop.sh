#!/usr/bin/env bash
# The opening cue sounds though the window is not painted: under openbox, the game's window is
# mapped on a desktop not shown (an application rule puts it on the second of two while the
# first is shown), so no picture of it goes to the screen; the opening cue still reaches the
# capture file, whole. Once that desktop is shown, the window paints its opening board and
# "End" ends the game with status 0.
#
#   hidden_desktop.sh GAME_BINARY SOUNDS_DIR OUTPUT_DIR
source "$(dirname "$0")/common.sh"

game=$1
sounds=$2
out=$3
mkdir -p "$out"
rm -f "$out"/*

start_xvfb || exit 1

# openbox with a private home and a configuration of its own: two desktops, and every new window
# on the second.
mkdir -m 700 "$tmp/runtime"
export HOME=$tmp XDG_CONFIG_HOME=$tmp/config XDG_CACHE_HOME=$tmp/cache XDG_DATA_HOME=$tmp/data XDG_RUNTIME_DIR=$tmp/runtime
cat > "$tmp/rc.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <desktops><number>2</number><firstdesk>1</firstdesk></desktops>
  <applications><application class="*"><desktop>2</desktop><focus>no</focus></application></applications>
</openbox_config>
EOF
openbox --sm-disable --config-file "$tmp/rc.xml" > "$tmp/openbox.log" 2>&1 &
wm_pid=$!
on_exit stop wm_pid
openbox_runs() { wmctrl -m 2>/dev/null | grep -qi openbox && [[ $(xprop -root _NET_NUMBER_OF_DESKTOPS) == *"= 2" ]]; }
wait_for openbox_runs || fail "openbox did not start: $(tail -n 3 "$tmp/openbox.log")"

TILEMOOR_AUDIO="file:$out/audio.raw" QT_QPA_PLATFORM=xcb "$game" 2> "$out/stderr.txt" &
game_pid=$!
# Mapped on the hidden desktop, the window is not viewable: looked for by name, not as visible.
window=$(timeout "$WAIT_SECONDS" xdotool search --sync --pid "$game_pid" --name '^Tilemoor$' | tail -n 1) || true
[[ -n $window ]] || fail "no window"
on_desktop() { [[ $(xprop -id "$window" _NET_WM_DESKTOP 2>/dev/null) == *"= $1" ]]; }
wait_for on_desktop 1 || fail "openbox did not put the window on the second desktop"
[[ $(xprop -root _NET_CURRENT_DESKTOP) == *"= 0" ]] || fail "the second desktop is shown"
[[ $(xwininfo -id "$window" | sed -n 's/.*Map State: //p') != IsViewable ]] || fail "the window is viewable"

# The capture file is made when the device opens.
wait_for test -e "$out/audio.raw" || fail "the device was not opened while the window was not shown"
python3 "$here/check_cues.py" --wait "$WAIT_SECONDS" "$out/audio.raw" "$sounds" WINWAVE ||
  fail "the opening cue did not sound while the window was not shown"
# It sounded while the window could not be painted: still on the hidden desktop.
[[ $(xprop -root _NET_CURRENT_DESKTOP) == *"= 0" ]] && on_desktop 1 || fail "the window was shown meanwhile"

wmctrl -s 1
wait_for xdotool search --onlyvisible --pid "$game_pid" --name '^Tilemoor$' > /dev/null ||
  fail "the window did not show on its desktop"
window_geometry
shot_until opening painted || fail "the opening board was not painted once shown"
click_at 358 408
wait_for gone "$game_pid" || fail "the game did not end after End"
status=0
wait "$game_pid" || status=$?
game_pid=
[[ $status == 0 ]] || fail "the game exited with status $status"
[[ ! -s $out/stderr.txt ]] || fail "the game wrote to stderr: $(cat "$out/stderr.txt")"
echo "PASS: the opening cue sounded with the window on a hidden desktop"
