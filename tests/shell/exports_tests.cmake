# shell_core_tests: the module's start-up, hand-over and shut-down, the data module, the
# error dialog and the login confirmation, in-process; and the built module loaded with
# QLibrary as the host loads it.
korva_test(shell_core_tests SOURCES
  datamodule_fixture.cpp
  exports_test.cpp
  exports_biblioteca_test.cpp
  datamodule_test.cpp
  erro_test.cpp
  login_test.cpp
  shell_bizdb_test.cpp
  LINK korva_module_core korva_module_loader korva_test_bizdb)
add_dependencies(shell_core_tests korvanotaentrada)
target_compile_definitions(shell_core_tests PRIVATE KORVA_MODULE_FILE="$<TARGET_FILE:korvanotaentrada>")
