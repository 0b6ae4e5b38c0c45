# Windows system services: text conversion, folders, durable files and the process's facts in the
# portable core; clipboard, URL opener, display language, global shortcut and single instance in
# the platform library.
target_sources(pnj_core PRIVATE
  "${CMAKE_CURRENT_LIST_DIR}/wide_text.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/folders_windows.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/durable_file_windows.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/runtime_windows.cpp"
)
target_link_libraries(pnj_core PUBLIC shell32 ole32)

target_sources(pnj_platform PRIVATE
  "${CMAKE_CURRENT_LIST_DIR}/message_window_windows.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/services_windows.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/global_shortcut_windows.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/single_instance_windows.cpp"
)
target_link_libraries(pnj_platform PUBLIC user32 advapi32 shell32)

# Run under Wine. The shortcut and clipboard cases need an X display (Xvfb) and skip without one.
add_executable(pnj_windows_services_tests
  "${PROJECT_SOURCE_DIR}/tests/windows/wide_text_test.cpp"
  "${PROJECT_SOURCE_DIR}/tests/windows/durable_file_test.cpp"
  "${PROJECT_SOURCE_DIR}/tests/windows/services_test.cpp"
  "${PROJECT_SOURCE_DIR}/tests/windows/single_instance_test.cpp"
)
target_link_libraries(pnj_windows_services_tests PRIVATE pnj_platform GTest::gtest_main)
gtest_discover_tests(pnj_windows_services_tests DISCOVERY_MODE PRE_TEST)
