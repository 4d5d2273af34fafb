# For Windows users, what the Debian package is for Debian's: a zip that
# unpacks into one folder holding both programs and the checker, the README
# and the licence.
# The programs need no DLL beside them (cmake/Platform.cmake).
install(TARGETS matrixdemo arraydemo heapdemos-check RUNTIME DESTINATION .)
install(FILES README.md LICENSE DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME heapdemos)
# Named for the processor it runs on, as the compiler names it:
# windows-x86_64, windows-i686.
string(REGEX MATCH "^[^-]+" processor "${TARGET_TRIPLET}")
set(CPACK_SYSTEM_NAME windows-${processor})
set(CPACK_STRIP_FILES ON)
include(CPack)
