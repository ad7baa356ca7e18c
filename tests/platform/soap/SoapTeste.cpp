/*
 * Helpers with which the SOAP tests look into written envelopes and build replies. Lookups turn a
 * slash path into an XPath over local names, so a test need not know which prefixes the writer
 * chose. Namespaces are checked apart from that, by resolving an element's prefix through its
 * ancestors.
 */
#include "tests/platform/soap/SoapTeste.h"

#include <sstream>

namespace teste_soap {

namespace {

std::string xpathOf(const std::string& path)
{
    std::string r;
    std::istringstream in(path);
    std::string part;
    while (std::getline(in, part, '/'))
        r += "/*[local-name()='" + part + "']";
    return r;
}

} // namespace

pugi::xml_node Xml::at(const std::string& path) const
{
    return doc.select_node(xpathOf(path).c_str()).node();
}

// Counts matches under all parents that fit the path, not only under the first one.
int Xml::count(const std::string& path) const
{
    return int(doc.select_nodes(xpathOf(path).c_str()).size());
}

std::string localOf(pugi::xml_node n)
{
    const std::string name = n.name();
    const size_t colon = name.find(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

std::string namespaceOf(pugi::xml_node n)
{
    const std::string name = n.name();
    const size_t colon = name.find(':');
    const std::string a = colon == std::string::npos ? "xmlns" : "xmlns:" + name.substr(0, colon);
    // The nearest declaration wins, as XML scoping requires. An undeclared prefix ends at the
    // document node and gives an empty string.
    for (pugi::xml_node p = n; p && p.type() == pugi::node_element; p = p.parent())
        if (pugi::xml_attribute x = p.attribute(a.c_str()))
            return x.value();
    return {};
}

std::string attr(pugi::xml_node n, const std::string& localName)
{
    // An absent attribute and an empty one both come back as an empty string.
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
        const std::string name = a.name();
        const size_t colon = name.find(':');
        if ((colon == std::string::npos ? name : name.substr(colon + 1)) == localName)
            return a.value();
    }
    return {};
}

// body and extraNs are inserted as they are, so they must already be escaped XML. The soap, xsi,
// xsd and SOAP-ENC prefixes are declared here for the body to use; extraNs adds further
// declarations to the root tag.
QByteArray envelope(const std::string& body, const std::string& extraNs)
{
    return QByteArray::fromStdString(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
        "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" " + extraNs + ">"
        "<soap:Body>" + body + "</soap:Body></soap:Envelope>");
}

} // namespace teste_soap
