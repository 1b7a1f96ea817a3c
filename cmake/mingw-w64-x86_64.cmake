# Cross-compiles for 64-bit Windows with MinGW-w64 (Debian:
# g++-mingw-w64-x86-64-posix, the POSIX-threads flavour that std::thread
# needs) against a Windows build of Qt 6 and of the other libraries.
#
#   SAVERKIT_WINDOWS_PREFIX  the Windows Qt's prefix (holding lib/cmake/Qt6);
#                            other Windows libraries may sit there or be
#                            added to CMAKE_PREFIX_PATH
#   QT_HOST_PATH             the build machine's own Qt, whose moc, uic and
#                            rcc run during the build (default /usr)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_saverkit_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_saverkit_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_saverkit_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${_saverkit_triplet}-windres)

if(NOT SAVERKIT_WINDOWS_PREFIX AND DEFINED ENV{SAVERKIT_WINDOWS_PREFIX})
  set(SAVERKIT_WINDOWS_PREFIX "$ENV{SAVERKIT_WINDOWS_PREFIX}")
endif()
set(SAVERKIT_WINDOWS_PREFIX "${SAVERKIT_WINDOWS_PREFIX}" CACHE PATH "Prefix of the Windows build of Qt 6")
# The toolchain file is read again for every try_compile: keep the settings.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SAVERKIT_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${_saverkit_triplet} ${SAVERKIT_WINDOWS_PREFIX})
if(SAVERKIT_WINDOWS_PREFIX)
  list(APPEND CMAKE_PREFIX_PATH ${SAVERKIT_WINDOWS_PREFIX})
endif()
# Programs come from the build machine, everything linked from Windows.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(NOT QT_HOST_PATH)
  set(QT_HOST_PATH /usr CACHE PATH "The build machine's Qt 6 (moc, uic, rcc)")
endif()

# A saver is one file a user copies around: no MinGW runtime DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
