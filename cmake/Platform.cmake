# What the target platform asks of the build beyond the compiler.

if(MINGW)
  # Self-contained programs: the C++ runtime, libgcc and the threads library
  # linked in, so that no DLL has to stand beside the .exe.
  add_link_options(-static)
endif()

# A Windows build made on Linux runs its tests under wine. Debian keeps the
# runner out of PATH.
if(CMAKE_CROSSCOMPILING AND WIN32 AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(WINE NAMES wine64 wine PATHS /usr/lib/wine)
  if(WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${WINE})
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
