#pragma once
// The support tool fiscal-doc and what it shares with the fuzz target: choosing the
// reader of a processed NF-e or CT-e by root element and layout version.
#include "fiscal_documents/binding/Binding.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace fiscaldoc {

// The reader units of the build, in the order they were added.
const std::vector<const fiscal::ReaderInfo*>& readers();

// The reader for an active document: its root element and namespace name a unit, and the
// root's versao is one of the unit's versions. nullptr when none reads it; version gets
// the root's versao (empty when absent). Adds nothing to the document.
const fiscal::ReaderInfo* readerFor(fiscal::TXMLDocument& doc, std::string* version = nullptr);

// fiscal-doc dump FILE | fiscal-doc get FILE PATH...; returns the exit status:
// 0 done, 1 usage or reading error, 2 not a processed NF-e or CT-e of a supported version.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Load, bind, dump and read one input; any failure must be an XmlError.
void fuzzOne(const std::uint8_t* data, std::size_t size);

} // namespace fiscaldoc
