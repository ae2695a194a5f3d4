# The upstream version CMake takes from debian/changelog, over the versions Debian gives one
# release, and the versions refused; then the manual page and metainfo check, on this tree's own
# files and on copies that name another release.
#
#   cmake -DSOURCE_DIR=... -DSCRATCH=... -P upstream_versions.cmake
include(${SOURCE_DIR}/packaging/UpstreamVersion.cmake)

# DEBIAN_VERSION UPSTREAM (- where none is found).
set(cases
  "2.5.0 2.5.0"               # native, as first packaged
  "2.5.0-1 2.5.0"             # a Debian revision
  "2.5.0-12 2.5.0"
  "1:2.5.0-1 2.5.0"           # an epoch
  "2.5.0-1+b1 2.5.0"          # a binNMU (dch --bin-nmu)
  "2.5.0+b1 2.5.0"            # a binNMU of a native version
  "2.5.0+deb12u1 2.5.0"       # a stable update
  "2.5.0-1+deb12u1 2.5.0"
  "2.5.0+deb12u1+b2 2.5.0"    # a binNMU of a stable update
  "2.5.0~bpo12+1 2.5.0"       # a backport
  "2.5.0-1~bpo12+1 2.5.0"
  "2.5.0-1.1 2.5.0"           # a non-maintainer upload
  "2.5.0-1ubuntu2 2.5.0"      # a derivative's revision
  "10.20.30-4 10.20.30"
  "2.5 -"                     # not X.Y.Z
  "2.5.0.1-1 -"
  "2.5.0~rc1-1 -"             # a pre-release is not the release
  "2.5.0+dfsg-1 -"            # a repacked tarball is another upstream
  "2.5.0+b1x -"
  "x2.5.0 -"
  "2.5.0-rc1-1 -"
)
set(wrong "")
foreach(case IN LISTS cases)
  string(REPLACE " " ";" fields "${case}")
  list(GET fields 0 debian)
  list(GET fields 1 expected)
  if(expected STREQUAL "-")
    set(expected "")
  endif()
  tilemoor_upstream_version("${debian}" got)
  if(got STREQUAL expected)
    message(STATUS "ok: ${debian} -> '${got}'")
  else()
    list(APPEND wrong "${debian} gave '${got}', not '${expected}'")
  endif()
endforeach()

# The tree's own manual page and metainfo name its changelog's release; a copy of either naming
# another release (also one that differs only where a dot stands) is refused.
file(STRINGS ${SOURCE_DIR}/debian/changelog head LIMIT_COUNT 1)
string(REGEX MATCH "\\(([^)]+)\\)" _ "${head}")
tilemoor_upstream_version("${CMAKE_MATCH_1}" version)
set(man ${SOURCE_DIR}/packaging/tilemoor.6)
set(metainfo ${SOURCE_DIR}/resources/desktop/org.tilemoor.Tilemoor.metainfo.xml)
tilemoor_named_versions_differ("${version}" ${man} ${metainfo} problems)
if(NOT version OR problems)
  list(APPEND wrong "this tree (${version}): ${problems}")
endif()
file(MAKE_DIRECTORY ${SCRATCH})
string(REPLACE "." "x" other "${version}")
foreach(file IN ITEMS man metainfo)
  file(READ ${${file}} text)
  string(REPLACE "${version}" "${other}" text "${text}")
  get_filename_component(name ${${file}} NAME)
  file(WRITE ${SCRATCH}/${name} "${text}")
  set(changed_${file} ${SCRATCH}/${name})
endforeach()
tilemoor_named_versions_differ("${version}" ${changed_man} ${metainfo} problems)
if(NOT problems MATCHES "tilemoor\\.6 is not for version")
  list(APPEND wrong "a manual page for ${other} was taken for ${version}")
endif()
tilemoor_named_versions_differ("${version}" ${man} ${changed_metainfo} problems)
if(NOT problems MATCHES "newest release of .* is not")
  list(APPEND wrong "a metainfo whose newest release is ${other} was taken for ${version}")
endif()

if(wrong)
  string(REPLACE ";" "\n  " wrong "${wrong}")
  message(FATAL_ERROR "wrong:\n  ${wrong}")
endif()
message(STATUS "ok: every version as expected; the manual page and metainfo name ${version}")
