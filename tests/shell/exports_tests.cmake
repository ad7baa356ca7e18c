# shell_core_tests: the module's start-up, hand-over and shut-down, the data module, the
# error dialog and the login confirmation, in-process; and the built module loaded with
# QLibrary as the host loads it.
korva_test(shell_core_tests SOURCES
  datamodule_fixture.cpp
  exports_test.cpp
  datamodule_test.cpp
  LINK korva_module_core)
