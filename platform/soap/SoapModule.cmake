# korva_soap_module(MODULE <name> SCHEMA <file.schema> [PARTS <n>] [DEPENDS <files>...])
#
# Generates one SOAP client module from its schema file (at build time, into the build
# folder) and returns its sources in <name>_SOURCES. Callers include "<folder>/<name>.h",
# <folder> being the calling folder's path in the tree (transport_service, connectors); the
# target adds ${CMAKE_CURRENT_BINARY_DIR}/generated to its include path. The field tables may
# be split over PARTS files (default 1) that a build compiles side by side; each part repeats
# the instantiations the tables share. DEPENDS names the schema fragments the schema includes.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(KORVA_SOAP_GENERATOR ${CMAKE_CURRENT_LIST_DIR}/gen_soap_module.py CACHE INTERNAL "")

function(korva_soap_module)
  cmake_parse_arguments(A "" "MODULE;SCHEMA;PARTS" "DEPENDS" ${ARGN})
  if(NOT A_MODULE OR NOT A_SCHEMA)
    message(FATAL_ERROR "korva_soap_module needs MODULE and SCHEMA")
  endif()
  if(NOT A_PARTS)
    set(A_PARTS 1)
  endif()
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/generated/${folder})
  set(extra)
  foreach(f IN LISTS A_DEPENDS)
    list(APPEND extra ${CMAKE_CURRENT_SOURCE_DIR}/${f})
  endforeach()
  set(outputs ${out}/${A_MODULE}.h ${out}/${A_MODULE}_reg.cpp)
  foreach(i RANGE 1 ${A_PARTS})
    list(APPEND outputs ${out}/${A_MODULE}_types${i}.cpp)
  endforeach()
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
    COMMAND ${Python3_EXECUTABLE} ${KORVA_SOAP_GENERATOR} ${CMAKE_CURRENT_SOURCE_DIR}/${A_SCHEMA} ${out}
            ${folder}/${A_MODULE}.h ${A_PARTS}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${A_SCHEMA} ${extra} ${KORVA_SOAP_GENERATOR}
    COMMENT "Generating SOAP module ${folder}/${A_MODULE}"
    VERBATIM)
  list(FILTER outputs INCLUDE REGEX "\\.cpp$")
  # Tables and registration code that run once per load: light optimisation keeps the
  # generated units from weighing on the build. The debug level stays the build's own, or the
  # precompiled header would not be used for them.
  set_source_files_properties(${outputs} PROPERTIES COMPILE_OPTIONS "-O1")
  set(${A_MODULE}_SOURCES ${outputs} PARENT_SCOPE)
endfunction()
