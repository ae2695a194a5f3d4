#!/usr/bin/env bash
# A private PulseAudio daemon for tests and benchmarks that need a real sound server.
#
# Sourced:   start_pulse starts one and exports what its clients need (PULSE_SERVER,
#            PULSE_CLIENTCONFIG, PULSE_RUNTIME_PATH); PULSE_PID is the daemon, PULSE_DIR its private
#            folder (runtime, home, state and log, made with mktemp). stop_pulse stops it and
#            removes the folder; call it from an EXIT trap. pulse_sink_monitor names the monitor
#            source of its one sink, for parec; restart_pulse stops the daemon (if it still runs)
#            and starts a new one on the same socket, as a restarted server would be.
# Run:       pulse.sh COMMAND [ARGS...] runs COMMAND with a daemon of its own (PULSE_PID exported)
#            and stops it after, also when COMMAND fails or the script is interrupted.
#
# The daemon loads no configuration (-n): a null sink, "tilemoor", at the cues' own format
# (8000 Hz, unsigned 8-bit, mono, so that what the game plays reaches the monitor unchanged)
# and the native protocol on a socket in the private folder. It never exits on idle and is never
# autospawned: clients are told not to. Nothing outside the private folder is read or written.
source "$(dirname "${BASH_SOURCE[0]}")/wait.sh"

start_pulse() {
  if [[ -z ${1:-} ]]; then
    PULSE_DIR=$(mktemp -d "${TMPDIR:-/tmp}/tilemoor-pulse.XXXXXX") || return 1
  else
    PULSE_DIR=$1
    rm -f "$PULSE_DIR/native"
  fi
  mkdir -p "$PULSE_DIR/runtime" "$PULSE_DIR/home" "$PULSE_DIR/state" "$PULSE_DIR/config"
  chmod 700 "$PULSE_DIR/runtime"
  printf 'autospawn = no\n' > "$PULSE_DIR/client.conf"
  (
    export HOME="$PULSE_DIR/home" XDG_RUNTIME_DIR="$PULSE_DIR/runtime" XDG_CONFIG_HOME="$PULSE_DIR/config"
    export PULSE_RUNTIME_PATH="$PULSE_DIR/runtime" PULSE_STATE_PATH="$PULSE_DIR/state"
    unset DBUS_SESSION_BUS_ADDRESS
    exec pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --disallow-exit=no \
      --log-target=stderr --log-level=error \
      -L "module-null-sink sink_name=tilemoor rate=8000 channels=1 format=u8 norewinds=1" \
      -L "module-native-protocol-unix socket=$PULSE_DIR/native auth-anonymous=1" \
      2> "$PULSE_DIR/daemon.log"
  ) &
  PULSE_PID=$!
  export PULSE_SERVER="unix:$PULSE_DIR/native" PULSE_CLIENTCONFIG="$PULSE_DIR/client.conf"
  export PULSE_RUNTIME_PATH="$PULSE_DIR/runtime"
  wait_for pulse_answers_or_gone
  pactl info >/dev/null 2>&1 && return 0
  echo "FAIL: the private PulseAudio daemon did not start:" >&2
  cat "$PULSE_DIR/daemon.log" >&2
  stop_pulse
  return 1
}

pulse_answers_or_gone() { gone "$PULSE_PID" || pactl info >/dev/null 2>&1; }

restart_pulse() {
  local dir=$PULSE_DIR
  stop_pulse keep
  start_pulse "$dir"
}

pulse_sink_monitor() { echo tilemoor.monitor; }

stop_pulse() {
  if [[ -n ${PULSE_PID:-} ]]; then
    kill -CONT "$PULSE_PID" 2>/dev/null  # a stopped daemon cannot act on SIGTERM
    kill "$PULSE_PID" 2>/dev/null
    wait_for gone "$PULSE_PID" || kill -9 "$PULSE_PID" 2>/dev/null
    wait "$PULSE_PID" 2>/dev/null
    PULSE_PID=
  fi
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
  export PULSE_PID  # for a test that stops the daemon for a while
  "$@"
  exit $?
fi
