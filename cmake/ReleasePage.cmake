# A release build's page: Vite builds it with the release endpoints into this build folder, and
# that is the page the executable embeds (ui/dist stays the development page).
find_program(PNJ_NPX npx REQUIRED)
set(PNJ_PAGE_DIST "${CMAKE_BINARY_DIR}/page")
file(GLOB_RECURSE _pnj_page_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/ui/*")
list(FILTER _pnj_page_sources EXCLUDE REGEX "/ui/dist/|\\.test\\.tsx?$")
add_custom_command(
  OUTPUT "${PNJ_PAGE_DIST}/index.html"
  COMMAND "${CMAKE_COMMAND}" -E env NODE_ENV=production "PNJ_API_BASE_URL=${PNJ_SETTING_apiBaseUrl}"
          "PNJ_PORTRAIT_CACHE_BASE=${PNJ_SETTING_portraitCacheBase}"
          "${PNJ_NPX}" vite build --logLevel warn --outDir "${PNJ_PAGE_DIST}" --emptyOutDir
  WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}"
  DEPENDS ${_pnj_page_sources} "${CMAKE_SOURCE_DIR}/vite.config.ts" "${CMAKE_SOURCE_DIR}/package-lock.json"
          "${PNJ_ENDPOINTS_JSON}"
  COMMENT "Building the page with the release endpoints"
  VERBATIM)
add_custom_target(pnj_release_page DEPENDS "${PNJ_PAGE_DIST}/index.html")
