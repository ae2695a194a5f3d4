#!/usr/bin/env bash
# Builds the sound code and its tests for s390x, a big-endian machine, and runs them there under
# qemu-user; then plays the cues through the s390x build's PulseAudio device into a private
# PulseAudio daemon of this machine's own (null sink, no rewinds) and checks that the sink's
# monitor heard each of them byte for byte, and the same for the capture file (file:PATH).
# Nothing on a little-endian machine can tell samples in the wrong byte order from right ones;
# this can. It takes about 2.5 minutes in a fresh root, so the test command does not run it. It
# adds the s390x architecture and installs packages, so run it on a throwaway system:
#
#   scripts/fresh-root.sh -- scripts/big-endian-check.sh
#
# The s390x build and its own root (libpulse0, libstdc++6, GoogleTest, unpacked from Debian's
# s390x packages) go to build-s390x/, the recordings and logs to build-s390x/out/. Each check
# prints PASS or FAIL on a line of its own; the exit status is 0 only when all of them passed.
set -euo pipefail
cd "$(dirname "$0")/.."
tree=$PWD
build=$tree/build-s390x
sysroot=$build/sysroot
out=$build/out
cues=(BLACKWAVE M2WAVE M0WAVE WHITEWAVE WINWAVE)

as_root=()
[[ $(id -u) -ne 0 ]] && as_root=(sudo)
if [[ $(dpkg --print-architecture) != s390x ]] && ! dpkg --print-foreign-architectures | grep -qx s390x; then
  "${as_root[@]}" dpkg --add-architecture s390x
fi
"${as_root[@]}" apt-get update -qq
# The emulator without binfmt_misc (qemu-user-static would register it for the whole machine):
# every s390x program here is started through qemu-s390x by name.
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
  g++-s390x-linux-gnu qemu-user cmake ninja-build python3 libpulse-dev libasound2-dev \
  pulseaudio pulseaudio-utils >/dev/null

# The s390x libraries the programs run with, unpacked rather than installed: installed, each would
# have to match the version of this machine's own copy (Multi-Arch: same), which a security update
# of one architecture alone breaks.
rm -rf "$build"
mkdir -p "$build/debs" "$sysroot" "$out"
runtime=$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
  --no-replaces --no-enhances libpulse0:s390x libstdc++6:s390x | grep -x '[a-z0-9.+-]*:s390x' |
  grep -vx 'libelogind0:s390x' | sort -u)  # libelogind0 is the other provider of libsystemd0
# shellcheck disable=SC2086 # one package a word
(cd "$build/debs" && apt-get download -qq $runtime libgtest-dev:s390x libgmock-dev:s390x)
for deb in "$build"/debs/*.deb; do dpkg-deb -x "$deb" "$sysroot"; done
emulate=(timeout 600 qemu-s390x -L "$sysroot")  # a hang fails, after 10 minutes

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTILEMOOR_GUI=OFF -DTILEMOOR_WERROR=ON \
  -DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR=s390x -DCMAKE_CXX_COMPILER=s390x-linux-gnu-g++ \
  -DCMAKE_LIBRARY_ARCHITECTURE=s390x-linux-gnu -DCMAKE_FIND_ROOT_PATH="$sysroot" \
  -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY \
  -DCMAKE_CROSSCOMPILING_EMULATOR="qemu-s390x;-L;$sysroot" \
  -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST >"$out/configure.log"
cmake --build "$build" >"$out/build.log" || { tail -40 "$out/build.log"; exit 1; }

# A driver for the sound layer without the window: plays the named built-in cues one after the
# other, each to its end, on the output TILEMOOR_AUDIO picks, and fails unless each was heard whole.
# After each it waits for the device to close, as after the last cue of a game: the output counts
# a cue heard a moment before its last sample, which the next cue's cut-off would drop. The long
# cap leaves room for the emulator's slow start.
cat >"$build/play_cues.cpp" <<'EOF'
#include <bit>
#include <chrono>
#include <cstdio>
#include <thread>

#include "AudioCueOutput.h"
#include "CuePlayer.h"

static_assert(std::endian::native == std::endian::big, "this check is for a big-endian build");

int main(int argc, char** argv) {
  tilemoor::AudioCueOutput output(tilemoor::SystemAudioBackend(), std::chrono::seconds(10));
  tilemoor::CuePlayer player(output);
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    player.PlaySoundResource(argv[i], tilemoor::SND_SYNC);
    if (output.State().lastCue != tilemoor::AudioCueOutput::CueEnd::HeardWhole) {
      std::fprintf(stderr, "play_cues: %s was not heard whole\n", argv[i]);
      status = 1;
    }
    while (output.State().device != tilemoor::AudioCueOutput::Device::Closed) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  return status;
}
EOF
s390x-linux-gnu-g++ -std=c++20 -O1 -Wall -Wextra -Werror -I sound "$build/play_cues.cpp" \
  "$build/sound/libtilemoor_sound.a" -pthread -ldl -o "$build/play_cues"

# Two things a client of the other byte order than its server cannot share with it, which a real
# s390x machine's client and server never meet: a priority-inheriting mutex (libpulse's), whose
# owner the kernel reads from memory in the host's byte order, and the shared-memory transport,
# whose ring buffers each side reads in its own. So libpulse is given plain mutexes (as on a
# system without priority inheritance) and the socket alone, whose protocol is the same on every
# machine; the samples then reach the server as the stream declares them.
cat >"$build/no_pi_mutex.c" <<'EOF'
#include <errno.h>
#include <pthread.h>
int pthread_mutexattr_setprotocol(pthread_mutexattr_t* attr, int protocol) {
  (void)attr;
  return protocol == PTHREAD_PRIO_NONE ? 0 : ENOTSUP;
}
EOF
s390x-linux-gnu-gcc -shared -fPIC -O1 -o "$build/no_pi_mutex.so" "$build/no_pi_mutex.c"
emulate_pulse_client=("${emulate[@]}" -E LD_PRELOAD="$build/no_pi_mutex.so")

# The cue generator runs as a command of the cue files' test: through the emulator.
mv "$build/tools/tilemoor_make_cues" "$build/tools/tilemoor_make_cues.s390x"
printf '#!/bin/sh\nexec %q -L %q %q "$@"\n' qemu-s390x "$sysroot" "$build/tools/tilemoor_make_cues.s390x" \
  >"$build/tools/tilemoor_make_cues"
chmod +x "$build/tools/tilemoor_make_cues"

failed=()
check() {  # check NAME COMMAND...: runs COMMAND, its output in $out/NAME.log
  local name=$1
  shift
  if "$@" >"$out/$name.log" 2>&1; then
    echo "PASS: $name"
  else
    echo "FAIL: $name (see $out/$name.log)"
    tail -20 "$out/$name.log" | sed 's/^/  /'
    failed+=("$name")
  fi
}

check core_tests "${emulate[@]}" "$build/tests/core/core_tests"
check sound_tests "${emulate[@]}" "$build/tests/sound/sound_tests"
check fuzz_replay_tests "${emulate[@]}" "$build/tests/fuzz/fuzz_replay_tests"
# Without the death tests: each runs the program again (threadsafe style), and without binfmt_misc
# an s390x program cannot start another. What they check (exit, stderr, ALSA's configuration)
# has no byte order.
check sound_output_tests "${emulate[@]}" "$build/tests/sound/sound_output_tests" \
  --gtest_filter=-WithoutSound.*:AudioCueOutput.ExitsCleanlyMidCue:EndedBySignal.*:AlsaDefault.*
# shellcheck disable=SC2016 # expanded by that shell
socket_only='echo "enable-shm = no" >>"$PULSE_CLIENTCONFIG" && "$@"'
check sound_server_tests bash tests/e2e/pulse.sh bash -c "$socket_only" - \
  "${emulate_pulse_client[@]}" "$build/tests/sound/sound_server_tests"

# What the capture file holds, as the end-to-end tests read it.
capture() {
  TILEMOOR_AUDIO=file:$out/capture.raw "${emulate[@]}" "$build/play_cues" "${cues[@]}" &&
    python3 tests/e2e/check_cues.py "$out/capture.raw" resources/sounds "${cues[@]}"
}
check capture-file capture

# What a PulseAudio daemon (of this machine, not emulated) hears from the s390x client library.
# A silent stream of the harness keeps the sink playing, so the recording runs in real time.
heard_on_pulseaudio() (
  source tests/e2e/pulse.sh
  recorder='' keeper=''
  trap 'kill $recorder $keeper 2>/dev/null; stop_pulse' EXIT
  start_pulse || exit 1
  echo 'enable-shm = no' >>"$PULSE_CLIENTCONFIG"
  parec -d "$(pulse_sink_monitor)" --raw --format=u8 --rate=8000 --channels=1 --latency-msec=10 \
    >"$out/monitor.raw" &
  recorder=$!
  pacat --raw --format=s16le --rate=8000 --channels=1 --latency-msec=20 /dev/zero &
  keeper=$!
  wait_for test -s "$out/monitor.raw" || { echo "the recording did not start"; exit 1; }
  TILEMOOR_AUDIO=pulse "${emulate_pulse_client[@]}" "$build/play_cues" "${cues[@]}" &&
    python3 tests/e2e/check_cues.py "$out/monitor.raw" resources/sounds --wait 10 "${cues[@]}"
)
check pulseaudio-monitor heard_on_pulseaudio

if [[ ${#failed[@]} -gt 0 ]]; then
  echo "big-endian check: ${#failed[@]} failed: ${failed[*]}"
  exit 1
fi
echo "big-endian check: all passed"
