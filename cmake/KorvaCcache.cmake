# Use ccache when it is on the machine. The sloppiness settings let ccache serve
# objects compiled with our shared precompiled headers.
find_program(KORVA_CCACHE ccache)
if(KORVA_CCACHE)
  set(_launcher ${CMAKE_COMMAND} -E env
      "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
      ${KORVA_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
  message(STATUS "ccache: ${KORVA_CCACHE}")
endif()
