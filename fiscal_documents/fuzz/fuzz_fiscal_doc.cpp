// libFuzzer entry: every input is loaded, bound by the reader its root asks for, dumped
// and read along a few paths; anything but a clean XmlError is a finding.
#include "fiscal_documents/FiscalDoc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fiscaldoc::fuzzOne(data, size);
    return 0;
}
