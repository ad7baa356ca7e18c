# The connection, the Oracle dialect and the Oracle function library of korva_db.
target_sources(korva_db PRIVATE
  Connection.cpp ConnectionPrivate.h Database.cpp
  DialectTokens.cpp DialectTokens.h Dialect.cpp Dialect.h
  OracleDate.cpp OracleDate.h OracleFormat.cpp OracleFormat.h
  OracleFunctions.cpp OracleLibrary.cpp VectorState.cpp VectorState.h)
