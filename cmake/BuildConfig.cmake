# Generates pnj/build_config.hpp from the build settings document.
# Any member may be overridden at configure time with -DPNJ_<MEMBER>=value (release builds pass the real endpoints and key).
file(READ "${PNJ_ENDPOINTS_JSON}" _pnj_settings)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PNJ_ENDPOINTS_JSON}")

set(_pnj_members appIdentifier productName version apiBaseUrl lookRendererBase portraitCacheBase
    updateFeedEndpoint downloadPageUrl makerHost updaterPublicKey)
set(_pnj_lines "")
foreach(_member IN LISTS _pnj_members)
  string(JSON _value GET "${_pnj_settings}" "${_member}")
  if(DEFINED PNJ_${_member})
    set(_value "${PNJ_${_member}}")
  endif()
  string(REGEX REPLACE "([A-Z])" "_\\1" _snake "${_member}")
  string(TOLOWER "${_snake}" _snake)
  string(REPLACE "\\" "\\\\" _escaped "${_value}")
  string(REPLACE "\"" "\\\"" _escaped "${_escaped}")
  string(APPEND _pnj_lines "inline constexpr std::string_view ${_snake} = \"${_escaped}\";\n")
  set(PNJ_SETTING_${_member} "${_value}")
endforeach()

set(PNJ_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
file(MAKE_DIRECTORY "${PNJ_GENERATED_DIR}/pnj")
file(CONFIGURE OUTPUT "${PNJ_GENERATED_DIR}/pnj/build_config.hpp" CONTENT
"// Generated from config/endpoints.json at configure time; do not edit.
#pragma once
#include <string_view>

namespace pnj::build_config {
${_pnj_lines}}
" @ONLY)

add_library(pnj_build_config INTERFACE)
target_include_directories(pnj_build_config INTERFACE "${PNJ_GENERATED_DIR}")
