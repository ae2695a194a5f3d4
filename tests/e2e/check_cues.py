#!/usr/bin/env python3
"""Finds the game's cues in a recording of the sound server's monitor (8000 Hz, unsigned 8-bit,
mono: the cues' own format, so a cue that was heard whole is there byte for byte).

Usage: check_cues.py RECORDING SOUNDS_DIR [--marker [--exit-within MS]] CUE...

Each CUE (a file name in SOUNDS_DIR without ".wav", e.g. WINWAVE) must be found whole, after the
one before it. With --marker the recording also holds, after the last cue, a burst of full-scale
samples (0xFF) played by the test right after the game had exited: it must come after the last
cue's end (the game let the device go only once the cue had been heard), and the time from that
end to the burst's first sample is printed as "exit_after_ms"; with --exit-within it must be at
most MS. The burst is found by its first sample, not as one run: on a busy machine the stream
that plays it may itself run dry and split it.
"""
import argparse
import struct
import sys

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


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("recording")
    parser.add_argument("sounds")
    parser.add_argument("cues", nargs="+")
    parser.add_argument("--marker", action="store_true")
    parser.add_argument("--exit-within", type=float)
    args = parser.parse_args(argv)
    cues, sounds = args.cues, args.sounds
    heard = open(args.recording, "rb").read()
    at = 0
    failed = False
    for name in cues:
        wanted = samples_of(f"{sounds}/{name}.wav")
        found = heard.find(wanted, at)
        if found < 0:
            print(f"FAIL: {name} ({len(wanted)} samples) is not in the recording whole after {at / RATE:.3f} s")
            failed = True
            continue
        print(f"{name}: {found / RATE:.3f} s to {(found + len(wanted)) / RATE:.3f} s, whole")
        at = found + len(wanted)
    if args.marker and not failed:
        # Nothing but silence follows the last cue until the marker: its first sample is the
        # first full-scale one, and all of it is there.
        burst = heard.find(b"\xff", at)
        if burst < 0 or heard.count(b"\xff", burst) < MARKER_SAMPLES:
            print("FAIL: no marker after the last cue")
            failed = True
        else:
            exit_after_ms = (burst - at) * 1000 / RATE
            print(f"exit_after_ms {exit_after_ms:.0f}")
            if args.exit_within is not None and exit_after_ms > args.exit_within:
                print(f"FAIL: the game exited more than {args.exit_within:.0f} ms after its last cue was heard")
                failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
