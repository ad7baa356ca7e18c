# Opening a large query into a dataset and reading every field, against a raw SQLite loop.
korva_bench(db_datasets_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/datasets_bench.cpp LINK korva_db)
