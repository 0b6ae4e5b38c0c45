# The window inspector: a console program the Windows end-to-end tests (e2e/windows) run under
# Wine beside the overlay, to read its windows' styles, opacity and texts and to act on them as
# the desktop would (the Ctrl+Alt+P chord, a close request, a move, a log-off).
add_executable(pnj-window-inspector "${CMAKE_CURRENT_LIST_DIR}/window_inspector.cpp")
target_link_libraries(pnj-window-inspector PRIVATE pnj_platform)
set_target_properties(pnj-window-inspector PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")
