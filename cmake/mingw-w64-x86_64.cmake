# Cross build for 64-bit Windows with Debian's mingw-w64 (POSIX threads flavour, for std::thread
# and std::mutex). Libraries no Debian package ships for mingw come from PNJ_WINDOWS_DEPS, the
# prefix scripts/setup-windows.sh fills; the host's own headers and libraries are never searched.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(_pnj_triplet x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${_pnj_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_pnj_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${_pnj_triplet}-windres)

if(NOT PNJ_WINDOWS_DEPS)
  set(PNJ_WINDOWS_DEPS "${CMAKE_CURRENT_LIST_DIR}/../build-windows/deps")
endif()
get_filename_component(PNJ_WINDOWS_DEPS "${PNJ_WINDOWS_DEPS}" ABSOLUTE)
set(PNJ_WINDOWS_DEPS "${PNJ_WINDOWS_DEPS}" CACHE PATH "Prefix of the cross-built libraries")

set(CMAKE_FIND_ROOT_PATH /usr/${_pnj_triplet} "${PNJ_WINDOWS_DEPS}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained executable: no libstdc++, libgcc or winpthread DLL to ship beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# Test executables run through Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
