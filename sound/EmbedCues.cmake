# Turns the cue files into a C++ source holding them as read-only byte arrays.
#   cmake -DSOUNDS_DIR=<folder> -DNAMES=A,B,... -DOUTPUT=<file.cpp> -P EmbedCues.cmake
# Each NAME is both the file <folder>/<NAME>.wav and the cue's built-in name.

string(REPLACE "," ";" names "${NAMES}")

set(arrays "")
set(table "")
foreach(name IN LISTS names)
  file(READ "${SOUNDS_DIR}/${name}.wav" hex HEX)
  string(LENGTH "${hex}" hexLength)
  math(EXPR byteCount "${hexLength} / 2")
  # Sixteen bytes a line, each written 0xNN.
  string(REGEX REPLACE "([0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f])"
         "\\1\n    " hex "${hex}")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND arrays "constexpr std::uint8_t k${name}[${byteCount}] = {\n    ${bytes}\n};\n\n")
  string(APPEND table "    CueImage{\"${name}\", k${name}},\n")
endforeach()

set(source "// Made by sound/EmbedCues.cmake from resources/sounds at build time. Do not edit.
#include <cstdint>

#include \"BuiltInCues.h\"

namespace tilemoor {
namespace {

${arrays}constexpr CueImage kImages[] = {
${table}};

}  // namespace

std::span<const CueImage> BuiltInCueImages() { return kImages; }

}  // namespace tilemoor
")

# Leave an unchanged file alone so that nothing recompiles needlessly.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" previous)
  if(previous STREQUAL source)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${source}")
