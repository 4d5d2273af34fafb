# GoogleTest for the tests. A native build takes Debian's prebuilt libraries;
# a cross build (Windows, 32-bit, another architecture) builds them from the
# source that Debian's libgtest-dev ships beside them, with the same compiler
# as the programs.
set(GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source, built in a cross build")
if(CMAKE_CROSSCOMPILING)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory(${GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  # Its warnings are not ours to make errors of.
  set_target_properties(gtest gtest_main PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
  add_library(GTest::gtest ALIAS gtest)
  add_library(GTest::gtest_main ALIAS gtest_main)
else()
  find_package(GTest REQUIRED)
endif()
