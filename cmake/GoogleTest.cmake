# GoogleTest for the tests. A native build takes Debian's prebuilt libraries;
# a cross build (Windows, 32-bit, another architecture) compiles them from the
# source that Debian's libgtest-dev ships beside them, with the programs'
# compiler. Its own CMake project would also want a C compiler for the target,
# which such a build need not name.
set(GOOGLETEST_SOURCE /usr/src/googletest/googletest CACHE PATH "GoogleTest's source, compiled in a cross build")
if(CMAKE_CROSSCOMPILING)
  find_package(Threads REQUIRED)
  add_library(gtest STATIC ${GOOGLETEST_SOURCE}/src/gtest-all.cc)
  target_include_directories(gtest SYSTEM PUBLIC ${GOOGLETEST_SOURCE}/include PRIVATE ${GOOGLETEST_SOURCE})
  target_link_libraries(gtest PUBLIC Threads::Threads)
  add_library(gtest_main STATIC ${GOOGLETEST_SOURCE}/src/gtest_main.cc)
  target_link_libraries(gtest_main PUBLIC gtest)
  # Its warnings are not ours to mend.
  target_compile_options(gtest PRIVATE -w)
  target_compile_options(gtest_main PRIVATE -w)
  add_library(GTest::gtest ALIAS gtest)
  add_library(GTest::gtest_main ALIAS gtest_main)
else()
  find_package(GTest REQUIRED)
endif()
