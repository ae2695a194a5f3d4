#!/usr/bin/env python3
"""Finds the game's cues in a recording of the sound server's monitor (8000 Hz, unsigned 8-bit,
mono: the cues' own format, so a cue that was heard whole is there byte for byte).

Usage: check_cues.py RECORDING SOUNDS_DIR [--wait SECONDS] [--marker [--exit-within MS]] CUE...

Each CUE (a file name in SOUNDS_DIR without ".wav", e.g. WINWAVE) must be found whole, after the
one before it. With --marker the recording also holds, after the last cue, a burst of full-scale
samples (0xFF) played by the test right after the game had exited: it must come after the last
cue's end (the game let the device go only once the cue had been heard), and the time from that
end to the burst's first sample is printed as "exit_after_ms"; with --exit-within it must be at
most MS. The burst is found by its first sample, not as one run: on a busy machine the stream
that plays it may itself run dry and split it.

With --wait the recording is read again until everything looked for is in it (the recorder may
still be writing it), for at most SECONDS; only then is it judged.
"""
import argparse
import struct
import sys
import time

RATE = 8000
MARKER_SAMPLES = 400  # as real_sound_server.sh plays it


def samples_of(path):
    """The "data" chunk of a RIFF WAVE file, within the RIFF's declared extent."""
    data = open(path, "rb").read()
    riff_end = 8 + struct.unpack_from("<I", data, 4)[0]
    at = 12
    while at + 8 <= riff_end:
        kind, size = data[at:at + 4], struct.unpack_from("<I", data, at + 4)[0]
        if kind == b"data":
            return data[at + 8:at + 8 + size]
        at += 8 + size + (size & 1)
    raise ValueError(f"{path}: no data chunk")


def examine(heard, cues, sounds, marker, exit_within):
    """(report lines, whether everything looked for was found, whether it passes)."""
    lines = []
    at = 0
    found_all = True
    for name in cues:
        wanted = samples_of(f"{sounds}/{name}.wav")
        found = heard.find(wanted, at)
        if found < 0:
            lines.append(f"FAIL: {name} ({len(wanted)} samples) is not in the recording whole after {at / RATE:.3f} s")
            found_all = False
            continue
        lines.append(f"{name}: {found / RATE:.3f} s to {(found + len(wanted)) / RATE:.3f} s, whole")
        at = found + len(wanted)
    passed = found_all
    if marker and found_all:
        # Nothing but silence follows the last cue until the marker: its first sample is the
        # first full-scale one, and all of it is there.
        burst = heard.find(b"\xff", at)
        if burst < 0 or heard.count(b"\xff", burst) < MARKER_SAMPLES:
            lines.append("FAIL: no marker after the last cue")
            found_all = passed = False
        else:
            exit_after_ms = (burst - at) * 1000 / RATE
            lines.append(f"exit_after_ms {exit_after_ms:.0f}")
            if exit_within is not None and exit_after_ms > exit_within:
                lines.append(f"FAIL: the game exited more than {exit_within:.0f} ms after its last cue was heard")
                passed = False
    return lines, found_all, passed


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("recording")
    parser.add_argument("sounds")
    parser.add_argument("cues", nargs="+")
    parser.add_argument("--wait", type=float, default=0)
    parser.add_argument("--marker", action="store_true")
    parser.add_argument("--exit-within", type=float)
    args = parser.parse_args(argv)
    deadline = time.monotonic() + args.wait
    while True:
        with open(args.recording, "rb") as recording:
            heard = recording.read()
        lines, found_all, passed = examine(heard, args.cues, args.sounds, args.marker, args.exit_within)
        if found_all or time.monotonic() >= deadline:
            break
        time.sleep(0.05)
    print("\n".join(lines))
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
