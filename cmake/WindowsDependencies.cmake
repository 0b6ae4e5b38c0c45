# The Windows build's libraries, under the names the Linux build gets from pkg-config and
# find_package, so every target links the same names on both systems. They come from the prefix
# scripts/setup-windows.sh fills (PNJ_WINDOWS_DEPS) and from Debian's GoogleTest sources.
if(NOT EXISTS "${PNJ_WINDOWS_DEPS}/lib/libsodium.a")
  message(FATAL_ERROR "No cross-built libraries in ${PNJ_WINDOWS_DEPS}: run scripts/setup-windows.sh (make windows does)")
endif()

function(pnj_static_import name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LIBRARIES;INCLUDES;LINK")
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(_libraries "")
  foreach(library IN LISTS arg_LIBRARIES)
    list(APPEND _libraries "${PNJ_WINDOWS_DEPS}/lib/lib${library}.a")
  endforeach()
  target_link_libraries(${name} INTERFACE ${_libraries} ${arg_LINK})
  target_include_directories(${name} SYSTEM INTERFACE ${arg_INCLUDES})
endfunction()

# libsodium's headers expect SODIUM_STATIC when linked statically on Windows.
pnj_static_import(PkgConfig::SODIUM LIBRARIES sodium INCLUDES "${PNJ_WINDOWS_DEPS}/include")
target_compile_definitions(PkgConfig::SODIUM INTERFACE SODIUM_STATIC)
pnj_static_import(PkgConfig::BROTLI LIBRARIES brotlienc brotlidec brotlicommon INCLUDES "${PNJ_WINDOWS_DEPS}/include")
pnj_static_import(nlohmann_json::nlohmann_json INCLUDES "${PNJ_WINDOWS_DEPS}/include")
# The in-process test servers.
pnj_static_import(PkgConfig::PNJ_NET_HTTPLIB INCLUDES "${PNJ_WINDOWS_DEPS}/include" LINK ws2_32 crypt32)

# The WebView2 SDK: its headers, and the loader linked through its import library (GNU ld reads
# the SDK's .lib; its static loader library is for another toolchain).
set(PNJ_WEBVIEW2_SDK "${PNJ_WINDOWS_DEPS}/webview2")
add_library(pnj_webview2_sdk INTERFACE)
target_include_directories(pnj_webview2_sdk SYSTEM INTERFACE "${PNJ_WEBVIEW2_SDK}/include")
target_link_libraries(pnj_webview2_sdk INTERFACE "${PNJ_WEBVIEW2_SDK}/x64/WebView2Loader.dll.lib" ole32 oleaut32 uuid)
set(PNJ_WEBVIEW2_LOADER_DLL "${PNJ_WEBVIEW2_SDK}/x64/WebView2Loader.dll")

# GoogleTest built from Debian's sources with the cross compiler.
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
foreach(library gtest gtest_main gmock gmock_main)
  if(NOT TARGET GTest::${library})
    add_library(GTest::${library} ALIAS ${library})
  endif()
endforeach()

# A player's executable carries no debug sections (7 MB with them, under 3 MB without).
add_link_options($<$<CONFIG:Release,MinSizeRel>:-s>)

# Test executables are listed when the tests run, not at build time: under Wine a listing costs seconds.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

# Build-time tools run on this machine, so they are built with the host's compiler.
set(PNJ_EMBED_ASSETS "${CMAKE_BINARY_DIR}/host-tools/embed-assets")
add_custom_command(
  OUTPUT "${PNJ_EMBED_ASSETS}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/host-tools"
  COMMAND c++ -std=c++2b -O2 -o "${PNJ_EMBED_ASSETS}" "${PROJECT_SOURCE_DIR}/tools/embed-assets/embed_assets.cpp" -lbrotlienc
  DEPENDS "${PROJECT_SOURCE_DIR}/tools/embed-assets/embed_assets.cpp"
  COMMENT "Building embed-assets for this machine"
  VERBATIM)
add_custom_target(embed-assets-host DEPENDS "${PNJ_EMBED_ASSETS}")
