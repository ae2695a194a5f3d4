#!/usr/bin/env bash
# Run by pulse.sh under dbus-run-session, in the private server's environment:
#   pipewire_session.sh DIR
# starts PipeWire, then wireplumber and pipewire-pulse once PipeWire's socket is there, writes
# "NAME PID" for itself and each of them to DIR/pids, and waits; SIGTERM (or any of the three ending) stops all of
# them, and the session with them.
set -u
dir=$1
pids=()
stop_all() {
  kill "${pids[@]}" 2>/dev/null
  wait 2>/dev/null
  exit 0
}
trap stop_all TERM INT
# PipeWire's own configuration, as installed; no realtime module asks for what we may not have.
echo "session $$" > "$dir/pids.new"
pipewire &
pids+=($!)
echo "pipewire $!" >> "$dir/pids.new"
for _ in $(seq 3000); do
  [[ -S $XDG_RUNTIME_DIR/pipewire-0 ]] && break
  kill -0 "${pids[0]}" 2>/dev/null || stop_all
  sleep 0.01
done
wireplumber &
pids+=($!)
echo "wireplumber $!" >> "$dir/pids.new"
pipewire-pulse &
pids+=($!)
echo "pipewire-pulse $!" >> "$dir/pids.new"
mv "$dir/pids.new" "$dir/pids"
wait -n
stop_all
