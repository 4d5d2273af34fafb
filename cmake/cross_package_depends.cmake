# Run by cpack, for a cross build whose target's own C library isn't
# installed here (cmake/Package.cmake): the Debian package's dependencies,
# named as a native build's package names them. dpkg-shlibdeps finds the
# programs' libraries among those of Debian's cross packages, and names the
# packages that hold them here, libc6:armhf and libgcc-s1-armhf-cross; on the
# target they are its own libc6 and libgcc-s1.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

# dpkg-shlibdeps reads the package's name from a control file in debian/.
set(work ${CPACK_TOPLEVEL_DIRECTORY}/shlibdeps)
file(MAKE_DIRECTORY ${work}/debian)
file(WRITE ${work}/debian/control "Source: ${CPACK_PACKAGE_NAME}\n\nPackage: ${CPACK_PACKAGE_NAME}\nArchitecture: any\n")
execute_process(COMMAND ${CPACK_HEAPDEMOS_DPKG_SHLIBDEPS} -O -l${CPACK_HEAPDEMOS_LIBRARY_DIR} ${CPACK_HEAPDEMOS_PROGRAMS}
                WORKING_DIRECTORY ${work}
                OUTPUT_VARIABLE found ERROR_VARIABLE warnings RESULT_VARIABLE status)
file(REMOVE_RECURSE ${work})
if(NOT status EQUAL 0 OR NOT found MATCHES "^shlibs:Depends=([^\n]+)")
  message(FATAL_ERROR "dpkg-shlibdeps could not find the programs' dependencies: ${warnings}")
endif()
set(depends "${CMAKE_MATCH_1}")
string(REPLACE ":${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}" "" depends "${depends}")
string(REPLACE "-${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}-cross" "" depends "${depends}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${depends}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
