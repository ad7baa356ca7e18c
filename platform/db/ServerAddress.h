#pragma once
// What the server backend says of an address before and after it tries to connect: where a
// password would sit in it, and a failed connection told in Portuguese (ServerAddress.cpp).
#include <QString>

namespace platform::db {

// Whether the address carries a password: "user:secret@" (whatever the secret holds, "/",
// "@", "?" or "%" included) or a "password=" parameter.
bool addressCarriesPassword(const QString& address);

// A failed connection as the user reads it: what happened and what to do, in Portuguese,
// then libpq's own words for the administrator. `shown` is the address as it may be shown.
QString connectionFailure(const QString& shown, const QString& libpqMessage);

} // namespace platform::db
