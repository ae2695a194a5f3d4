#!/usr/bin/env bash
# A private sound server for tests and benchmarks that need a real one, chosen by
# TILEMOOR_TEST_SERVER:
#   pulse-norewinds (the default)  PulseAudio with a null sink that never rewinds: what the game
#                                  plays reaches the monitor byte for byte, when it is played;
#   pulse                          PulseAudio's default null sink, which plays ahead and rewinds;
#   pipewire                       PipeWire with wireplumber and pipewire-pulse (its PulseAudio
#                                  service) under a D-Bus session of their own, and a null sink
#                                  loaded through pactl.
# What each does, and what its monitor holds of a cue: HACKING.md, "What the sound servers do".
#
# Sourced:   start_pulse starts one and exports what its clients need (PULSE_SERVER,
#            PULSE_CLIENTCONFIG, PULSE_RUNTIME_PATH); PULSE_PID is the process that serves the
#            PulseAudio protocol (pulseaudio, or pipewire-pulse), PULSE_DIR its private
#            folder (runtime, home, config, state and log, made with mktemp). stop_pulse stops it
#            and everything started with it and removes the folder; call it from an EXIT trap.
#            pulse_sink_monitor names the monitor source of its one sink, for parec;
#            restart_pulse stops the server (if it still runs) and starts a new one on the same
#            socket, as a restarted server would be.
# Run:       pulse.sh COMMAND [ARGS...] runs COMMAND with a server of its own (PULSE_PID exported)
#            and stops it after, also when COMMAND fails or the script is interrupted.
#
# Every server gets a null sink, "tilemoor", at the cues' own format (8000 Hz, unsigned 8-bit,
# mono), and the native protocol on a socket in the private folder. It never exits on idle and is
# never autospawned: clients are told not to. Nothing outside the private folder is read or
# written.
pulse_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$pulse_here/wait.sh"

start_pulse() {
  if [[ -z ${1:-} ]]; then
    PULSE_DIR=$(mktemp -d "${TMPDIR:-/tmp}/tilemoor-pulse.XXXXXX") || return 1
  else
    PULSE_DIR=$1
    rm -rf "$PULSE_DIR/native" "$PULSE_DIR/runtime" "$PULSE_DIR/pids"
  fi
  mkdir -p "$PULSE_DIR/runtime" "$PULSE_DIR/home" "$PULSE_DIR/state" "$PULSE_DIR/config"
  chmod 700 "$PULSE_DIR/runtime"
  printf 'autospawn = no\n' > "$PULSE_DIR/client.conf"
  local server=${TILEMOOR_TEST_SERVER:-pulse-norewinds} socket=$PULSE_DIR/native
  case $server in
    pulse-norewinds) start_pulseaudio norewinds=1 ;;
    pulse) start_pulseaudio ;;
    pipewire) start_pipewire; socket=$PULSE_DIR/runtime/native ;;  # PULSE_RUNTIME_PATH/native
    *) echo "FAIL: TILEMOOR_TEST_SERVER=$server names no sound server" >&2; return 1 ;;
  esac
  export PULSE_SERVER="unix:$socket" PULSE_CLIENTCONFIG="$PULSE_DIR/client.conf"
  export PULSE_RUNTIME_PATH="$PULSE_DIR/runtime"
  wait_for pulse_answers_or_gone
  if pactl info >/dev/null 2>&1 && { [[ $server != pipewire ]] || pipewire_null_sink; }; then
    return 0
  fi
  echo "FAIL: the private $server server did not start:" >&2
  cat "$PULSE_DIR/daemon.log" >&2
  stop_pulse
  return 1
}

# The environment every server runs in: its own folders, no session bus of the caller's.
private_server_env() {
  export HOME="$PULSE_DIR/home" XDG_RUNTIME_DIR="$PULSE_DIR/runtime" XDG_CONFIG_HOME="$PULSE_DIR/config"
  export XDG_STATE_HOME="$PULSE_DIR/state" PULSE_RUNTIME_PATH="$PULSE_DIR/runtime" PULSE_STATE_PATH="$PULSE_DIR/state"
  unset DBUS_SESSION_BUS_ADDRESS PIPEWIRE_REMOTE PULSE_SERVER
}

# start_pulseaudio [NULL SINK ARGUMENTS...]: PulseAudio loading no configuration (-n).
start_pulseaudio() {
  (
    private_server_env
    exec pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --disallow-exit=no \
      --log-target=stderr --log-level="${TILEMOOR_PULSE_LOG_LEVEL:-error}" \
      -L "module-null-sink sink_name=tilemoor rate=8000 channels=1 format=u8 $*" \
      -L "module-native-protocol-unix socket=$PULSE_DIR/native auth-anonymous=1" \
      2> "$PULSE_DIR/daemon.log"
  ) &
  PULSE_PID=$!
  SERVER_PIDS=$PULSE_PID
}

# PipeWire, wireplumber and pipewire-pulse under dbus-run-session (pipewire_session.sh), which
# writes their process ids to $PULSE_DIR/pids once all three run.
start_pipewire() {
  (
    private_server_env
    exec dbus-run-session -- bash "$pulse_here/pipewire_session.sh" "$PULSE_DIR" 2> "$PULSE_DIR/daemon.log"
  ) &
  SESSION_PID=$!
  wait_for pipewire_session_up
  PULSE_PID=$(sed -n 's/^pipewire-pulse //p' "$PULSE_DIR/pids" 2>/dev/null)
  # Stopping the script inside the session stops the three; the session then ends its bus. (Ended
  # by a signal, dbus-run-session would leave its bus behind: it is only waited for.)
  SERVER_PIDS=$(cut -d' ' -f2 "$PULSE_DIR/pids" 2>/dev/null | tr '\n' ' ')
  [[ -n $PULSE_PID ]] || PULSE_PID=$SESSION_PID
}
pipewire_session_up() { gone "$SESSION_PID" || [[ $(wc -l 2>/dev/null < "$PULSE_DIR/pids") == 4 ]]; }

# The null sink, loaded through PipeWire's PulseAudio service and made the default.
pipewire_null_sink() {
  pactl load-module module-null-sink sink_name=tilemoor rate=8000 channels=1 format=u8 >/dev/null &&
    wait_for sink_known && pactl set-default-sink tilemoor
}
sink_known() { pactl list short sinks 2>/dev/null | grep -q $'\ttilemoor\t'; }

pulse_answers_or_gone() { gone "$PULSE_PID" || pactl info >/dev/null 2>&1; }

restart_pulse() {
  local dir=$PULSE_DIR
  stop_pulse keep
  start_pulse "$dir"
}

pulse_sink_monitor() { echo tilemoor.monitor; }

stop_pulse() {
  local pid
  for pid in ${SERVER_PIDS:-}; do
    kill -CONT "$pid" 2>/dev/null  # a stopped server cannot act on SIGTERM
    kill "$pid" 2>/dev/null
  done
  for pid in ${SERVER_PIDS:-} ${SESSION_PID:-}; do
    wait_for gone "$pid" || kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  SERVER_PIDS= PULSE_PID= SESSION_PID=
  if [[ ${1:-} != keep && -n ${PULSE_DIR:-} ]]; then
    rm -rf "$PULSE_DIR"
    PULSE_DIR=
  fi
  return 0
}

if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
  set -uo pipefail
  trap stop_pulse EXIT
  trap 'exit 130' INT TERM
  start_pulse || exit 1
  export PULSE_PID  # for a test that stops the server for a while
  "$@"
  exit $?
fi
