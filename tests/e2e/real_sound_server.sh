#!/usr/bin/env bash
# End-to-end against a real sound server: the game binary under a private Xvfb with a private
# sound server (pulse.sh; TILEMOOR_TEST_SERVER chooses PulseAudio with or without rewinds, or
# PipeWire), no audio output forced, what the server plays recorded from its null sink's monitor.
# Only PulseAudio's sink without rewinds plays the cues byte for byte; on the others they are
# found by their shape (check_cues.py --shape).
#
#   real_sound_server.sh GAME_BINARY SOUNDS_DIR OUTPUT_DIR CASE
#
# (For the case sequence-soak, GAME_BINARY is tests/sound's cue_sequence.)
#
# CASE:
#   heard-whole       the opening cue, "Start", a move and "End" are heard whole and in that
#                     order; the game exits 0 after the end of "m0wave" was heard, and within
#                     EXIT_WITHIN_MS of it (default 1500: liveness only - on a loaded machine
#                     the harness alone adds hundreds of ms; the 0.5 s target is measured by
#                     bench/exit_after_cue.sh)
#   server-killed     the daemon is killed mid-game: the game plays on silently, to "End"
#   stopped-at-launch the daemon is stopped (SIGSTOP) before launch: the window appears, "Start"
#                     and a move work, the game says it has no sound (the time it took is
#                     printed); the daemon goes on (SIGCONT): the cues sound again, to "End"
#   stopped-mid-game  the daemon is stopped once the game is running: moves, "Start" and "End"
#                     work
#   server-restarted  the daemon is killed and started again: the cues sound again
#   end-during-opening "Start" and then "End" are pressed while the opening cue still plays, with
#                     no stream of the harness keeping the sink at a short latency: the game exits
#                     with status 0, and not before "End"'s cue has had its length (the time from
#                     the click to the exit is printed; bench/exit_after_cue.sh measures it against
#                     the 0.5 s target). "End"'s cue is heard whole, but on PulseAudio's rewinding
#                     null sink: idle, it plays two seconds ahead; when a stream comes it lowers its
#                     latency to the newcomer's (105 ms) and from then on takes back only that much
#                     of what it has played ahead, so nothing of a new stream is heard in its first
#                     two seconds. There the game gives the cue up at its length, and the
#                     recording holds nothing of the game's
#   won-with-clicks   a whole game, won with clicks: the board read from the screen after
#                     "Start", played the way of solver.py one click a slide until the
#                     celebration shows (every number grey, the fuchsia drawn, kept as won.png;
#                     the board halfway there is kept as halfway.png);
#                     the opening cue, "Start", the closing cue and "End" are heard whole and in
#                     that order. On the rewinding sink the harness's silent stream holds it at a
#                     short latency, so the opening cue, the first of a new stream, is heard at once
#                     there too (idle, the sink would play nothing of it for two seconds)
#   sequence-soak     no game: cue_sequence plays random cues in random modes, after pauses of none
#                     (half of them) up to 2.5 s, for SOAK_SECONDS (default 12), from the seed
#                     TILEMOOR_SOAK_SEED (a number, or "random", the default; the seed is printed);
#                     every sync cue is heard whole, and every async cue up to where the next
#                     began, where the time between the two calls puts them (check_cues.py
#                     --sequence). It opens with the opening cue and a quiet, as the game does
#                     (on the rewinding sink nothing of a new stream is heard in its first two
#                     seconds)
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

recorder_pid= keeper_pid= marker_pid=
[[ $case == sequence-soak ]] || start_xvfb || exit 1
start_pulse || exit 1
on_exit stop_pulse
on_exit stop_recording
on_exit stop marker_pid

# stream_of PID KIND: the process has a stream of KIND (sink-inputs, source-outputs) on the server.
stream_of() { pactl list "$2" 2>/dev/null | grep -q "application.process.id = \"$1\""; }
# Records the sink's monitor into $out/$1. A silent stream keeps the sink playing all along, so
# the recording runs in real time, gaps included, and a cue lands in it exactly as played.
start_recording() {
  parec -d "$(pulse_sink_monitor)" --raw --format=u8 --rate=8000 --channels=1 --latency-msec=10 > "$out/$1" &
  recorder_pid=$!
  pacat --raw --format=s16le --rate=8000 --channels=1 --latency-msec=20 /dev/zero &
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
# PipeWire mixes at 48 kHz: there a cue may lie a fraction of a sample off the recording's samples.
[[ ${TILEMOOR_TEST_SERVER:-} == pipewire ]] && shape+=(--resampled)
# heard CUE...: waits until the recording holds each CUE whole, in that order.
heard() {
  python3 "$here/check_cues.py" --wait "$WAIT_SECONDS" "${shape[@]}" "$out/monitor.raw" "$sounds" "$@" >> "$out/heard.txt" ||
    fail "not heard whole, in order: $*"
}
stop_recording() {
  [[ -n $keeper_pid ]] && kill "$keeper_pid" 2>/dev/null && wait "$keeper_pid" 2>/dev/null
  [[ -n $recorder_pid ]] && kill -INT "$recorder_pid" 2>/dev/null && wait "$recorder_pid" 2>/dev/null
  keeper_pid= recorder_pid=
  return 0
}

# A cue is heard whole only if the game's sound thread is never kept off the processor for
# longer than the device's buffer holds (a quarter of a second), which a machine busy compiling
# can do: then the server plays a gap of silence into the cue. What is checked here is the game's
# handling of its cues, not the machine, so the game runs at the daemon's own priority (nice -11,
# as pulse.sh's daemon raises itself) where we may give it that.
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
  local status=0
  wait "$game_pid" || status=$?
  game_pid=
  [[ $status == 0 ]] || fail "the game exited with status $status"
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
  pacat --raw --format=s16le --rate=8000 --channels=1 --latency-msec=10 < "$out/marker.fifo" &
  marker_pid=$!
  exec 7> "$out/marker.fifo"
  wait_for stream_of "$marker_pid" sink-inputs || fail "the marker's stream did not connect"
}
marker() {
  printf '\377\177%.0s' {1..400} >&7
  exec 7>&-
  wait "$marker_pid"
}

case $case in
  heard-whole)
    start_recording monitor.raw
    start_marker
    launch
    heard WINWAVE  # the opening cue plays out before "Start" would cut it off
    press_start
    heard WINWAVE M2WAVE
    move_a_tile
    heard WINWAVE M2WAVE BLACKWAVE
    # The pointer is on "End" before the clock starts: the click alone is timed.
    xdotool mousemove --window "$window" 358 408
    clicked=$(date +%s%N)
    xdotool click 1
    WAIT_POLL=0.005 wait_for gone "$game_pid" || fail "the game did not end after End"
    exited=$(date +%s%N)
    marker
    echo "from the click on End to the exit: $(((exited - clicked) / 1000000)) ms"
    status=0
    wait "$game_pid" || status=$?
    game_pid=
    [[ $status == 0 ]] || fail "the game exited with status $status"
    [[ ! -s $out/stderr.txt ]] || fail "the game wrote to stderr"
    # Nothing else plays meanwhile: between the cues the server plays silence, whatever it fills a
    # stream run dry with.
    python3 "$here/check_cues.py" --wait "$WAIT_SECONDS" "${shape[@]}" ${shape:+--quiet-between} "$out/monitor.raw" "$sounds" \
      WINWAVE M2WAVE BLACKWAVE M0WAVE \
      --marker --exit-within "${EXIT_WITHIN_MS:-1500}" ||
      fail "the cues were not heard as played"
    stop_recording
    ;;
  server-killed)
    launch
    press_start
    kill -9 "$PULSE_PID"
    move_a_tile
    press_start
    move_a_tile
    press_end
    quiet_stderr
    ;;
  stopped-at-launch)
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
    start_recording monitor.raw
    move_a_tile  # may still find the server unanswered and be silent
    move_a_tile
    heard BLACKWAVE  # before "End" would cut it off
    press_end
    python3 "$here/check_cues.py" --wait "$WAIT_SECONDS" "${shape[@]}" "$out/monitor.raw" "$sounds" BLACKWAVE M0WAVE ||
      fail "no sound once the daemon went on"
    stop_recording
    quiet_stderr
    ;;
  stopped-mid-game)
    launch
    press_start
    kill -STOP "$PULSE_PID"
    move_a_tile
    press_start
    move_a_tile
    press_end
    quiet_stderr
    ;;
  end-during-opening)
    # As a player's desktop hears it: no stream of the harness plays, and the recorder asks for
    # no short latency, so a sink that plays ahead of time does so here too.
    start_recording_as_heard monitor.raw
    on_exit cp "$PULSE_DIR/daemon.log" "$out/daemon.log"
    # Whether the server ever held samples of the game's stream, looked for from before launch: on
    # the rewinding sink the recording holds nothing of the game's, and would hold as little if
    # the game made no sound at all.
    fed_pid=
    ( until game_stream_fed; do sleep 0.005; done; : > "$out/fed" ) &
    fed_pid=$!
    on_exit stop fed_pid
    launch
    press_start  # during the opening cue
    xdotool mousemove --window "$window" 358 408
    clicked=$(date +%s%N)
    xdotool click 1  # "End", during the opening cue still
    WAIT_POLL=0.005 wait_for gone "$game_pid" || fail "the game did not end after End"
    exited=$(date +%s%N)
    status=0
    wait "$game_pid" || status=$?
    game_pid=
    [[ $status == 0 ]] || fail "the game exited with status $status"
    [[ ! -s $out/stderr.txt ]] || fail "the game wrote to stderr"
    echo "from the click on End to the exit: $(((exited - clicked) / 1000000)) ms"
    (((exited - clicked) / 1000000 >= 209)) || fail "the game exited before End's cue (209 ms) could have been heard"
    if [[ ${TILEMOOR_TEST_SERVER:-pulse-norewinds} == pulse ]]; then
      # Nothing of the game's was heard: the sink was still playing what it had played ahead.
      stop_recording
      [[ -e $out/fed ]] || fail "the server never held a sample of the game's stream: the game made no sound"
      python3 -c 'import sys; sys.exit(any(abs(v - 128) > 8 for v in open(sys.argv[1], "rb").read()))' \
        "$out/monitor.raw" || fail "the sink played some of the game's cues after all: is it still the one described?"
    else
      python3 "$here/check_cues.py" --wait "$WAIT_SECONDS" "${shape[@]}" "$out/monitor.raw" "$sounds" M0WAVE ||
        fail "End's cue was not heard as played"
      stop_recording
    fi
    ;;
  server-restarted)
    launch
    press_start
    restart_pulse || fail "the daemon did not start again"
    start_recording monitor.raw
    move_a_tile  # may find the old connection gone and be silent
    move_a_tile
    heard BLACKWAVE  # before "End" would cut it off
    press_end
    python3 "$here/check_cues.py" --wait "$WAIT_SECONDS" "${shape[@]}" "$out/monitor.raw" "$sounds" BLACKWAVE M0WAVE ||
      fail "no sound after the restart"
    stop_recording
    quiet_stderr
    ;;
  won-with-clicks)
    start_recording monitor.raw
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
    slides=0 halfway=$(($(wc -l < "$out/way.txt") / 2))
    while read -r c r; do
      click_at $(((c - 1) * 100 + 48)) $(((r - 1) * 100 + 48))
      shot_until moved slid_or_won "$c" "$r" || fail "the click on ($c, $r) slid nothing"
      celebrated moved && break
      ((++slides == halfway)) && cp "$out/moved.png" "$out/halfway.png"
    done < "$out/way.txt"
    shot_until won celebrated || fail "the last slide did not win the game"
    heard WINWAVE M2WAVE WHITEWAVE
    press_end
    python3 "$here/check_cues.py" --wait "$WAIT_SECONDS" "${shape[@]}" "$out/monitor.raw" "$sounds" \
      WINWAVE M2WAVE WHITEWAVE M0WAVE || fail "the cues of a whole game were not heard in order"
    stop_recording
    [[ ! -s $out/stderr.txt ]] || fail "the game wrote to stderr"
    ;;
  sequence-soak)
    start_recording monitor.raw
    # At the server's priority, as the game runs here (see launch).
    TILEMOOR_AUDIO=pulse "${raised[@]}" "$game" --seed "${TILEMOOR_SOAK_SEED:-random}" --for "${SOAK_SECONDS:-12}" \
      > "$out/sequence.txt" 2> "$out/stderr.txt" && played=0 || played=$?
    echo "$(head -n 1 "$out/sequence.txt") (TILEMOOR_SOAK_SEED plays it again); $(grep -c '^play' "$out/sequence.txt") cues"
    python3 "$here/check_cues.py" --wait "$WAIT_SECONDS" "${shape[@]}" --sequence "$out/sequence.txt" \
      "$out/monitor.raw" "$sounds" > "$out/heard.txt" || { cat "$out/heard.txt"; fail "the cues were not heard as played"; }
    ((played == 0)) || fail "a sync cue did not end heard whole: $(grep '^ended' "$out/sequence.txt" | grep -v heard-whole | head -n 1)"
    stop_recording
    [[ ! -s $out/stderr.txt ]] || fail "cue_sequence wrote to stderr"
    ;;
  *) fail "no case $case" ;;
esac
echo "PASS: $case"
