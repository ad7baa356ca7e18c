#pragma once
#include <string>

namespace fixtures {
// Text of tests/fiscal_documents/fixtures/<name>, byte for byte.
std::string load(const std::string& name);
} // namespace fixtures
