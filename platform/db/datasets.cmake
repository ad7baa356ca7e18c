# The datasets on top of the connection: fields, the event core, data sources, queries with
# their update objects, memory tables and stored procedures.
target_sources(korva_db PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Field.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Dataset.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DataSource.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Query.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UpdateSql.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MemTable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StoredProc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LocalDate.cpp ${CMAKE_CURRENT_LIST_DIR}/LocalDate.h
  ${CMAKE_CURRENT_LIST_DIR}/RowStore.cpp ${CMAKE_CURRENT_LIST_DIR}/RowStore.h
  ${CMAKE_CURRENT_LIST_DIR}/BlockPool.cpp ${CMAKE_CURRENT_LIST_DIR}/BlockPool.h)
target_link_libraries(korva_db PRIVATE korva_text)
