# Run by CTest (from each test executable's include file) when the executable is newer than
# its list of tests: asks the executable for its cases (--gtest_list_tests) and writes one
# CTest test per test suite, "<executable>:<Suite>", running that suite's cases in one
# process (--gtest_filter=<Suite>.*). Every case still gets its own fixture (a fresh copy of
# the demo database, fresh windows) and gtest reports each failing case by name in the
# test's output; what the cases of a suite share is the process start, which costs more than
# most cases. The suites of KORVA_TEST_PER_CASE get one test per case instead,
# "<executable>:<Suite>.<Case>" (--gtest_filter=<Suite>.<Case>). Inputs: KORVA_TEST_EXE,
# KORVA_TEST_NAME, KORVA_TEST_DIR, KORVA_TEST_LIST (the file written), KORVA_TEST_TIMEOUT,
# KORVA_TEST_SKIP_CODE, KORVA_TEST_PER_CASE, KORVA_TEST_SERVER (each test again as
# "<test>@servidor", labelled "servidor", on the server engine: KORVA_TEST_ENGINE=server),
# KORVA_TEST_SERVER_SUITES (when it names any, only these suites, "Suite", or cases of a suite,
# "Suite.Case" gtest patterns, run on the server; "-Suite" leaves a suite out).

set(_out "")
execute_process(COMMAND "${KORVA_TEST_EXE}" --gtest_list_tests
  WORKING_DIRECTORY "${KORVA_TEST_DIR}"
  OUTPUT_VARIABLE _listing ERROR_VARIABLE _errors RESULT_VARIABLE _rc TIMEOUT 120)
if(NOT _rc EQUAL 0)
  # A test that fails and shows why, instead of silently running nothing.
  string(APPEND _out "add_test([==[${KORVA_TEST_NAME}:listagem]==] [==[${KORVA_TEST_EXE}]==] --gtest_list_tests)\n"
                     "set_tests_properties([==[${KORVA_TEST_NAME}:listagem]==] PROPERTIES"
                     " WORKING_DIRECTORY [==[${KORVA_TEST_DIR}]==] ENVIRONMENT QT_QPA_PLATFORM=offscreen)\n")
else()
  string(REPLACE ";" "\\;" _listing "${_listing}")
  string(REPLACE "\n" ";" _lines "${_listing}")
  set(_suite "")
  set(_perCase FALSE)
  foreach(_line IN LISTS _lines)
    # Suites start in the first column ("Suite." or "Prefix/Suite.  # TypeParam = ..."),
    # their cases are indented ("  Case" or "  Case/0  # GetParam() = ...").
    set(_filter "")
    if(_line MATCHES "^([^ #][^ ]*)\\.( |$)")
      set(_suite "${CMAKE_MATCH_1}")
      set(_perCase FALSE)
      list(FIND KORVA_TEST_PER_CASE "${_suite}" _own)
      if(_suite MATCHES "^DISABLED_" OR _suite MATCHES "/DISABLED_")
        # not run
      elseif(NOT _own EQUAL -1)
        set(_perCase TRUE)
      else()
        set(_filter "${_suite}.*")
        set(_test "${KORVA_TEST_NAME}:${_suite}")
      endif()
    elseif(_perCase AND _line MATCHES "^  ([^ #][^ ]*)")
      set(_case "${CMAKE_MATCH_1}")
      if(NOT _case MATCHES "^DISABLED_")
        set(_filter "${_suite}.${_case}")
        set(_test "${KORVA_TEST_NAME}:${_suite}.${_case}")
      endif()
    endif()
    if(NOT _filter STREQUAL "")
      string(APPEND _out
        "add_test([==[${_test}]==] [==[${KORVA_TEST_EXE}]==] [==[--gtest_filter=${_filter}]==])\n"
        "set_tests_properties([==[${_test}]==] PROPERTIES WORKING_DIRECTORY [==[${KORVA_TEST_DIR}]==]"
        " ENVIRONMENT [==[QT_QPA_PLATFORM=offscreen;KORVA_TEST_SKIP_CODE=${KORVA_TEST_SKIP_CODE}]==]"
        " TIMEOUT ${KORVA_TEST_TIMEOUT} SKIP_RETURN_CODE ${KORVA_TEST_SKIP_CODE})\n")
      set(_serverFilter "${_filter}")
      set(_named_in "")
      set(_named_out "")
      foreach(_named IN LISTS KORVA_TEST_SERVER_SUITES)
        if(_named MATCHES "^-(.*)$")
          list(APPEND _named_out "${CMAKE_MATCH_1}")
        else()
          list(APPEND _named_in "${_named}")
        endif()
      endforeach()
      if(KORVA_TEST_SERVER AND NOT _named_in STREQUAL "")
        set(_serverFilter "")
        foreach(_named IN LISTS _named_in)
          if(_named STREQUAL _suite)
            set(_serverFilter "${_filter}")
            break()
          endif()
          string(LENGTH "${_suite}." _prefix)
          string(SUBSTRING "${_named}" 0 ${_prefix} _head)
          if(_head STREQUAL "${_suite}.")
            if(_serverFilter STREQUAL "")
              set(_serverFilter "${_named}")
            else()
              set(_serverFilter "${_serverFilter}:${_named}")
            endif()
          endif()
        endforeach()
      endif()
      list(FIND _named_out "${_suite}" _left_out)
      if(NOT _left_out EQUAL -1)
        set(_serverFilter "")
      endif()
      if(KORVA_TEST_SERVER AND NOT _serverFilter STREQUAL "")
        string(APPEND _out
          "add_test([==[${_test}@servidor]==] [==[${KORVA_TEST_EXE}]==] [==[--gtest_filter=${_serverFilter}]==])\n"
          "set_tests_properties([==[${_test}@servidor]==] PROPERTIES WORKING_DIRECTORY [==[${KORVA_TEST_DIR}]==]"
          " ENVIRONMENT [==[QT_QPA_PLATFORM=offscreen;KORVA_TEST_SKIP_CODE=${KORVA_TEST_SKIP_CODE};KORVA_TEST_ENGINE=server]==]"
          " LABELS servidor TIMEOUT ${KORVA_TEST_TIMEOUT} SKIP_RETURN_CODE ${KORVA_TEST_SKIP_CODE})\n")
      endif()
    endif()
  endforeach()
endif()
file(WRITE "${KORVA_TEST_LIST}" "${_out}")
