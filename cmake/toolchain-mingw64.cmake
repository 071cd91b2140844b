# SPDX-License-Identifier: GPL-3.0-or-later
# Cross build for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64).
#
#   cmake -S . -B build-win -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake \
#         -DDOZOR_WITH_GUI=OFF -DDOZOR_BUILD_TESTS=OFF -DDOZOR_BUILD_BENCHMARKS=OFF
#
# The posix-threads variant of the compiler is used: its libstdc++ has
# std::thread and friends, and everything is linked statically, so dozor.exe
# needs no DLL beside it (neither under Wine nor on a bare Windows).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(DOZOR_MINGW_PREFIX x86_64-w64-mingw32 CACHE STRING "Target triple of the MinGW-w64 tools")

find_program(CMAKE_C_COMPILER NAMES ${DOZOR_MINGW_PREFIX}-gcc-posix ${DOZOR_MINGW_PREFIX}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${DOZOR_MINGW_PREFIX}-g++-posix ${DOZOR_MINGW_PREFIX}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${DOZOR_MINGW_PREFIX}-windres REQUIRED)

# Libraries and headers come from the MinGW sysroot only; programs (wine,
# windres) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${DOZOR_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Programs built here run on the build machine through Wine when it is
# installed (the example settings file is written that way).
find_program(DOZOR_WINE NAMES wine wine64)
if(DOZOR_WINE AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine-run.sh;--prefix;${CMAKE_BINARY_DIR}/wine")
endif()
