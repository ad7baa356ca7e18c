# Datasets: event core, queries with cached updates, memory tables, stored procedures.
korva_test(db_dataset_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/dataset_events_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dataset_cached_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/query_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/memtable_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/storedproc_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rowstore_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/vector_state_test.cpp
  LINK korva_db)
