# Helpers shared by every folder's CMakeLists.txt.
#
#   korva_library(NAME [SHARED] [GUI] SOURCES ... [PUBLIC_LINK ...] [PRIVATE_LINK ...])
#   korva_executable(NAME [GUI] SOURCES ... [LINK ...])
#   korva_test(NAME [GUI] SOURCES ... [LINK ...])      (tests/ only)
#
# GUI targets reuse the precompiled header that holds Qt Widgets; the others reuse the
# core one (standard library and Qt Core). Warnings are on for all of our code.

set(KORVA_WARNINGS -Wall -Wextra)

# The run-time name (soname) of a shared library the linker finds at `library` (a path, or
# a list whose first .so is it): libpq.so.5 for /usr/lib/.../libpq.so. For the libraries a
# layer opens on first use (platform/files/SharedLibrary.h) instead of linking them.
function(korva_soname_of out library)
  set(path "")
  foreach(item IN LISTS library)
    if(item MATCHES "\\.so")
      set(path "${item}")
      break()
    endif()
  endforeach()
  file(REAL_PATH "${path}" real)
  get_filename_component(name "${real}" NAME)
  if(NOT name MATCHES "^(.+\\.so\\.[0-9]+)")
    message(FATAL_ERROR "korva_soname_of: no versioned shared library behind '${library}' (${real})")
  endif()
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

function(korva_pch_targets)
  file(WRITE ${CMAKE_BINARY_DIR}/pch/pch_stub.cpp "// precompiled-header carrier\n")
  add_library(korva_pch_core STATIC ${CMAKE_BINARY_DIR}/pch/pch_stub.cpp)
  target_link_libraries(korva_pch_core PUBLIC Qt6::Core)
  target_compile_options(korva_pch_core PRIVATE ${KORVA_WARNINGS})
  target_precompile_headers(korva_pch_core PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch_core.h)

  add_library(korva_pch_gui STATIC ${CMAKE_BINARY_DIR}/pch/pch_stub.cpp)
  target_link_libraries(korva_pch_gui PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets Qt6::PrintSupport)
  target_compile_options(korva_pch_gui PRIVATE ${KORVA_WARNINGS})
  target_precompile_headers(korva_pch_gui PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch_gui.h)
endfunction()

function(_korva_common target gui)
  target_compile_options(${target} PRIVATE ${KORVA_WARNINGS})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  if(gui)
    target_link_libraries(${target} PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets Qt6::PrintSupport)
    set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM korva_pch_gui)
  else()
    target_link_libraries(${target} PUBLIC Qt6::Core)
    set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM korva_pch_core)
  endif()
endfunction()

function(korva_library name)
  cmake_parse_arguments(A "SHARED;GUI;AUTOMOC" "" "SOURCES;PUBLIC_LINK;PRIVATE_LINK" ${ARGN})
  if(A_SHARED)
    add_library(${name} SHARED ${A_SOURCES})
  else()
    add_library(${name} STATIC ${A_SOURCES})
  endif()
  _korva_common(${name} ${A_GUI})
  if(A_AUTOMOC)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  endif()
  target_link_libraries(${name} PUBLIC ${A_PUBLIC_LINK} PRIVATE ${A_PRIVATE_LINK})
endfunction()

function(korva_executable name)
  cmake_parse_arguments(A "GUI;AUTOMOC" "" "SOURCES;LINK" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  _korva_common(${name} ${A_GUI})
  if(A_AUTOMOC)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  endif()
  target_link_libraries(${name} PRIVATE ${A_LINK})
endfunction()

# One test executable groups the cases of a folder (or of a large part of one). CTest runs
# each of its test suites as one test (a process for the suite's cases, see
# cmake/KorvaTestSuites.cmake); the suites are listed by CTest before each run, not at
# build time. PROCESS_PER_CASE names the suites whose cases each get a process of their own:
# cases that test what a process does once, at its start, and cases long enough apiece that
# they should run side by side. SERVER registers every suite a second time, "<test>@servidor"
# with the label "servidor", run with KORVA_TEST_ENGINE=server: the business-database fixture
# then gives copies of the demo database on the PostgreSQL test server (KORVA_PG_URL); without
# KORVA_PG_URL those tests are skipped. SERVER_SUITES (implies SERVER) limits the second run to
# the suites named ("Suite") or to some of a suite's cases ("Suite.Case", gtest patterns), or
# leaves suites out ("-Suite"): for windows whose other suites only draw and would double the
# test time on the server.
set(KORVA_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/KorvaTestSuites.cmake)
function(korva_test name)
  cmake_parse_arguments(A "GUI;AUTOMOC;SERVER" "" "SOURCES;LINK;PROCESS_PER_CASE;SERVER_SUITES" ${ARGN})
  if(A_SERVER_SUITES)
    set(A_SERVER TRUE)
  endif()
  add_executable(${name} ${A_SOURCES})
  _korva_common(${name} TRUE)
  # The cases' own code needs no -O2 (the layers they call keep it); -O1 builds them a fifth
  # faster and still matches the precompiled header.
  target_compile_options(${name} PRIVATE $<$<CONFIG:Release>:-O1>)
  if(A_AUTOMOC)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  endif()
  target_link_libraries(${name} PRIVATE ${A_LINK} korva_testmain GTest::gtest GTest::gmock)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"set(KORVA_TEST_EXE [==[$<TARGET_FILE:${name}>]==])
set(KORVA_TEST_NAME [==[${name}]==])
set(KORVA_TEST_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(KORVA_TEST_LIST [==[${list_file}]==])
set(KORVA_TEST_TIMEOUT 300)
set(KORVA_TEST_SKIP_CODE 77)
set(KORVA_TEST_PER_CASE [==[${A_PROCESS_PER_CASE}]==])
set(KORVA_TEST_SERVER ${A_SERVER})
set(KORVA_TEST_SERVER_SUITES [==[${A_SERVER_SUITES}]==])
if(EXISTS \"\${KORVA_TEST_EXE}\")
  if(NOT EXISTS \"\${KORVA_TEST_LIST}\" OR \"\${KORVA_TEST_EXE}\" IS_NEWER_THAN \"\${KORVA_TEST_LIST}\"
     OR [==[${KORVA_TEST_SUITES_SCRIPT}]==] IS_NEWER_THAN \"\${KORVA_TEST_LIST}\"
     OR \"\${CMAKE_CURRENT_LIST_FILE}\" IS_NEWER_THAN \"\${KORVA_TEST_LIST}\")
    include([==[${KORVA_TEST_SUITES_SCRIPT}]==])
  endif()
  include(\"\${KORVA_TEST_LIST}\")
else()
  add_test([==[${name}:nao-construido]==] [==[${name}_NOT_BUILT]==])
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
