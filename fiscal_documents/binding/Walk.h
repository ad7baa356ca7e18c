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

// Every leaf and attribute present below root, in schema order, as reached through the
// typed members; values as read. Members that the document lacks are skipped.
void DumpTree(TXMLNode& root, const std::function<void(const std::string& path, const std::string& value)>& out);

// The value at path; nullopt when the document does not hold it. A path that names no
// member of the reader raises XmlError.
std::optional<std::string> ValueAt(TXMLNode& root, std::string_view path);

} // namespace fiscal
