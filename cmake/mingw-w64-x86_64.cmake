# Cross-building for 64-bit Windows with Debian's mingw-w64 (the -posix
# flavour, which has std::thread and std::mutex).
#
#   cmake -S . -B build-win/project -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DQUOTES_WIN_DEPS=/path/to/prefix -DQUOTES_BUILD_SHELL=OFF
#
# QUOTES_WIN_DEPS is the prefix holding the cross-built SQLite, GoogleTest and
# the JSON headers (scripts/windows.sh makes it). Only it and the mingw sysroot
# are searched, so nothing of the Linux machine (its GIO, its SQLite) is found.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_quotes_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_quotes_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_quotes_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_quotes_triple}-windres)
set(CMAKE_AR ${_quotes_triple}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${_quotes_triple}-ranlib CACHE FILEPATH "")

# try_compile projects read this file again; hand them the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUOTES_WIN_DEPS)
set(CMAKE_FIND_ROOT_PATH /usr/${_quotes_triple})
if(QUOTES_WIN_DEPS)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${QUOTES_WIN_DEPS})
  set(ENV{PKG_CONFIG_LIBDIR} ${QUOTES_WIN_DEPS}/lib/pkgconfig)
else()
  set(ENV{PKG_CONFIG_LIBDIR} /usr/${_quotes_triple}/lib/pkgconfig)
endif()
set(ENV{PKG_CONFIG_PATH} "")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Self-contained .exe files: no libstdc++/libgcc/winpthread DLLs to carry.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# ctest and gtest_discover_tests run the .exe files under Wine, in a Wine
# prefix of the build folder rather than ~/.wine.
if(NOT DEFINED QUOTES_WINE_PREFIX)
  set(QUOTES_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR
    /usr/bin/env;WINEPREFIX=${QUOTES_WINE_PREFIX};WINEDEBUG=-all;LC_ALL=C.UTF-8;wine)
