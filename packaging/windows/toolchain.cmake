# The Windows edition, cross-built with Debian's mingw-w64 (the variant with
# POSIX threads, whose C++ runtime has std::thread and its clocks):
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=packaging/windows/toolchain.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(BOSCO_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${BOSCO_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BOSCO_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${BOSCO_MINGW}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${BOSCO_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
