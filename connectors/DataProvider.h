#pragma once
// The seven remote data-provider operations that the business system's application
// servers publish in front of their own operations.
#include "platform/soap/Registry.h"

#include <vector>

namespace connectors {

std::vector<platform::soap::OperationDecl> OperacoesDataProvider();

} // namespace connectors
