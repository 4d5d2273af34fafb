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
