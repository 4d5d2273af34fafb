# For Windows users, what the Debian package is for Debian's: a zip that
# unpacks into one folder holding both programs and the checker, a short
# text for their users (README.txt, with Windows' line ends, for any Notepad)
# and the licence. The programs need no DLL beside them (cmake/Platform.cmake).
install(TARGETS matrixdemo arraydemo heapdemos-check RUNTIME DESTINATION .)
configure_file(cmake/README-windows.txt README.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt LICENSE DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME heapdemos)
# Named for the processor it runs on, as the compiler names it:
# windows-x86_64, windows-i686.
string(REGEX MATCH "^[^-]+" processor "${TARGET_TRIPLET}")
set(CPACK_SYSTEM_NAME windows-${processor})
set(CPACK_STRIP_FILES ON)
include(CPack)
