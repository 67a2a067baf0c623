# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (the posix thread model, which Qt
# needs for std::thread), and runs the Windows programs the build and its tests start under
# Wine, when it is there. Qt for mingw-w64 is found through CMAKE_PREFIX_PATH and
# CMAKE_FIND_ROOT_PATH both set to its folder, with QT_HOST_PATH naming the host's Qt tools.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

list(APPEND CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Through wine-run, which hands on the program's output once it has ended, not once Wine's
# services, which outlive it, let go of it.
find_program(VELTRANE_WINE wine)
if(VELTRANE_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run)
endif()
