/*
 * Forwards a file name to the shared loader, with the folder fixed to fixtures.
 */
#include "tests/fiscal_documents/readers/Fixtures.h"

#include "tests/fiscal_documents/support/ReaderFixture.h"

namespace fixtures {

std::string load(const std::string& name)
{
    return readerfixture::load("fixtures", name);
}

} // namespace fixtures
