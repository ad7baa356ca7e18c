#pragma once
// Test-only passwords of the demo users (KORVA, OPERADOR, SUPERVISOR) and of the role
// KORVA_USER: the demo builder and the fixture must agree on them.
#include "bizdb/BizDb.h"

namespace korva::test {

inline bizdb::DemoLogins testLogins()
{
    return {QStringLiteral("korva-teste"), QStringLiteral("operador-teste"), QStringLiteral("PAPEL0DE0TESTE0KORVA0USER0000"),
            QStringLiteral("supervisor-teste")};
}

} // namespace korva::test
