# Sourced by orca.sh inside its private session bus: starts the helpers Orca needs and drives
# Orca and the program the way a blind player does, by keys, listening to what is spoken.
# Expects common.sh, $out, $program and $tmp; brings accessibility_bus.sh.
#
#   start_openbox              openbox on $DISPLAY, with its stock settings; returns once it runs
#   start_accessibility_bus    the AT-SPI bus launcher; returns once the bus answers
#   start_speech_dispatcher    a private speech-dispatcher whose voice appends each utterance as
#                              one line to $spoken ($out/spoken.txt)
#   start_orca                 the real Orca, private settings (desktop layout, Insert as the
#                              Orca key), its debug log in $out/orca-debug.txt; returns once it
#                              has spoken its first line. Start it before the program: Orca
#                              started while another window has the focus hears no keys here
#   start_game [VAR=VALUE...]  $program with the environment given (no sound); sets game_pid and
#                              window, and returns once its window is shown and has the focus
#   press KEY...               each key typed through the X server (xdotool key), in order
#   spoken_mark                prints how many lines have been spoken so far
#   wait_spoken MARK REGEX     waits until a line spoken after MARK matches REGEX (grep -E) and
#                              prints the lines spoken after MARK; fails after WAIT_SECONDS
#   said_mark, wait_said       the same over what Orca handed to speech (the "SPEECH OUTPUT"
#                              lines of its debug log), which includes what a later utterance cut
#                              off before it was spoken
#   speech_settles MARK        returns once nothing new has been spoken for a moment; only for
#                              exploring by hand, never for a check

source "$here/accessibility_bus.sh"

spoken=$out/spoken.txt

start_openbox() {
  openbox --sm-disable > "$out/openbox.log" 2>&1 &
  wm_pid=$!
  on_exit stop wm_pid
  wait_for openbox_runs || fail "openbox did not start: $(tail -n 3 "$out/openbox.log")"
}
openbox_runs() {
  wmctrl -m 2>/dev/null | grep -qi openbox &&
    xprop -root _NET_NUMBER_OF_DESKTOPS 2>/dev/null | grep -q '= [0-9]'
}

# The generic output module runs its command once per utterance and waits for it: the command
# appends the text, on one line, to $spoken. The module still opens a sound device, which is
# ALSA's null device (it plays nothing). The module cuts an utterance into parts at its
# delimiters (". " and the like) and at its chunk length; "~" as the only delimiter and a chunk
# longer than anything Orca says keep each utterance on one line.
start_speech_dispatcher() {
  local config=$tmp/speechd
  mkdir -p "$config/modules" "$out/speechd"
  : > "$spoken"
  cat > "$config/record" <<EOF
#!/bin/bash
line=\${1//\$'\\n'/ }
printf '%s\\n' "\$line" >> '$spoken'
EOF
  chmod +x "$config/record"
  cat > "$config/speechd.conf" <<EOF
LogLevel 3
LogDir "$out/speechd"
DefaultModule record
AddModule "record" "sd_generic" "record.conf"
DefaultLanguage "en"
AudioOutputMethod "alsa"
AudioALSADevice "null"
EOF
  cat > "$config/modules/record.conf" <<EOF
GenericExecuteSynth "$config/record \'\$DATA\'"
GenericMaxChunkLength 100000
GenericDelimiters "~"
AddVoice "en" "MALE1" "record"
EOF
  speechd_socket=$tmp/speechd.sock
  speech-dispatcher -s -t 0 -C "$config" -S "$speechd_socket" -L "$out/speechd" \
    -P "$tmp/speechd.pid" > "$out/speechd/stdout.txt" 2>&1 &
  speechd_pid=$!
  on_exit stop speechd_pid
  wait_for speech_dispatcher_answers || fail "speech-dispatcher did not start: $(tail -n 3 "$out/speechd/stdout.txt")"
  export SPEECHD_ADDRESS=unix_socket:$speechd_socket
}
speech_dispatcher_answers() {
  /usr/bin/python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).connect(sys.argv[1])' \
    "$speechd_socket" 2>/dev/null
}

# Orca refuses to start while a process named "orca" of the same user runs (another test, or a
# player's own Orca), and `orca --replace` would kill that one: so Orca's launcher is run under
# Python's name, with that check left out. The settings folder is private and written before
# Orca starts, so it never asks the first-start questions and never reads a player's settings.
start_orca() {
  local prefs=$tmp/orca
  mkdir -p "$prefs"
  : > "$out/orca-debug.txt"
  /usr/bin/python3 - -u "$prefs" --debug-file "$out/orca-debug.txt" > "$out/orca-stdout.txt" 2>&1 <<'EOF' &
import importlib.machinery, importlib.util, sys
loader = importlib.machinery.SourceFileLoader("orca_launcher", "/usr/bin/orca")
launcher = importlib.util.module_from_spec(importlib.util.spec_from_loader("orca_launcher", loader))
loader.exec_module(launcher)
launcher.setProcessName = lambda name: False
launcher.otherOrcas = lambda: []
# The debug log is written line by line, so that it can be read while Orca runs.
import builtins
launcher.open = lambda name, mode="r": builtins.open(name, mode, buffering=1)
sys.argv[0] = "orca"
sys.exit(launcher.main())
EOF
  orca_pid=$!
  on_exit stop orca_pid
  wait_for spoke_something || fail "Orca said nothing: $(tail -n 5 "$out/orca-stdout.txt")"
}
spoke_something() { [[ -s $spoken ]]; }

start_game() {
  env TILEMOOR_AUDIO=none QT_QPA_PLATFORM=xcb "$@" "$program" 2> "$out/stderr.txt" &
  game_pid=$!
  window=$(timeout "$WAIT_SECONDS" xdotool search --sync --onlyvisible --pid "$game_pid" | tail -n 1)
  [[ -n $window ]] || fail "no window"
  wait_for has_focus || fail "the window never got the focus"
}
has_focus() { [[ $(xdotool getwindowfocus 2>/dev/null) == "$window" ]]; }

press() { xdotool key "$@"; }

spoken_mark() { wc -l < "$spoken"; }
# Lines after MARK in FILE, and whether one of them matches REGEX.
new_lines_match() { tail -n +"$(($2 + 1))" "$1" | grep -Eq -- "$3"; }
wait_spoken() {
  wait_for new_lines_match "$spoken" "$1" "$2" ||
    fail "Orca never said /$2/; it said after line $1: $(tail -n +"$(($1 + 1))" "$spoken")"
  tail -n +"$(($1 + 1))" "$spoken"
}

# Orca's debug log names each utterance it hands to speech on a line
# "TIME - SPEECH OUTPUT: 'TEXT'{PROPERTIES}".
said_lines() {
  [[ -f $out/orca-debug.txt ]] || return 0
  sed -n "s/^[0-9:.]* - SPEECH OUTPUT: '\(.*\)' *\({.*\)\?$/\1/p" "$out/orca-debug.txt"
}
said_mark() { said_lines | wc -l; }
said_match() { said_lines | tail -n +"$(($1 + 1))" | grep -Eq -- "$2"; }
wait_said() {
  wait_for said_match "$1" "$2" ||
    fail "Orca never handed /$2/ to speech; after line $1: $(said_lines | tail -n +"$(($1 + 1))")"
  said_lines | tail -n +"$(($1 + 1))"
}

speech_settles() {
  local before
  while true; do
    before=$(wc -l < "$spoken")
    sleep 1.5
    [[ $(wc -l < "$spoken") == "$before" ]] && return
  done
}
