#pragma once
// Incoming invoices in bulk for the list benchmark: both demo companies, every status,
// entry dates spread over the last `dias` days, suppliers and categories of the demo data.
#include "platform/db/Connection.h"

namespace bench_nota_entrada {

void GeraNotasEntrada(platform::db::Connection& c, int quantidade, int dias);

} // namespace bench_nota_entrada
