# Run at build time: writes the SHA-256 of the demo builder (BUILDER) into KEY. The fixture
# names the shared demo database after it, so a builder with other schema, rows or routines
# builds a new one and an unchanged relink keeps the one there is.
file(SHA256 "${BUILDER}" hash)
if(EXISTS "${KEY}")
  file(READ "${KEY}" old)
  string(STRIP "${old}" old)
  if(old STREQUAL hash)
    file(TOUCH "${KEY}")
    return()
  endif()
endif()
file(WRITE "${KEY}.tmp" "${hash}\n")
file(RENAME "${KEY}.tmp" "${KEY}")
