# The documents a Debian package must carry, and the package itself.

# The copyright file in Debian's machine-readable format, made from LICENSE
# so that the two can't disagree. The licence text becomes the indented body
# of the License field, where an empty line is written as " .".
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" _ "${licence}")
set(licence_copyright ${CMAKE_MATCH_1})
string(FIND "${licence}" "Permission is hereby granted" start)
string(SUBSTRING "${licence}" ${start} -1 licence_text)
string(STRIP "${licence_text}" licence_text)
string(REPLACE "\n\n" "\n.\n" licence_text "${licence_text}")
string(REPLACE "\n" "\n " licence_text "${licence_text}")
configure_file(cmake/copyright.in doc/copyright @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/doc/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The changelog, kept in the form Debian's tools read, gzipped without a name
# or a time so that the package stays reproducible. Its newest entry's
# signature is the maintainer contact unless PACKAGE_MAINTAINER says otherwise.
file(STRINGS ${PROJECT_SOURCE_DIR}/changelog signature REGEX "^ -- " LIMIT_COUNT 1)
if(NOT signature MATCHES "^ -- (.+ <.+>)  ")
  message(FATAL_ERROR "changelog: the newest entry lacks its \" -- Name <address>  date\" line")
endif()
set(PACKAGE_MAINTAINER "${CMAKE_MATCH_1}" CACHE STRING "The Debian package's maintainer contact")
add_custom_command(OUTPUT doc/changelog.gz
  COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/changelog > changelog.gz
  WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/doc
  DEPENDS ${PROJECT_SOURCE_DIR}/changelog)
add_custom_target(changelog ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# A stripped install, as the package's is, also drops what Debian's own
# tooling drops: the compiler's .comment section and any section named .note
# (the .note.* sections, the build ID among them, stay).
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program $<TARGET_FILE_NAME:matrixdemo> $<TARGET_FILE_NAME:arraydemo> $<TARGET_FILE_NAME:heapdemos-check>)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()")

# lintian wants a fortified call among the ones it counts; the file says why
# the programs may have none. It belongs to the package alone: a plain
# `cmake --install` leaves it out, and the package takes it in below.
install(FILES cmake/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME heapdemos
        COMPONENT lintian EXCLUDE_FROM_ALL)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};heapdemos;ALL;/" "${CMAKE_BINARY_DIR};heapdemos;lintian;/")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME heapdemos)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "console exercises in memory allocated at run time")
set(CPACK_PACKAGE_DESCRIPTION "Two small interactive programs for learners of C and C++, with prompts in
Czech. matrixdemo asks for the size of a matrix of doubles, builds it on the
heap as a table of separately allocated rows, asks for every element, prints
the matrix and releases it. arraydemo stores a number of integers in one
contiguous heap block and lists them by subscript, by pointer arithmetic, and
by their addresses in hexadecimal and in decimal. heapdemos-check runs a
learner's own version of either on the exercise's sessions, and says which it
passes and why not, its heap included where valgrind is installed.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# heapdemos-check checks the heap of the program it runs where valgrind is installed.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS valgrind)
# A cross build's package is labelled for its target, not for the build
# machine. Its programs' libraries are the target's C library: where that
# isn't installed for the target's own architecture (libc6:armhf, say), they
# are those of Debian's cross packages in /usr/TRIPLET/lib, which
# dpkg-shlibdeps doesn't search by itself, and which it names by those
# packages, libc6:armhf and libgcc-s1-armhf-cross, that no system of the
# target wants. There cpack finds the dependencies itself
# (cmake/cross_package_depends.cmake), named as a native build's package
# names them: libc6, libgcc-s1.
if(CMAKE_CROSSCOMPILING)
  find_program(DPKG_ARCHITECTURE dpkg-architecture)
  if(DPKG_ARCHITECTURE)
    execute_process(COMMAND ${DPKG_ARCHITECTURE} --host-type ${TARGET_TRIPLET} --query DEB_HOST_ARCH
                    OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(COMMAND ${DPKG_ARCHITECTURE} --host-type ${TARGET_TRIPLET} --query DEB_HOST_MULTIARCH
                    OUTPUT_VARIABLE target_multiarch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(NOT CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
    message(WARNING "dpkg-architecture (dpkg-dev) can't name the Debian architecture of ${TARGET_TRIPLET}: "
                    "the package would be labelled for the build machine")
  endif()
  find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(DPKG_SHLIBDEPS AND NOT EXISTS /lib/${target_multiarch}/libc.so.6 AND IS_DIRECTORY /usr/${TARGET_TRIPLET}/lib)
    set(CPACK_HEAPDEMOS_DPKG_SHLIBDEPS ${DPKG_SHLIBDEPS})
    set(CPACK_HEAPDEMOS_LIBRARY_DIR /usr/${TARGET_TRIPLET}/lib)
    set(CPACK_HEAPDEMOS_PROGRAMS "")
    foreach(program ${packaged_programs})
      list(APPEND CPACK_HEAPDEMOS_PROGRAMS ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${program})
    endforeach()
    set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cross_package_depends.cmake)
  endif()
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
include(CPack)
