# Hardening as Debian's hardening=+all gives its programs: position-independent
# executables, a stack protector, fortified C library calls and full RELRO.
# Where the flags a user or a distribution passes in CMAKE_CXX_FLAGS already
# choose a stack protector or a fortify level, their choice stands.

# A WebAssembly build has none of these to take. Its code and its return
# addresses lie outside the memory that the program addresses, so there is
# nothing to relocate or to make read-only and no return address for a
# stack protector to guard; Emscripten's C library lacks the guard anyway (the
# link fails on __stack_chk_guard), and has no fortified calls.
if(EMSCRIPTEN)
  return()
endif()
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

if(NOT CMAKE_CXX_FLAGS MATCHES "stack-protector")
  add_compile_options(-fstack-protector-strong)
  # mingw-w64 keeps the stack protector, and the fortified calls, in libssp,
  # which the flag brings in on the link line.
  if(MINGW)
    add_link_options(-fstack-protector-strong)
  endif()
endif()

# Fortifying needs optimisation, and the C library warns without it.
if(NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
  add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
endif()

include(CheckLinkerFlag)
check_linker_flag(CXX "LINKER:-z,relro,-z,now" LINKER_HAS_FULL_RELRO)
if(LINKER_HAS_FULL_RELRO)
  add_link_options(LINKER:-z,relro,-z,now)
endif()
