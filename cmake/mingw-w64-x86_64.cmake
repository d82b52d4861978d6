# Cross build for 64-bit Windows with Debian's MinGW-w64 compiler (POSIX threads).
# Programs built here run under Wine through scripts/wine-run.sh.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TAMBORIX_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TAMBORIX_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TAMBORIX_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TAMBORIX_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TAMBORIX_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config knows only this machine's Linux libraries: let it see the cross
# compiler's (Debian ships none there, so optional libraries drop out).
set(ENV{PKG_CONFIG_LIBDIR} /usr/${TAMBORIX_MINGW}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# <cmath> gives M_PI and friends on Linux; MinGW only when asked.
set(CMAKE_C_FLAGS_INIT "-D_USE_MATH_DEFINES")
set(CMAKE_CXX_FLAGS_INIT "-D_USE_MATH_DEFINES")

# Everything static: a user's machine has no MinGW runtime (libstdc++, libgcc,
# winpthread), so every binary may import only DLLs that Windows itself ships.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Test programs run under Wine, each build in its own throwaway prefix.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh)
set(TAMBORIX_HOST_PATH_PREFIX "Z:")  # how programs under Wine see this machine's files

# stb is header-only C, so Debian's copy serves this build too. Only its own
# folder is made visible (as <stb/...>), not the rest of /usr/include.
if(EXISTS /usr/include/stb AND CMAKE_BINARY_DIR)
  set(TAMBORIX_CROSS_INCLUDE ${CMAKE_BINARY_DIR}/cross-include)
  if(NOT EXISTS ${TAMBORIX_CROSS_INCLUDE}/stb)
    file(MAKE_DIRECTORY ${TAMBORIX_CROSS_INCLUDE})
    file(CREATE_LINK /usr/include/stb ${TAMBORIX_CROSS_INCLUDE}/stb SYMBOLIC)
  endif()
  set(CMAKE_C_STANDARD_INCLUDE_DIRECTORIES ${TAMBORIX_CROSS_INCLUDE})
  set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES ${TAMBORIX_CROSS_INCLUDE})
endif()
