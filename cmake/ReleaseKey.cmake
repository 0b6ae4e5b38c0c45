# Whether a text is a minisign public key as the updater reads it: the base64 text of a whole
# .pub file, that is an "untrusted comment: " line and the key line ("Ed", an 8-byte key id and a
# 32-byte Ed25519 key, in base64), "\n" or "\r\n" line endings, the last one optional. The same
# rule as the updater's own reader. The length of the text is not fixed: minisign writes the key
# id in the comment without its leading zeros, and the comment is free text anyway.
#
#   pnj_minisign_public_key_fault(<text> <out>): <out> is empty for a key, else why not.
#   cmake -DPNJ_KEY_TEXT=<text> -P cmake/ReleaseKey.cmake: the same, failing with the reason.

set(_pnj_base64_alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")

# Strict base64 with padding, as the updater decodes it. <out> is the decoded text, or empty
# with <fault> set; a NUL byte is a fault too, as a CMake string cannot hold one.
function(_pnj_decode_base64_text text out fault)
  set(${out} "" PARENT_SCOPE)
  string(LENGTH "${text}" length)
  math(EXPR remainder "${length} % 4")
  if(length EQUAL 0 OR NOT remainder EQUAL 0 OR NOT text MATCHES "^[A-Za-z0-9+/]*(|[A-Za-z0-9+/]=|==)$")
    set(${fault} "its text is not base64" PARENT_SCOPE)
    return()
  endif()
  string(REGEX REPLACE "=+$" "" digits "${text}")
  string(LENGTH "${digits}" digit_count)
  set(decoded "")
  set(bits 0)
  set(bit_count 0)
  math(EXPR last "${digit_count} - 1")
  foreach(index RANGE ${last})
    string(SUBSTRING "${digits}" ${index} 1 digit)
    string(FIND "${_pnj_base64_alphabet}" "${digit}" value)
    math(EXPR bits "((${bits} << 6) | ${value}) & 4095")
    math(EXPR bit_count "${bit_count} + 6")
    if(bit_count GREATER_EQUAL 8)
      math(EXPR bit_count "${bit_count} - 8")
      math(EXPR byte "(${bits} >> ${bit_count}) & 255")
      if(byte EQUAL 0)
        set(${fault} "its text holds a NUL byte" PARENT_SCOPE)
        return()
      endif()
      string(ASCII ${byte} character)
      string(APPEND decoded "${character}")
    endif()
  endforeach()
  math(EXPR left_over "${bits} & ((1 << ${bit_count}) - 1)")
  if(NOT left_over EQUAL 0)
    set(${fault} "its text is not base64" PARENT_SCOPE)
    return()
  endif()
  set(${out} "${decoded}" PARENT_SCOPE)
  set(${fault} "" PARENT_SCOPE)
endfunction()

function(pnj_minisign_public_key_fault text out)
  string(STRIP "${text}" text)
  _pnj_decode_base64_text("${text}" file fault)
  if(fault)
    set(${out} "${fault}" PARENT_SCOPE)
    return()
  endif()
  if(NOT file MATCHES "^untrusted comment: [^\n]*\n([^\n]*)\n?$")
    set(${out} "it is not the two lines of a .pub file" PARENT_SCOPE)
    return()
  endif()
  string(REGEX REPLACE "\r$" "" key_line "${CMAKE_MATCH_1}")
  string(LENGTH "${key_line}" key_length)
  # 42 bytes are 56 digits without padding; "Ed" and the id's first bits make "RW" and Q to T.
  if(NOT key_length EQUAL 56 OR NOT key_line MATCHES "^RW[Q-T][A-Za-z0-9+/]*$")
    set(${out} "its key line is not an Ed25519 minisign key" PARENT_SCOPE)
    return()
  endif()
  set(${out} "" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  pnj_minisign_public_key_fault("${PNJ_KEY_TEXT}" _pnj_fault)
  if(_pnj_fault)
    message(FATAL_ERROR "not a minisign public key: ${_pnj_fault}")
  endif()
endif()
