#include "tests/fiscal_documents/readers/Fixtures.h"

#include "tests/support/TestSupport.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fixtures {

std::string load(const std::string& name)
{
    const std::string path = korva::test::sourceDir().toStdString() + "/tests/fiscal_documents/fixtures/" + name;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("fixture not found: " + path);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace fixtures
