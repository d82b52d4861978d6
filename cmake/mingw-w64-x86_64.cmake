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

# Everything static: a user's machine has no MinGW runtime (libstdc++, libgcc,
# winpthread), so every binary may import only DLLs that Windows itself ships.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Test programs run under Wine, each build in its own throwaway prefix.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh)
set(TAMBORIX_HOST_PATH_PREFIX "Z:")  # how programs under Wine see this machine's files
