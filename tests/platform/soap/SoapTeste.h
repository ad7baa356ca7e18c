#pragma once
// Reading what the client wrote: an envelope parsed with pugixml and looked at by local
// names, and the namespace an element is in.
#include <QByteArray>
#include <QString>

#include <pugixml.hpp>

#include <string>

namespace teste_soap {

struct Xml {
    pugi::xml_document doc;
    explicit Xml(const QByteArray& bytes) { ok = bool(doc.load_buffer(bytes.constData(), size_t(bytes.size()))); }
    explicit Xml(const std::string& bytes) { ok = bool(doc.load_buffer(bytes.data(), bytes.size())); }
    bool ok = false;
    // An XPath over local names: "Envelope/Body/Gravar/pessoa" → the first such element.
    pugi::xml_node at(const std::string& path) const;
    int count(const std::string& path) const;
};

std::string localOf(pugi::xml_node n);
std::string namespaceOf(pugi::xml_node n);   // of the element's own name
std::string attr(pugi::xml_node n, const std::string& localName);   // any prefix

// A whole reply envelope around a body text.
QByteArray envelope(const std::string& body, const std::string& extraNs = {});

} // namespace teste_soap
