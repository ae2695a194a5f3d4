#!/usr/bin/env python3
"""Finds the game's cues in a recording of the sound server's monitor (8000 Hz, unsigned 8-bit,
mono: the cues' own format, so a cue that was heard whole is there byte for byte).

Usage: check_cues.py RECORDING SOUNDS_DIR [--wait SECONDS] [--shape [--resampled] [--quiet-between]]
                     [--marker [--exit-within MS]] CUE...
       check_cues.py RECORDING SOUNDS_DIR [--wait SECONDS] [--shape [--resampled]] --sequence LOG

With --shape a cue is found by its shape rather than its bytes, for servers whose monitor is not
byte-exact (HACKING.md, "What the sound servers do"): the recording is searched for the
best match of the cue's envelope (its loudness every 2.5 ms), the match is refined sample by
sample by correlation, and then every 10 ms of the cue that is not silent must be there, alike in
shape (correlation at least MIN_WINDOW_CORRELATION) and loudness (within a factor of two). A gap,
a cut-off or another cue in its place fails that. With --quiet-between, between one cue and the
next the recording must also be quiet (within QUIET_LEVEL of silence, past EDGE_SAMPLES of the resampler's ringing at either
end): a server filling a stream run dry with anything but silence is heard as clicks.

Each CUE (a file name in SOUNDS_DIR without ".wav", e.g. WINWAVE) must be found whole, after the
one before it. With --marker the recording also holds, after the last cue, a burst of full-scale
samples (0xFF) played by the test right after the game had exited: it must come after the last
cue's end (the game let the device go only once the cue had been heard), and the time from that
end to the burst's first sample is printed as "exit_after_ms"; with --exit-within it must be at
most MS. The burst is found by its first sample, not as one run: on a busy machine the stream
that plays it may itself run dry and split it.

With --resampled (a server that mixes at a rate of its own: PipeWire) each cue is placed to a
fraction of a sample (see shifted); PulseAudio's null sinks run at the cues' rate, and there a cue
lands on the recording's samples.

With --sequence the cues are those LOG says were played ("play NAME sync|async AT_MS" lines, as
tests/sound's cue_sequence prints them), and each is looked for near where the time since the
cue before puts it (from MIN_DELAY_MS before to MAX_DELAY_MS after, or --late-by MS): a sync cue, and an async one
the next cue came after the end of, must be there whole; an async cue the next one came before the
end of must be there from its start up to where the next one begins in the recording, less
CUT_SLACK_MS (a flush takes effect at a period's boundary), and no further. One of which less than
MIN_JUDGED_MS was to be heard is not judged (said so).

With --wait the recording is read again until everything looked for is in it (the recorder may
still be writing it), for at most SECONDS; only then is it judged.
"""
import argparse
import functools
import math
import operator
import struct
import sys
import time

RATE = 8000
MARKER_SAMPLES = 400  # as real_sound_server.sh plays it
BLOCK = 20    # samples per envelope value: 2.5 ms
WINDOW = 80   # samples per part checked for wholeness: 10 ms
MIN_CORRELATION = 0.9         # of the whole cue with the recording
MIN_WINDOW_CORRELATION = 0.6  # of each part that is not silent
SILENT_SPREAD = 2.0           # a part whose samples spread less than this (of 128) is silent
ALIGN_SAMPLES = 1600          # 200 ms
CANDIDATES = 12              # places the envelope suggests, refined sample by sample
REFINE_BLOCKS = 8            # how far either side of each the cue is looked for
QUIET_LEVEL = 8               # of 128: what counts as silence between cues
EDGE_SAMPLES = 40             # 5 ms
MARKER_LEVEL = 0xF0           # the marker's samples, after resampling, are at least this loud
MIN_DELAY_MS = 100            # --sequence: how much sooner than the cue before puts it a cue may start
MAX_DELAY_MS = 400            # and how much later
CUT_SLACK_MS = 20
MIN_JUDGED_MS = 30
SUBSAMPLE = 6                 # a cue is placed to a sixth of a sample (see shifted)
LANCZOS_TAPS = 8              # either side, of the interpolation that shifts a cue by less than a sample
NEAR_BEST = 0.3               # places this much less alike than the best, sample by sample, are not placed finer
RESAMPLED = False             # --resampled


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


def pearson(a, b):
    """The correlation of two equally long sequences; 0 when either is flat."""
    n = len(a)
    ma, mb = sum(a) / n, sum(b) / n
    da = [x - ma for x in a]
    db = [y - mb for y in b]
    saa = sum(map(operator.mul, da, da))
    sbb = sum(map(operator.mul, db, db))
    if saa <= 0 or sbb <= 0:
        return 0.0
    return sum(map(operator.mul, da, db)) / math.sqrt(saa * sbb)


def lanczos(x):
    """The windowed sinc that interpolates between samples."""
    if x == 0:
        return 1.0
    if abs(x) >= LANCZOS_TAPS:
        return 0.0
    px = math.pi * x
    return LANCZOS_TAPS * math.sin(px) * math.sin(px / LANCZOS_TAPS) / (px * px)


def prepared(samples):
    """A cue's samples less their mean, and the root of their sum of squares, for correlations."""
    mean = sum(samples) / len(samples)
    centred = [x - mean for x in samples]
    return centred, math.sqrt(sum(map(operator.mul, centred, centred)))


def correlations(cue, heard, places):
    """The correlation of a prepared cue with the recording at each of `places` (consecutive
    samples), the recording's own spread over each stretch kept as a running sum."""
    centred, norm = cue
    n = len(centred)
    out = []
    total = squares = None
    for at in places:
        if total is None:
            stretch = heard[at:at + n]
            total, squares = sum(stretch), sum(x * x for x in stretch)
        else:
            total += heard[at + n - 1] - heard[at - 1]
            squares += heard[at + n - 1] ** 2 - heard[at - 1] ** 2
        variance = squares - total * total / n
        out.append(sum(map(operator.mul, centred, heard[at:at + n])) / math.sqrt(variance) / norm
                   if variance > 1e-9 and norm > 0 else 0.0)
    return out


@functools.lru_cache(maxsize=None)
def shifted(samples):
    """The cue `samples` (a tuple) delayed by each sixth of a sample from -1/2 to 1/2, prepared
    (with --resampled; else only the cue itself).

    A server that resamples (PipeWire mixes at 48 kHz) plays a cue from wherever among its own
    samples it begins, so a recording at the cue's rate may hold it shifted by a fraction of a
    sample: the same sound, sampled between the cue's own samples. Compared sample by sample
    without that fraction, a cue that is nearly one steady tone ("whitewave") is liker the
    recording a few of its periods away than in its place, and judged there it seems to fade out
    before its end."""
    centred = [x - 128 for x in samples]
    taps = range(-LANCZOS_TAPS, LANCZOS_TAPS + 1)
    copies = []
    for step in range(-(SUBSAMPLE // 2), SUBSAMPLE // 2 + 1) if RESAMPLED else [0]:
        if step == 0:
            copies.append(prepared(centred))
            continue
        weights = [lanczos(k - step / SUBSAMPLE) for k in taps]
        total = sum(weights)
        copies.append(prepared([sum(w * centred[t - k] for k, w in zip(taps, weights) if 0 <= t - k < len(centred)) / total
                                for t in range(len(centred))]))
    return copies


def likeness(wanted, heard, at):
    """The correlation of `wanted` with the recording at `at`, shifted by up to half a sample."""
    return max(correlations(copy, heard, range(at, at + 1))[0] for copy in shifted(tuple(wanted)))


def placed(heard, wanted, places):
    """Where among `places` (consecutive samples) `wanted` begins in `heard`, to within half a
    sample: (sample, correlation), or None. Sample by sample first; then each place likest among
    its neighbours and nearly as like as the best, shifted by fractions of a sample."""
    scores = correlations(prepared(wanted), heard, places)
    if not scores:
        return None
    top = max(scores)
    best = None
    for i, corr in enumerate(scores):
        if corr < top - NEAR_BEST or (i > 0 and scores[i - 1] > corr) or (i + 1 < len(scores) and scores[i + 1] > corr):
            continue
        fine = likeness(wanted, heard, places[i])
        if best is None or fine > best[1]:
            best = (places[i], fine)
    return best


def spread(a):
    """The standard deviation of a sequence."""
    m = sum(a) / len(a)
    return math.sqrt(sum((x - m) ** 2 for x in a) / len(a))


def envelope(samples):
    """Loudness every BLOCK samples: the mean distance from the block's own mean, so that a
    constant level (a server filling a dry stream with a constant) counts as quiet."""
    out = []
    for at in range(0, len(samples) - BLOCK + 1, BLOCK):
        block = samples[at:at + BLOCK]
        m = sum(block) / BLOCK
        out.append(sum(abs(x - m) for x in block) / BLOCK)
    return out


def find_by_shape(heard, heard_envelope, wanted, start):
    """(sample where `wanted` begins in `heard` at or after `start`, its correlation), or None."""
    cue_envelope = envelope(wanted)
    n = len(cue_envelope)
    first = (start + BLOCK - 1) // BLOCK
    if n == 0 or first + n > len(heard_envelope):
        return None
    mean = sum(cue_envelope) / n
    centred = [x - mean for x in cue_envelope]
    # Normalised by the recording's own spread over each stretch, from running sums.
    sums, squares = [0.0], [0.0]
    for x in heard_envelope:
        sums.append(sums[-1] + x)
        squares.append(squares[-1] + x * x)
    scores = []
    for k in range(first, len(heard_envelope) - n + 1):
        total = sums[k + n] - sums[k]
        variance = squares[k + n] - squares[k] - total * total / n
        if variance > 1e-9:
            scores.append((sum(map(operator.mul, centred, heard_envelope[k:k + n])) / math.sqrt(variance), k))
    # Cues that fade alike (a short one and the start of a longer one) have envelopes alike too:
    # the few best places, apart from each other, are each refined sample by sample.
    candidates = []
    for _, k in sorted(scores, reverse=True):
        if all(abs(k - other) > 2 * REFINE_BLOCKS for other in candidates):
            candidates.append(k)
        if len(candidates) == CANDIDATES:
            break
    # The envelope may be off by a few blocks where a cue's first samples are missing or faint;
    # its opening (at most ALIGN_SAMPLES) places it, and the whole cue is judged there.
    opening = wanted[:ALIGN_SAMPLES]
    matches = []
    for k in candidates:
        best = placed(heard, opening, range(max(start, (k - REFINE_BLOCKS) * BLOCK),
                                            min(len(heard) - len(wanted), (k + REFINE_BLOCKS) * BLOCK) + 1))
        if best is not None:
            matches.append((best[0], likeness(wanted, heard, best[0])))
    if not matches:
        return None
    # The cues come in order: the earliest place where the cue is, not the one most like it (the
    # start of a later, longer cue may be as alike as a short one itself).
    good = sorted(m for m in matches if m[1] >= MIN_CORRELATION)
    return good[0] if good else max(matches, key=lambda m: m[1])


def whole_in_shape(heard, wanted, at):
    """Why the cue found at `at` is not there whole, or None when it is."""
    for part in range(0, len(wanted) - WINDOW + 1, WINDOW):
        cue_part = wanted[part:part + WINDOW]
        cue_spread = spread(cue_part)
        if cue_spread < SILENT_SPREAD:
            continue
        heard_part = heard[at + part:at + part + WINDOW]
        corr, heard_spread = pearson(cue_part, heard_part), spread(heard_part)
        if corr < MIN_WINDOW_CORRELATION or not 0.5 <= heard_spread / cue_spread <= 2.0:
            return (f"at {part / RATE * 1000:.0f} ms into it the recording differs "
                    f"(correlation {corr:.2f}, loudness {heard_spread / cue_spread:.2f} of the cue's)")
    return None


def examine_shapes(heard, cues, sounds, marker, exit_within, quiet_between=False):
    """examine() for a recording that holds the cues' shape, not their bytes."""
    heard = list(heard)
    heard_envelope = envelope(heard)
    lines = []
    at = 0
    found_all = passed = True
    for name in cues:
        wanted = list(samples_of(f"{sounds}/{name}.wav"))
        match = find_by_shape(heard, heard_envelope, wanted, at)
        if match is None or match[1] < MIN_CORRELATION:
            detail = "" if match is None else f" (best match {match[0] / RATE:.3f} s, correlation {match[1]:.2f})"
            lines.append(f"FAIL: {name} ({len(wanted)} samples) is not in the recording after {at / RATE:.3f} s{detail}")
            found_all = passed = False
            break
        found, corr = match
        why_not = whole_in_shape(heard, wanted, found)
        if why_not is not None:
            lines.append(f"FAIL: {name} at {found / RATE:.3f} s is not whole: {why_not}")
            found_all = passed = False
            break
        if quiet_between and at > 0:
            between = heard[at + EDGE_SAMPLES:found - EDGE_SAMPLES]
            loud = next((i for i, v in enumerate(between) if abs(v - 128) > QUIET_LEVEL), None)
            if loud is not None:
                lines.append(f"FAIL: not quiet before {name}: {between[loud]} at "
                             f"{(at + EDGE_SAMPLES + loud) / RATE:.3f} s")
                found_all = passed = False
                break
        lines.append(f"{name}: {found / RATE:.3f} s to {(found + len(wanted)) / RATE:.3f} s, whole in shape "
                     f"(correlation {corr:.3f})")
        at = found + len(wanted)
    if marker and found_all:
        burst = next((i for i in range(at, len(heard)) if heard[i] >= MARKER_LEVEL), -1)
        whole = burst >= 0 and sum(1 for v in heard[burst:] if v >= MARKER_LEVEL) >= MARKER_SAMPLES * 3 // 4
        found_all, passed = report_exit(lines, whole, burst, at, exit_within, passed)
    return lines, found_all, passed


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
        whole = burst >= 0 and heard.count(b"\xff", burst) >= MARKER_SAMPLES
        found_all, passed = report_exit(lines, whole, burst, at, exit_within, passed)
    return lines, found_all, passed


def report_exit(lines, whole, burst, at, exit_within, passed):
    """Reports the time from the last cue's end (AT) to the marker (BURST, found WHOLE or not);
    (whether everything looked for was found, whether it passes)."""
    if not whole:
        lines.append("FAIL: no marker after the last cue")
        return False, False
    exit_after_ms = (burst - at) * 1000 / RATE
    lines.append(f"exit_after_ms {exit_after_ms:.0f}")
    if exit_within is not None and exit_after_ms > exit_within:
        lines.append(f"FAIL: the game exited more than {exit_within:.0f} ms after its last cue was heard")
        passed = False
    return True, passed


def find_near(heard, heard_envelope, wanted, lo, hi, shape, earliest=False):
    """Where `wanted` begins in `heard` between samples lo and hi: (sample, correlation), or None."""
    lo, hi = max(0, lo), min(hi, len(heard) - len(wanted))
    if hi < lo:
        return None
    if not shape:
        found = heard.find(bytes(wanted), lo, hi + len(wanted))
        return None if found < 0 else (found, 1.0)
    cue_envelope = envelope(wanted)
    n = len(cue_envelope)
    scores = []
    for k in range(lo // BLOCK, min(hi // BLOCK, len(heard_envelope) - n) + 1):
        stretch = heard_envelope[k:k + n]
        if spread(stretch) > 1e-6:
            scores.append((pearson(cue_envelope, stretch), k))
    candidates = []
    for _, k in sorted(scores, reverse=True):
        if all(abs(k - other) > 2 * REFINE_BLOCKS for other in candidates):
            candidates.append(k)
        if len(candidates) == (CANDIDATES if earliest else 4):
            break
    opening = wanted[:ALIGN_SAMPLES]
    matches = []
    for k in candidates:
        # Refined sample by sample around the place, as far as other places were kept apart from
        # it (one of them less alike by its envelope may be where the cue is: a cue right after
        # another has the other's tail in its envelope), and further on while the best lies at the
        # edge of what was searched (the envelope of a cue that fades may place it a few blocks off).
        best, first, last = None, (k - 2 * REFINE_BLOCKS) * BLOCK, (k + 2 * REFINE_BLOCKS) * BLOCK
        for _ in range(4):
            here = placed(heard, opening, range(max(lo, first), min(hi, last) + 1))
            if here is not None and (best is None or here[1] > best[1]):
                best = here
            if best is None or first + BLOCK < best[0] < last - BLOCK:
                break
            first, last = (best[0] - REFINE_BLOCKS * BLOCK, first - 1) if best[0] <= first + BLOCK else \
                          (last + 1, best[0] + REFINE_BLOCKS * BLOCK)
        if best is not None:
            matches.append(best)
    # The place most like it (a cue that repeats itself is much like itself a period off), the
    # earliest of those as like it (the same cue played again later).
    if not matches:
        return None
    best = max(corr for _, corr in matches)
    return min(m for m in matches if m[1] >= best - 0.02)


def examine_sequence(heard, plays, sounds, shape, late_by_ms=MAX_DELAY_MS):
    """(report lines, whether every cue was found, whether it passes) for the cues of --sequence."""
    samples = {name: samples_of(f"{sounds}/{name.upper()}.wav") for name, _, _ in plays}
    heard_list = list(heard)
    source = heard_list if shape else heard
    heard_envelope = envelope(heard_list) if shape else None
    lines, found = [], []  # found: (play index, sample where it begins)
    anchor = None  # (play time in samples, sample where that cue began)
    for i, (name, mode, at_ms) in enumerate(plays):
        wanted = list(samples[name]) if shape else samples[name]
        at = round(at_ms * RATE / 1000)
        gap = round(plays[i + 1][2] * RATE / 1000) - at if i + 1 < len(plays) else None
        whole = mode == "sync" or gap is None or gap >= len(wanted)
        probe = wanted if whole else wanted[:max(0, gap - CUT_SLACK_MS * RATE // 1000)]
        if len(probe) < MIN_JUDGED_MS * RATE // 1000:
            lines.append(f"{name} {mode} ({at_ms / 1000:.3f} s): {gap * 1000 // RATE} ms before the next, not judged")
            continue
        if anchor is None:
            lo, hi = 0, len(heard)
        else:
            lo = anchor[1] + at - anchor[0] - MIN_DELAY_MS * RATE // 1000
            hi = anchor[1] + at - anchor[0] + round(late_by_ms * RATE / 1000)
        match = find_near(source, heard_envelope, probe, lo, hi, shape, earliest=anchor is None)
        if match is None or (shape and match[1] < MIN_CORRELATION):
            detail = "" if match is None else f" (best {match[0] / RATE:.3f} s, correlation {match[1]:.2f})"
            lines.append(f"FAIL: {name} {mode} ({at_ms / 1000:.3f} s) is not in the recording "
                         f"between {lo / RATE:.3f} s and {hi / RATE:.3f} s{detail}")
            return lines, False, False
        lines.append(f"{name} {mode} ({at_ms / 1000:.3f} s): begins at {match[0] / RATE:.3f} s")
        found.append((i, match[0]))
        anchor = (at, match[0])
    # Each cue as much as was to be heard of it: whole, or up to where the next one began.
    passed = True
    for n, (i, start) in enumerate(found):
        name, mode, at_ms = plays[i]
        wanted = list(samples[name]) if shape else samples[name]
        length = len(wanted)
        if mode == "async" and i + 1 < len(plays):
            # Up to where the next one began: where it was found, or (one too short to be looked
            # for) where the time between the two calls puts it.
            if n + 1 < len(found) and found[n + 1][0] == i + 1:
                heard_for = found[n + 1][1] - start
            else:
                heard_for = round((plays[i + 1][2] - at_ms) * RATE / 1000)
            if heard_for < length:
                length = max(0, heard_for - CUT_SLACK_MS * RATE // 1000)
        part = wanted[:length]
        if shape:
            why_not = whole_in_shape(heard_list, part, start)
        else:
            why_not = None if heard[start:start + length] == part else "the recording differs"
        what = "whole" if length == len(wanted) else f"its first {length * 1000 // RATE} ms, up to the next"
        if why_not is not None:
            lines.append(f"FAIL: {name} {mode} ({at_ms / 1000:.3f} s) at {start / RATE:.3f} s: not {what}: {why_not}")
            passed = False
        else:
            lines.append(f"{name} {mode} ({at_ms / 1000:.3f} s): at {start / RATE:.3f} s, {what}")
    return lines, True, passed


def played(log):
    """The ("name", "sync"|"async", at_ms) of each "play" line of a cue_sequence log."""
    plays = []
    for line in open(log):
        words = line.split()
        if len(words) == 4 and words[0] == "play":
            plays.append((words[1], words[2], float(words[3])))
    if not plays:
        raise SystemExit(f"FAIL: {log} says no cue was played")
    return plays


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("recording")
    parser.add_argument("sounds")
    parser.add_argument("cues", nargs="*")
    parser.add_argument("--sequence")
    parser.add_argument("--late-by", type=float, default=MAX_DELAY_MS)
    parser.add_argument("--wait", type=float, default=0)
    parser.add_argument("--marker", action="store_true")
    parser.add_argument("--exit-within", type=float)
    parser.add_argument("--shape", action="store_true")
    parser.add_argument("--quiet-between", action="store_true")
    parser.add_argument("--resampled", action="store_true")
    args = parser.parse_args(argv)
    global RESAMPLED
    RESAMPLED = args.resampled
    if args.sequence:
        plays = played(args.sequence)

        def judge(heard, *_):
            return examine_sequence(heard, plays, args.sounds, args.shape, args.late_by)
    elif not args.cues:
        parser.error("no cue to look for")
    elif args.shape:
        def judge(*what):
            return examine_shapes(*what, quiet_between=args.quiet_between)
    else:
        judge = examine
    deadline = time.monotonic() + args.wait
    while True:
        with open(args.recording, "rb") as recording:
            heard = recording.read()
        lines, found_all, passed = judge(heard, args.cues, args.sounds, args.marker, args.exit_within)
        if found_all or time.monotonic() >= deadline:
            break
        time.sleep(0.5 if args.shape else 0.05)
    print("\n".join(lines))
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
