# korva_fiscal_reader(UNIT <unit> SCHEMA <file.schema> [TEST])
#
# Generates the typed accessors of one reader unit from its schema file (at build time,
# into the build folder) and builds them as the library korva_fiscal_<unit>. Callers
# include "<folder>/<unit>.h", <folder> being the source folder relative to the
# repository (fiscal_documents/procNFe_v400/procNFe_v400.h). Units not marked TEST join
# the version dispatch of fiscal-doc and the fuzz target.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(KORVA_FISCAL_GENERATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/gen_reader.py CACHE INTERNAL "")
set(KORVA_FISCAL_PYTHON ${Python3_EXECUTABLE} CACHE INTERNAL "")

function(korva_fiscal_reader)
  cmake_parse_arguments(A "TEST" "UNIT;SCHEMA" "" ${ARGN})
  if(NOT A_UNIT OR NOT A_SCHEMA)
    message(FATAL_ERROR "korva_fiscal_reader needs UNIT and SCHEMA")
  endif()
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(gen ${CMAKE_CURRENT_BINARY_DIR}/generated)
  set(out ${gen}/${rel})
  set(schema ${CMAKE_CURRENT_SOURCE_DIR}/${A_SCHEMA})
  add_custom_command(
    OUTPUT ${out}/${A_UNIT}.h ${out}/${A_UNIT}.cpp
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
    COMMAND ${KORVA_FISCAL_PYTHON} ${KORVA_FISCAL_GENERATOR} ${schema} ${out} ${rel}/${A_UNIT}.h
    DEPENDS ${schema} ${KORVA_FISCAL_GENERATOR}
    COMMENT "Generating reader unit ${A_UNIT}"
    VERBATIM)
  korva_library(korva_fiscal_${A_UNIT} SOURCES ${out}/${A_UNIT}.cpp PUBLIC_LINK korva_fiscal_binding)
  target_include_directories(korva_fiscal_${A_UNIT} PUBLIC ${gen})
  if(NOT A_TEST)
    set_property(GLOBAL APPEND PROPERTY KORVA_FISCAL_READER_UNITS ${A_UNIT})
    set_property(GLOBAL APPEND PROPERTY KORVA_FISCAL_READER_HEADERS ${rel}/${A_UNIT}.h)
  endif()
endfunction()
