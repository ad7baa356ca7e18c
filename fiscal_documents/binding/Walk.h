#pragma once
// Walks over a typed tree by its schema tables: the dump of every value present and the
// lookup of one value by path. Neither adds anything to the document.
//
// Paths name the elements from below the root, joined by "/": a list item is written
// "name[i]" (from 0), an attribute "@name" (NFe/infNFe/det[0]/prod/cProd,
// NFe/infNFe/@Id, @versao).
#include "fiscal_documents/binding/Binding.h"

#include <functional>
#include <optional>

namespace fiscal {

// Every leaf and attribute present below root, as reached through the typed members, in
// document order (list items together, where their list is first reached); values as
// read. Members that the document lacks are skipped; elements no member reads, and the
// later occurrences of a single member, are not reached.
void DumpTree(TXMLNode& root, const std::function<void(const std::string& path, const std::string& value)>& out);

// The value at path; nullopt when the document does not hold it. A path that names no
// member of the reader raises XmlError.
std::optional<std::string> ValueAt(TXMLNode& root, std::string_view path);

} // namespace fiscal
