#!/usr/bin/env bash
# check_cues.py against recordings of PipeWire's monitor (recordings/NAME.raw, with the cues
# played as cue_sequence logged them in NAME.log):
#   whitewave-pipewire     three "whitewave"s played sync 870 ms apart; PipeWire resamples, and
#                          the first two lie a fraction of a sample off the recording's samples,
#                          the third on them. All three are whole, and found so by the sequence
#                          and by the cue list; with the second faded out over its last 17 ms the
#                          recording must fail both ways.
#   back-to-back-pipewire  m0wave, m2wave, whitewave and Blackwave, each sync and begun as the one
#                          before was heard: Blackwave's envelope, which holds whitewave's tail,
#                          places it 27 ms late, and it is found whole only where it is.
#
#   cue_check.sh SOUNDS_DIR
source "$(dirname "$0")/common.sh"
source "$here/../need_tool.sh"
need_tool python3 python3

sounds=$1
recording=$here/recordings/whitewave-pipewire.raw
log=$here/recordings/whitewave-pipewire.log
# The second whitewave begins 7877 samples into the recording; from 37 ms into it to 54 ms its
# loudness falls to nothing, and nothing of it is heard after.
python3 - "$recording" "$tmp/faded.raw" <<'EOF'
import sys
samples = bytearray(open(sys.argv[1], "rb").read())
start = 7877
for i in range(296, 491):
    gain = max(0.0, 1 - (i - 296) / (432 - 296))
    samples[start + i] = round(128 + (samples[start + i] - 128) * gain)
open(sys.argv[2], "wb").write(samples)
EOF

# check RECORDING EXPECTED ARGS...: check_cues.py exits EXPECTED (0: whole, 1: not) on RECORDING.
check() {
  local recording=$1 expected=$2 status=0
  shift 2
  python3 "$here/check_cues.py" --shape --resampled "$recording" "$sounds" "$@" > "$tmp/report.txt" || status=$?
  ((status == expected)) || { cat "$tmp/report.txt" >&2; fail "check_cues.py $* exited $status on $recording, not $expected"; }
}
check "$recording" 0 --sequence "$log"
check "$recording" 0 WHITEWAVE WHITEWAVE WHITEWAVE
check "$tmp/faded.raw" 1 --sequence "$log"
grep -q '^FAIL: whitewave sync (0.870 s) .*not whole' "$tmp/report.txt" || { cat "$tmp/report.txt" >&2; fail "the faded cue was not the one found wanting"; }
check "$tmp/faded.raw" 1 WHITEWAVE WHITEWAVE WHITEWAVE
check "$here/recordings/back-to-back-pipewire.raw" 0 --sequence "$here/recordings/back-to-back-pipewire.log"
echo "PASS: cues found whole between samples and right after another, and found wanting when faded"
