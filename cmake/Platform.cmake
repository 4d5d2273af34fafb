# What the target platform asks of the build beyond the compiler.

if(MINGW)
  # Self-contained programs: the C++ runtime, libgcc and the threads library
  # linked in, so that no DLL has to stand beside the .exe.
  add_link_options(-static)
endif()

# The GNU system type that the compiler builds for, such as
# arm-linux-gnueabihf: Debian's cross packages are named and placed by it,
# and the Windows zip by its first part.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine OUTPUT_VARIABLE TARGET_TRIPLET
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)

# A cross build runs its programs and tests under CMAKE_CROSSCOMPILING_EMULATOR
# where the build machine can't run them itself: a Windows build made on Linux
# under wine (which Debian keeps out of PATH), a Linux build for another
# architecture under qemu-user, which takes the target's C library from
# Debian's cross packages (/usr/TRIPLET, beside the cross compiler) or, where
# those aren't there, from the target's own multiarch packages. x86 programs,
# 32-bit ones included, run here natively. Without a runner the tests are
# built but not run (tests/CMakeLists.txt).
#
# Neither runner applies the memory limits that the tests set, for themselves
# and for the programs they start: util-linux's prlimit bounds the runner
# itself instead, and with it each program that it runs.
set(PROGRAMS_RUN_HERE TRUE)
if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(PRLIMIT prlimit)
  if(WIN32)
    # Debian's wine64 runs 64-bit programs, its wine (wine32) 32-bit ones.
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
      find_program(WINE NAMES wine PATHS /usr/lib/wine)
    else()
      find_program(WINE NAMES wine64 wine PATHS /usr/lib/wine)
    endif()
    if(WINE)
      # wine ignores the limits of job objects, which would bound a program
      # on Windows itself.
      if(PRLIMIT)
        math(EXPR emulator_bound "4 << 30")
        list(APPEND CMAKE_CROSSCOMPILING_EMULATOR ${PRLIMIT} --as=${emulator_bound} --)
      endif()
      list(APPEND CMAKE_CROSSCOMPILING_EMULATOR ${WINE})
    endif()
  elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    string(REGEX MATCH "^[^-]+" target_cpu "${TARGET_TRIPLET}")
    if(CMAKE_HOST_SYSTEM_PROCESSOR STREQUAL "x86_64" AND target_cpu MATCHES "^(i.86|x86_64)$")
      set(runs_natively TRUE)
    else()
      # qemu's names for the architectures that Debian calls powerpc* are ppc*.
      string(REGEX REPLACE "^powerpc" "ppc" qemu_cpu "${target_cpu}")
      find_program(QEMU_USER qemu-${qemu_cpu})
      if(QEMU_USER)
        # The bound lies beyond the whole address space that qemu reserves
        # for a 32-bit guest.
        if(PRLIMIT)
          if(CMAKE_SIZEOF_VOID_P EQUAL 4)
            math(EXPR emulator_bound "5 << 30")
          else()
            math(EXPR emulator_bound "2 << 30")
          endif()
          list(APPEND CMAKE_CROSSCOMPILING_EMULATOR ${PRLIMIT} --as=${emulator_bound} --)
        endif()
        list(APPEND CMAKE_CROSSCOMPILING_EMULATOR ${QEMU_USER})
        if(IS_DIRECTORY /usr/${TARGET_TRIPLET}/lib)
          list(APPEND CMAKE_CROSSCOMPILING_EMULATOR -L /usr/${TARGET_TRIPLET})
        endif()
      endif()
    endif()
  endif()
  if(NOT CMAKE_CROSSCOMPILING_EMULATOR AND NOT runs_natively)
    set(PROGRAMS_RUN_HERE FALSE)
  endif()
endif()

if(EMSCRIPTEN)
  # Memory that grows as the programs allocate, up to the 4 GiB that wasm32
  # addresses, where an allocation that can't be had returns null as it does
  # natively. Emscripten's default is a fixed 16 MiB, and an abort of the run.
  add_link_options(-sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=4GB -sABORTING_MALLOC=0)
  # Emscripten's toolchain looks for files in its sysroot and under / only;
  # what a build takes from the build machine itself, such as a header-only
  # library, lies under /usr.
  list(APPEND CMAKE_SYSTEM_PREFIX_PATH /usr)
  # emcc runs its JavaScript optimizer under node, which needs acorn; Debian
  # keeps node's packages outside node's own search path.
  find_path(NODE_MODULES_DIR acorn/package.json PATHS /usr/share/nodejs /usr/lib/nodejs NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NODE_MODULES_DIR)
    set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${NODE_MODULES_DIR})
  endif()
endif()
