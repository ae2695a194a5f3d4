#!/usr/bin/env python3
"""Finds the game's cues in a recording of the sound server's monitor (8000 Hz, unsigned 8-bit,
mono: the cues' own format, so a cue that was heard whole is there byte for byte).

Usage: check_cues.py RECORDING SOUNDS_DIR [--marker] CUE...

Each CUE (a file name in SOUNDS_DIR without ".wav", e.g. WINWAVE) must be found whole, after the
one before it. With --marker the recording also holds, after the last cue, a burst of full-scale
samples (0xFF) played by the test right after the game had exited: the time from the last cue's
end to that burst is printed as "exit_after_ms" and must be under 500 ms.
"""
import struct
import sys

RATE = 8000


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
    recording, sounds, *rest = argv
    marker = "--marker" in rest
    cues = [c for c in rest if c != "--marker"]
    heard = open(recording, "rb").read()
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
    if marker and not failed:
        burst = heard.find(b"\xff" * 80, at)
        if burst < 0:
            print("FAIL: no marker after the last cue")
            failed = True
        else:
            exit_after_ms = (burst - at) * 1000 / RATE
            print(f"exit_after_ms {exit_after_ms:.0f}")
            if exit_after_ms > 500:
                print("FAIL: the game exited more than 0.5 s after its last cue was heard")
                failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
