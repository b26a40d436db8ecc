# Cross build for 32-bit Windows with mingw-w64 (i686-w64-mingw32), from Debian's mingw-w64
# packages (scripts/install-deps.sh --windows). The posix flavour of the compiler brings the C++ runtime's
# threads; the programs link the runtimes statically, so they run without further libraries.
# Built only: this machine's kernel can not run 32-bit programs, so nothing here runs them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(OS_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER ${OS_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${OS_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${OS_MINGW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${OS_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
