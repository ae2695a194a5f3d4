#!/usr/bin/env bash
# End-to-end against a real sound server: the game binary under a private Xvfb with a private sound server
# (pulse.sh; TILEMOOR_TEST_SERVER chooses PulseAudio with or without rewinds, or PipeWire), no audio output
# forced, what the server plays recorded from its null sink's monitor. check_cues.py finds the cues there byte
# for byte on PulseAudio's sink without rewinds, by their shape (--shape) on the others. Why a case checks
# what it does on each server: HACKING.md, "What the sound servers do".
#
#   real_sound_server.sh GAME_BINARY SOUNDS_DIR OUTPUT_DIR CASE   (for sequence-soak, GAME_BINARY is cue_sequence)
#
# CASE                what it starts, and what it checks
# heard-whole         starts  the recording and a marker stream; the game: "Start", a move, "End" (the click
#                             alone timed)
#                     checks  the opening cue, "Start", the move and "End" heard whole, in that order, the
#                             server quiet between; exit 0 after the end of "m0wave" was heard, and within
#                             EXIT_WITHIN_MS of it (default 1500: liveness only - on a loaded machine the
#                             harness alone adds hundreds of ms; the 0.5 s target is measured by
#                             bench/exit_after_cue.sh); stderr empty
# server-killed       starts  the game: "Start"; the daemon killed; a move, "Start", a move, "End"
#                     checks  the game plays on silently, to "End" (exit 0); stderr at most the line saying
#                             there is no sound
# stopped-at-launch   starts  the daemon stopped (SIGSTOP); the game: "Start", a move; the daemon goes on
#                             (SIGCONT); the recording; two moves, "End"
#                     checks  the window appears, "Start" and a move work, the game says it has no sound (the
#                             time it took is printed); then the cues sound again: "Blackwave" and "End"
#                             heard; stderr at most that line
# stopped-mid-game    starts  the game: "Start"; the daemon stopped; a move, "Start", a move, "End"
#                     checks  moves, "Start" and "End" work (exit 0); stderr at most the line saying there is
#                             no sound
# server-restarted    starts  the game: "Start"; the daemon killed and started again; the recording; two
#                             moves, "End"
#                     checks  the cues sound again: "Blackwave" and "End" heard; stderr at most the line
#                             saying there is no sound
# end-during-opening  starts  the recording as heard (no stream of the harness keeping the sink at a short
#                             latency); the game: "Start" and then "End" during the opening cue
#                     checks  exit 0, and not before "End"'s cue has had its length (the time from the click
#                             to the exit is printed; bench/exit_after_cue.sh --early measures it against the
#                             0.5 s target); "End"'s cue heard whole, but on PulseAudio's rewinding sink
#                             nothing of the game's heard, and the server held samples of its stream; stderr
#                             empty
# won-with-clicks     starts  the recording; the game: "Start", the way of solver.py one click a slide, "End"
#                     checks  the board read from the screen after "Start", the way played until the
#                             celebration shows (every number grey, the fuchsia drawn, kept as won.png; the
#                             board halfway there kept as halfway.png); the opening cue, "Start", the closing
#                             cue and "End" heard whole, in that order; stderr empty
# sequence-soak       starts  the recording, no game: cue_sequence plays the opening cue and a quiet, as the
#                             game does, then random cues in random modes after pauses of none (half of them)
#                             up to 2.5 s, for SOAK_SECONDS (default 12), from the seed TILEMOOR_SOAK_SEED (a
#                             number, or "random", the default; the seed is printed)
#                     checks  every sync cue heard whole, and every async cue up to where the next began,
#                             where the time between the two calls puts them (check_cues.py --sequence); every
#                             sync cue ended heard whole by the output's own account; stderr empty
#
# Everything on screen is checked with screenshots; times are liveness bounds only.
source "$(dirname "$0")/common.sh"
source "$here/pulse.sh"

game=$1
sounds=$2
out=$3/$4
case=$4
mkdir -p "$out"
rm -f "$out"/*

fail() { echo "FAIL: $*" >&2; [[ -s $out/stderr.txt ]] && sed 's/^/game stderr: /' "$out/stderr.txt" >&2; exit 1; }

# Each case: whether it needs a screen (xvfb or none); the recording started before anything
# else (kept: with the harness's silent stream; as-heard: without it; none: none, or one of
# the case's own later); what stderr may hold at the end (nothing, or no-sound: at most the one
# line saying there is no sound). The rest of each case is the function of its name.
cases='
heard-whole         xvfb  kept      nothing
server-killed       xvfb  none      no-sound
stopped-at-launch   xvfb  none      no-sound
stopped-mid-game    xvfb  none      no-sound
server-restarted    xvfb  none      no-sound
end-during-opening  xvfb  as-heard  nothing
won-with-clicks     xvfb  kept      nothing
sequence-soak       none  kept      nothing'

# The latencies the harness's own streams ask for (ms): the recorder, the silent stream that keeps
# the sink playing, the marker. On PipeWire the shortest latency any stream asks for sets the
# graph's period; there they ask for no less than its default period (1024 frames, 21.3 ms), what
# a desktop runs at when no stream asks for a shorter one, and not for the 256 frames (5.3 ms)
# that 10 and 20 ms would force on it, at which a loaded server drops a period of a cue now and
# then (HACKING.md, "What the sound servers do").
recorder_ms=10 keeper_ms=20 marker_ms=10
[[ ${TILEMOOR_TEST_SERVER:-} == pipewire ]] && recorder_ms=22 keeper_ms=90 marker_ms=90
# stream_of PID KIND: the process has a stream of KIND (sink-inputs, source-outputs) on the server.
stream_of() { pactl list "$2" 2>/dev/null | grep -q "application.process.id = \"$1\""; }
# Records the sink's monitor into $out/$1. A silent stream keeps the sink playing all along, so
# the recording runs in real time, gaps included, and a cue lands in it exactly as played.
start_recording() {
  parec -d "$(pulse_sink_monitor)" --raw --format=u8 --rate=8000 --channels=1 --latency-msec="$recorder_ms" > "$out/$1" &
  recorder_pid=$!
  pacat --raw --format=s16le --rate=8000 --channels=1 --latency-msec="$keeper_ms" /dev/zero &
  keeper_pid=$!
  wait_for recording "$out/$1" || fail "the recording did not start"
}
# Records the sink's monitor into $out/$1 with no stream of the harness playing and at the
# recorder's default latency, which asks nothing of the sink's.
start_recording_as_heard() {
  parec -d "$(pulse_sink_monitor)" --raw --format=u8 --rate=8000 --channels=1 > "$out/$1" &
  recorder_pid=$!
  wait_for stream_of "$recorder_pid" source-outputs || fail "the recording did not start"
}
# The server holds samples of a playback stream of the game's (its buffer is not empty).
game_stream_fed() {
  pactl list sink-inputs 2>/dev/null | awk '/^Sink Input #/ { held = 0 } /Buffer Latency:/ { held = $3 > 0 }
    /application.name = "Tilemoor"/ && held { fed = 1 } END { exit !fed }'
}
recording() { stream_of "$keeper_pid" sink-inputs && stream_of "$recorder_pid" source-outputs && [[ -s $1 ]]; }
shape=()
[[ ${TILEMOOR_TEST_SERVER:-pulse-norewinds} == pulse-norewinds ]] || shape=(--shape)
# PipeWire mixes at 48 kHz, so a cue may lie between the recording's samples: HACKING.md, "What the sound servers do".
[[ ${TILEMOOR_TEST_SERVER:-} == pipewire ]] && shape+=(--resampled)
# heard CUE...: waits until the recording holds each CUE whole, in that order.
heard() {
  python3 "$here/check_cues.py" --wait "$WAIT_SECONDS" "${shape[@]}" "$out/monitor.raw" "$sounds" "$@" >> "$out/heard.txt" ||
    fail "not heard whole, in order: $*"
}
# played WHY CUE...: the whole recording holds each CUE as played, in that order, or the case fails saying WHY.
played() { python3 "$here/check_cues.py" --wait "$WAIT_SECONDS" "${shape[@]}" "$out/monitor.raw" "$sounds" "${@:2}" || fail "$1"; }
stop_recording() {
  [[ -n $keeper_pid ]] && kill "$keeper_pid" 2>/dev/null && wait "$keeper_pid" 2>/dev/null
  [[ -n $recorder_pid ]] && kill -INT "$recorder_pid" 2>/dev/null && wait "$recorder_pid" 2>/dev/null
  keeper_pid= recorder_pid=
  return 0
}

# The game runs at the daemon's own priority (nice -11, as pulse.sh's daemon raises itself) where
# we may give it that: a machine busy compiling can keep its sound thread off the processor for
# longer than the device's buffer holds, and what is checked here is the game's handling of its
# cues, not the machine (HACKING.md, "What the sound servers do").
raised=()
[[ -z $(nice -n -11 true 2>&1) ]] && raised=(nice -n -11)
# The board on screen is in the shot named by $board.
launch() {
  env -u TILEMOOR_AUDIO XDG_RUNTIME_DIR="$PULSE_DIR/runtime" QT_QPA_PLATFORM=xcb "${raised[@]}" ${GAME_WRAPPER:-} "$game" \
    2> "$out/stderr.txt" &
  game_pid=$!
  window=$(timeout "$WAIT_SECONDS" xdotool search --sync --onlyvisible --pid "$game_pid" | tail -n 1) || true
  [[ -n $window ]] || fail "no window"
  window_geometry
  shot_until opening painted || fail "the opening board was not painted"
  board=opening
}
press_start() {
  click_at 38 408
  shot_until started changed_from "$board" || fail "Start did not change the board"
  board=started
}
move_a_tile() {
  local c r
  read -r c r <<< "$(movable_cell "$board")"
  click_at $(((c - 1) * 100 + 48)) $(((r - 1) * 100 + 48))
  shot_until moved blank_at "$c" "$r" || fail "the blank did not move to ($c, $r)"
  board=moved
}
# "End" closes the window and the game exits with status 0.
press_end() {
  click_at 358 408
  wait_for gone "$game_pid" || fail "the game did not end after End"
  exited_with_0
}
exited_with_0() {
  local status=0
  wait "$game_pid" || status=$?
  game_pid=
  [[ $status == 0 ]] || fail "the game exited with status $status"
}
# timed_end [COMMAND...]: "End" as press_end, the pointer on it before the clock starts so that the
# click alone is timed; COMMAND runs the moment the game has exited. The time from the click to the
# exit is printed, and kept in $click_to_exit_ms.
timed_end() {
  local clicked exited
  xdotool mousemove --window "$window" 358 408
  clicked=$(date +%s%N)
  xdotool click 1
  WAIT_POLL=0.005 wait_for gone "$game_pid" || fail "the game did not end after End"
  exited=$(date +%s%N)
  "$@"
  exited_with_0
  click_to_exit_ms=$(((exited - clicked) / 1000000))
  echo "from the click on End to the exit: $click_to_exit_ms ms"
}
# At most the one line saying there is no sound.
quiet_stderr() {
  local lines
  lines=$(wc -l < "$out/stderr.txt")
  (( lines == 0 )) || { (( lines == 1 )) && grep -q '^tilemoor: no sound (.*)$' "$out/stderr.txt"; } ||
    fail "unexpected output on stderr"
}
# A burst of full-scale samples, played the moment the game has exited through a stream that is
# already connected (start_marker), so that it is heard with little delay of its own. 16-bit, so
# that a server filling the waiting stream with zero bytes fills it with silence.
start_marker() {
  mkfifo "$out/marker.fifo"
  pacat --raw --format=s16le --rate=8000 --channels=1 --latency-msec="$marker_ms" < "$out/marker.fifo" &
  marker_pid=$!
  exec 7> "$out/marker.fifo"
  wait_for stream_of "$marker_pid" sink-inputs || fail "the marker's stream did not connect"
}
marker() {
  printf '\377\177%.0s' {1..400} >&7
  exec 7>&-
  wait "$marker_pid"
}
# game_while COMMAND...: a game in which COMMAND does something to the daemon after "Start".
game_while() {
  launch
  press_start
  "$@"
  move_a_tile
  press_start
  move_a_tile
  press_end
}
# sound_again WHY: from now on the cues sound: a first move may still find the server unanswered
# or the old connection gone and be silent; a second's "Blackwave" is heard before "End" would
# cut it off, and "End"'s after it.
sound_again() {
  start_recording monitor.raw
  move_a_tile
  move_a_tile
  heard BLACKWAVE
  press_end
  played "$1" BLACKWAVE M0WAVE
}

heard-whole() {
  start_marker
  launch
  heard WINWAVE  # the opening cue plays out before "Start" would cut it off
  press_start
  heard WINWAVE M2WAVE
  move_a_tile
  heard WINWAVE M2WAVE BLACKWAVE
  timed_end marker
  # Nothing else plays meanwhile: between the cues the server plays silence, whatever it fills a
  # stream run dry with.
  python3 "$here/check_cues.py" --wait "$WAIT_SECONDS" "${shape[@]}" ${shape:+--quiet-between} "$out/monitor.raw" "$sounds" \
    WINWAVE M2WAVE BLACKWAVE M0WAVE \
    --marker --exit-within "${EXIT_WITHIN_MS:-1500}" ||
    fail "the cues were not heard as played"
}
server-killed() { game_while kill -9 "$PULSE_PID"; }
stopped-at-launch() {
  local launched
  kill -STOP "$PULSE_PID"
  launched=$(date +%s%N)
  launch
  press_start
  move_a_tile
  # The game says it has no sound while the daemon stays stopped; once it goes on, so do the cues.
  wait_for grep -q '^tilemoor: no sound' "$out/stderr.txt" || fail "no line saying there is no sound"
  echo "from the launch to the line saying there is no sound: $((($(date +%s%N) - launched) / 1000000)) ms"
  cat "$out/stderr.txt"
  kill -CONT "$PULSE_PID"
  sound_again "no sound once the daemon went on"
}
stopped-mid-game() { game_while kill -STOP "$PULSE_PID"; }
server-restarted() {
  launch
  press_start
  restart_pulse || fail "the daemon did not start again"
  sound_again "no sound after the restart"
}
end-during-opening() {
  # Whether the server ever held samples of the game's stream, looked for from before launch: on
  # the rewinding sink the recording holds nothing of the game's, and would hold as little if
  # the game made no sound at all.
  ( until game_stream_fed; do sleep 0.005; done; : > "$out/fed" ) &
  fed_pid=$!
  on_exit stop fed_pid
  launch
  press_start  # during the opening cue
  timed_end  # "End", during the opening cue still
  ((click_to_exit_ms >= 209)) || fail "the game exited before End's cue (209 ms) could have been heard"
  if [[ ${TILEMOOR_TEST_SERVER:-pulse-norewinds} == pulse ]]; then
    # Nothing of the game's was heard: the sink was still playing what it had played ahead.
    stop_recording
    [[ -e $out/fed ]] || fail "the server never held a sample of the game's stream: the game made no sound"
    python3 -c 'import sys; sys.exit(any(abs(v - 128) > 8 for v in open(sys.argv[1], "rb").read()))' \
      "$out/monitor.raw" || fail "the sink played some of the game's cues after all: is it still the one described?"
  else
    played "End's cue was not heard as played" M0WAVE
  fi
}
won-with-clicks() {
  launch
  heard WINWAVE
  press_start
  heard WINWAVE M2WAVE
  read -r -a cells <<< "$(read_board opening started)"
  python3 "$here/solver.py" "${cells[@]}" > "$out/way.txt" || fail "no way to the ordered board"
  echo "the board after Start: ${cells[*]}; $(wc -l < "$out/way.txt") slides to the ordered board"
  # A slide may pass through another of the solved arrangements and win early: the celebration
  # ends the way there.
  # Halfway, the board is kept as halfway.png, a game in progress for people to look at.
  local c r slides=0 halfway=$(($(wc -l < "$out/way.txt") / 2))
  while read -r c r; do
    click_at $(((c - 1) * 100 + 48)) $(((r - 1) * 100 + 48))
    shot_until moved slid_or_won "$c" "$r" || fail "the click on ($c, $r) slid nothing"
    celebrated moved && break
    ((++slides == halfway)) && cp "$out/moved.png" "$out/halfway.png"
  done < "$out/way.txt"
  shot_until won celebrated || fail "the last slide did not win the game"
  heard WINWAVE M2WAVE WHITEWAVE
  press_end
  played "the cues of a whole game were not heard in order" WINWAVE M2WAVE WHITEWAVE M0WAVE
}
sequence-soak() {
  local status=0
  writer=cue_sequence
  # At the server's priority, as the game runs here (see launch).
  TILEMOOR_AUDIO=pulse "${raised[@]}" "$game" --seed "${TILEMOOR_SOAK_SEED:-random}" --for "${SOAK_SECONDS:-12}" \
    > "$out/sequence.txt" 2> "$out/stderr.txt" || status=$?
  echo "$(head -n 1 "$out/sequence.txt") (TILEMOOR_SOAK_SEED plays it again); $(grep -c '^play' "$out/sequence.txt") cues"
  python3 "$here/check_cues.py" --wait "$WAIT_SECONDS" "${shape[@]}" --sequence "$out/sequence.txt" \
    "$out/monitor.raw" "$sounds" > "$out/heard.txt" || { cat "$out/heard.txt"; fail "the cues were not heard as played"; }
  ((status == 0)) || fail "a sync cue did not end heard whole: $(grep '^ended' "$out/sequence.txt" | grep -v heard-whole | head -n 1)"
}

recorder_pid= keeper_pid= marker_pid= fed_pid= writer="the game"
read -r _ screen recording stderr_holds < <(grep "^$case " <<< "$cases") || fail "no case $case"
[[ $screen == none ]] || start_xvfb || exit 1
start_pulse || exit 1
on_exit stop_pulse
on_exit cp "$PULSE_DIR/daemon.log" "$out/daemon.log"  # what the server said, kept before it goes
on_exit stop_recording
on_exit stop marker_pid
case $recording in
  kept) start_recording monitor.raw ;;
  as-heard) start_recording_as_heard monitor.raw ;;
esac
"$case"
stop_recording
case $stderr_holds in
  nothing) [[ ! -s $out/stderr.txt ]] || fail "$writer wrote to stderr" ;;
  no-sound) quiet_stderr ;;
esac
echo "PASS: $case"
