# A cached one-row lookup through Connection/Statement against the raw SQLite C API.
korva_bench(db_engine_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine_bench.cpp LINK korva_db)
