# The build settings of the store promotion and the edition units made from
# them: one small library per edition, holding RefsANDROID's flags, the
# addresses, the store token and the question table.

set(FUMBO_ALL_EDITION_FLAGS isANDROID isTROVEL isKELDRIX isNUVASH isJORB isWIMSEL isPLONDER)

# fumbo_add_edition(TARGET FLAGS SERVER PROBE TOKEN QUESTIONS): FLAGS is a
# comma-separated list of the flags that are set.
function(fumbo_add_edition target flags server probe token questions)
  string(REPLACE "," ";" wanted "${flags}")
  set(set_flags "")
  foreach(flag IN LISTS wanted)
    string(STRIP "${flag}" flag)
    if(flag STREQUAL "")
      continue()
    endif()
    if(NOT flag IN_LIST FUMBO_ALL_EDITION_FLAGS)
      message(FATAL_ERROR "FUMBO_EDITION_FLAGS: unknown flag \"${flag}\" "
                          "(known: ${FUMBO_ALL_EDITION_FLAGS})")
    endif()
    list(APPEND set_flags ${flag})
  endforeach()
  foreach(flag IN LISTS FUMBO_ALL_EDITION_FLAGS)
    if(flag IN_LIST set_flags)
      set(FUMBO_${flag} true)
    else()
      set(FUMBO_${flag} false)
    endif()
  endforeach()
  if(NOT server MATCHES "^https?://[A-Za-z0-9.-]+(:[0-9]+)?$")
    message(FATAL_ERROR "FUMBO_STORE_SERVER must be a scheme and a host, such as "
                        "http://apps.example.com (got \"${server}\")")
  endif()
  if(NOT probe MATCHES "^https?://[A-Za-z0-9._~:/?#@!$&'()*+,;=%-]+$")
    message(FATAL_ERROR "FUMBO_PROBE_URL must be an http:// or https:// address (got \"${probe}\")")
  endif()
  if(FUMBO_isPLONDER)
    if(NOT token MATCHES "^[0-9a-f]+$")
      message(FATAL_ERROR "The PLONDER edition needs the local store service's access token: "
                          "configure with -DFUMBO_STORE_TOKEN=<32 lower-case hexadecimal digits>")
    endif()
    string(LENGTH "${token}" length)
    if(NOT length EQUAL 32)
      message(FATAL_ERROR "FUMBO_STORE_TOKEN must be 32 lower-case hexadecimal digits "
                          "(it has ${length} characters)")
    endif()
  else()
    set(token "")  # an edition without the store view holds no token
  endif()
  if(NOT EXISTS "${questions}")
    message(FATAL_ERROR "FUMBO_QUESTION_TABLE: no file ${questions}")
  endif()
  set(FUMBO_EDITION_SERVER "${server}")
  set(FUMBO_EDITION_PROBE "${probe}")
  set(FUMBO_EDITION_TOKEN "${token}")
  set(FUMBO_EDITION_QUESTIONS "${questions}")
  set(unit "${CMAKE_BINARY_DIR}/editions/${target}.cpp")
  configure_file("${CMAKE_SOURCE_DIR}/promotion/edition.cpp.in" "${unit}" @ONLY)
  add_library(${target} STATIC "${unit}")
endfunction()
