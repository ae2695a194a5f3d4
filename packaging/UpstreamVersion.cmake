# The upstream version, from the Debian version debian/changelog gives the package, and the check
# that the manual page and the metainfo name it. Included by the top CMakeLists.txt, and by
# tests/packaging/upstream_versions.cmake in script mode (cmake -P).

# tilemoor_upstream_version(DEBIAN_VERSION OUT): OUT is the X.Y.Z inside a Debian version (epoch,
# Debian revision, a binNMU's +bN, a backport's ~bpoN+M and a stable update's +debNuM taken off),
# or empty when what is left is not X.Y.Z.
function(tilemoor_upstream_version debian_version out)
  string(REGEX REPLACE "^[0-9]+:" "" version "${debian_version}")
  # The Debian revision follows the last hyphen, and carries with it any suffix after it.
  string(REGEX REPLACE "-[^-]*$" "" version "${version}")
  # A native version takes the suffixes itself, possibly one after another (+deb12u1+b1).
  set(previous "")
  while(NOT version STREQUAL previous)
    set(previous "${version}")
    string(REGEX REPLACE "(\\+b[0-9]+|~bpo[0-9]+\\+[0-9]+|\\+deb[0-9]+u[0-9]+)$" "" version "${version}")
  endwhile()
  if(version MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
    set(${out} "${version}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

# tilemoor_named_versions_differ(VERSION MAN_PAGE METAINFO OUT): OUT is empty when the manual
# page's title and the metainfo's newest release both name VERSION, else it says which does not.
function(tilemoor_named_versions_differ version man_page metainfo out)
  set(problems "")
  string(REPLACE "." "\\." pattern "${version}")
  file(STRINGS "${man_page}" man_title REGEX "^\\.TH ")
  if(NOT man_title MATCHES "\"Tilemoor ${pattern}\"")
    list(APPEND problems "${man_page} is not for version ${version}: ${man_title}")
  endif()
  file(STRINGS "${metainfo}" newest_release REGEX "<release " LIMIT_COUNT 1)
  if(NOT newest_release MATCHES "version=\"${pattern}\"")
    list(APPEND problems "the newest release of ${metainfo} is not ${version}: ${newest_release}")
  endif()
  set(${out} "${problems}" PARENT_SCOPE)
endfunction()
