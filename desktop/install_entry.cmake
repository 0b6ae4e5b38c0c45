# Run by `cmake --install`: writes the desktop entry, its Exec line naming the executable just
# installed, into the applications folder below the prefix or, for start at log-in, into the
# user's XDG autostart folder. The variables it fills come from desktop/CMakeLists.txt.

# One argument of an Exec line, as the Desktop Entry Specification asks: quoted when it holds a
# reserved character (a space in the home folder's name, say), then escaped as a string value.
function(pnj_exec_argument text out)
  string(REPLACE "%" "%%" value "${text}")
  if(value MATCHES "[ \t\n\"'\\\\><~|&;$*?#()`]")
    string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" value "${value}")
    string(REPLACE "\\" "\\\\" value "${value}")
    set(value "\"${value}\"")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# The user's autostart folder: $XDG_CONFIG_HOME/autostart, else ~/.config/autostart.
function(pnj_autostart_folder out)
  set(config "$ENV{XDG_CONFIG_HOME}")
  if(NOT IS_ABSOLUTE "${config}")
    set(config "$ENV{HOME}/.config")
  endif()
  set(${out} "${config}/autostart" PARENT_SCOPE)
endfunction()

# where: "applications" or "autostart".
function(pnj_install_entry where)
  if(where STREQUAL "autostart")
    pnj_autostart_folder(folder)
  else()
    set(folder "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${PNJ_DATA_DIR}/applications")
  endif()
  pnj_exec_argument("${CMAKE_INSTALL_PREFIX}/${PNJ_BIN_DIR}/${PNJ_EXECUTABLE}" PNJ_EXEC)
  set(entry "${folder}/${PNJ_APP_ID}.desktop")
  message(STATUS "Installing: ${entry}")
  configure_file("${PNJ_ENTRY_TEMPLATE}" "${entry}" @ONLY)
endfunction()
