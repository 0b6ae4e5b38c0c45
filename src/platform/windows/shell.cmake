# The Windows shell: window, message loop, WebView2 host and the command bridge over it.
option(PNJ_ALLOW_PAGE_PROBE "Let PNJ_WEBVIEW_PROBE name a script run in the page before its own (benchmarks; development builds)" ON)

add_custom_command(
  OUTPUT "${PNJ_SHELL_SCRIPTS_CPP}"
  COMMAND "${PNJ_EMBED_ASSETS}" "${PNJ_SHELL_SCRIPTS_CPP}" shell_scripts --file /bridge.js "${CMAKE_CURRENT_LIST_DIR}/bridge.js"
  DEPENDS "${PNJ_EMBED_ASSETS}" "${CMAKE_CURRENT_LIST_DIR}/bridge.js"
  COMMENT "Embedding the shell's scripts")

target_sources(pnj_platform PRIVATE
  "${CMAKE_CURRENT_LIST_DIR}/shell_windows.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/web_view_bridge_windows.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/webview2_host_windows.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/missing_runtime_message_windows.cpp"
  "${PNJ_SHELL_SCRIPTS_CPP}"
)
target_link_libraries(pnj_platform PUBLIC pnj_webview2_sdk shlwapi user32 gdi32 shell32)
target_compile_options(pnj_platform PRIVATE -Wno-unknown-pragmas)
# Development builds only: PNJ_WEBVIEW_FAKE plays a scripted page instead of WebView2.
if(PNJ_ALLOW_PAGE_PROBE)
  target_sources(pnj_platform PRIVATE "${CMAKE_CURRENT_LIST_DIR}/fake_web_view_windows.cpp")
  target_compile_definitions(pnj_platform PRIVATE PNJ_ALLOW_PAGE_PROBE=1)
endif()

# Under Wine: the bridge against the fake web view, the missing-runtime dialog's texts, and the
# window with its close handshake (those cases need an X display and skip without one).
add_executable(pnj_shell_windows_tests
  "${PROJECT_SOURCE_DIR}/tests/windows/bridge_web_view_test.cpp"
  "${PROJECT_SOURCE_DIR}/tests/windows/shell_missing_runtime_test.cpp"
  "${PROJECT_SOURCE_DIR}/tests/windows/shell_window_test.cpp"
)
if(NOT PNJ_ALLOW_PAGE_PROBE)
  target_sources(pnj_shell_windows_tests PRIVATE "${CMAKE_CURRENT_LIST_DIR}/fake_web_view_windows.cpp")
endif()
target_link_libraries(pnj_shell_windows_tests PRIVATE pnj_platform GTest::gtest_main)
gtest_discover_tests(pnj_shell_windows_tests DISCOVERY_MODE PRE_TEST)
# The WebView2 host imports the loader, which Windows looks for beside the executable.
add_custom_command(TARGET pnj_shell_windows_tests POST_BUILD
  COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${PNJ_WEBVIEW2_LOADER_DLL}" "$<TARGET_FILE_DIR:pnj_shell_windows_tests>/WebView2Loader.dll")
