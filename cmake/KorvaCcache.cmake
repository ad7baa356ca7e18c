# Use ccache when it is on the machine (KORVA_REQUIRE_CCACHE, set by the dev preset: it must
# be). The sloppiness settings let ccache serve objects compiled with our shared precompiled
# headers; the base folder (the checkout, unless CCACHE_BASEDIR says otherwise) makes the
# paths it hashes relative, so that two checkouts of the tree share their objects.
option(KORVA_REQUIRE_CCACHE "Fail the configuration when ccache is not installed" OFF)
find_program(KORVA_CCACHE ccache)
if(KORVA_REQUIRE_CCACHE AND NOT KORVA_CCACHE)
  message(FATAL_ERROR "ccache not found: install it (scripts/install-deps.sh) or use the release preset")
endif()
if(KORVA_CCACHE)
  set(_env "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime")
  if("$ENV{CCACHE_BASEDIR}" STREQUAL "")
    list(APPEND _env "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}")
  endif()
  set(_launcher ${CMAKE_COMMAND} -E env ${_env} ${KORVA_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
  message(STATUS "ccache: ${KORVA_CCACHE}")
endif()
