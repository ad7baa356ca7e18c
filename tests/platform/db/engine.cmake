# The connection and the Oracle dialect.
korva_test(db_engine_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/dialect_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/engine_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/oracle_rules_test.cpp
  LINK korva_db)
