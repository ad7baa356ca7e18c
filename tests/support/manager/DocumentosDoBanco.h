#pragma once
// What korva-manager-demo answers for a key it was not sent: the document as the demo
// database has it (a point-of-sale coupon, a CT-e or an NF-e the company issued, or a
// document the company received and stored), or nothing.
#include "tests/support/manager/FakeManager.h"

#include <optional>

namespace platform::db {
class Connection;
}

namespace korva::test {

std::optional<DocumentoManager> DocumentoDoBanco(platform::db::Connection& c, const QString& chave);

} // namespace korva::test
