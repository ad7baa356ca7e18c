# The connection, the Oracle dialect and the Oracle function library of korva_db.
target_sources(korva_db PRIVATE
  Connection.cpp ConnectionPrivate.h Statement.cpp Database.cpp
  DialectTokens.cpp DialectTokens.h Dialect.cpp Dialect.h DialectTree.cpp DialectTree.h
  DialectTranslator.h DialectNames.cpp DialectLevel.cpp DialectConversions.cpp DialectKinds.cpp
  DialectStatements.cpp DialectArguments.cpp
  OracleDate.cpp OracleDate.h OracleFormat.cpp OracleFormat.h
  OracleFunctions.cpp OracleLibrary.cpp VectorState.cpp VectorState.h)
