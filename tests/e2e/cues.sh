# Sourced by the end-to-end scripts that capture the game's sound in a file (TILEMOOR_AUDIO=file:...).
# hex_bytes turns bytes into one line of hex; data_of SOUNDS_DIR NAME OFFSET LENGTH gives a cue's
# samples in that form (the "data" chunk: at byte 46 in a cue without a "fact" chunk, at 58 with
# one), to look for in the captured output.
hex_bytes() { od -An -v -tx1 | tr -s ' \n' '  '; }
data_of() {
  local file="$1/$2.wav" offset=$3 length=$4
  tail -c +$((offset + 1)) "$file" | head -c "$length" | hex_bytes
}
