/*
 * Answers three questions about a fiscal document held as text: its version, whether it parses as
 * XML, and the CNPJ or CPF numbers of its parties. The version comes from a plain text search for
 * NFE and from the typed CT-e reader for any other especie. The party lookup works on the pugixml
 * tree and ignores namespace prefixes. Its text overload only parses and delegates, so a caller
 * that already has a parsed document can use the other one directly.
 */
#include "fiscal_documents/identificacao/IdentificacaoDocumento.h"

#include "fiscal_documents/procCTe_v200/procCTe_v200.h"

#include <pugixml.hpp>

#include <QByteArray>

#include <cstring>
#include <vector>

QString VersaoDocumento(const QString& texto, const QString& especie)
{
    if (especie.toUpper() == QStringLiteral("NFE")) {
        QString v;
        if (texto.contains(QStringLiteral("versao=\"2.00\"")))
            v = QStringLiteral("2.00");
        else if (texto.contains(QStringLiteral("versao=\"3.10\"")))
            v = QStringLiteral("3.10");
        // Tested apart from the chain above so that 4.00 wins: a text holding both 2.00 and 4.00
        // yields 4.00. With none of the three, the result is empty.
        if (texto.contains(QStringLiteral("versao=\"4.00\"")))
            v = QStringLiteral("4.00");
        return v;
    }
    fiscal::TXMLDocument DocXMLCTe(texto.toStdString());
    DocXMLCTe.SetActive(true);
    return QString::fromStdString(procCTe_v200::GetcteProc(DocXMLCTe)->Get_versao());
}

bool TextoEhXML(const QString& texto)
{
    pugi::xml_document doc;
    const QByteArray utf8 = texto.toUtf8();
    return doc.load_buffer(utf8.constData(), size_t(utf8.size())) && doc.document_element();
}

QStringList DestinatariosDocumento(const QString& texto, const QString& especie)
{
    pugi::xml_document doc;
    const QByteArray utf8 = texto.toUtf8();
    // Text that does not parse gives the same empty list as a document without parties.
    if (!doc.load_buffer(utf8.constData(), size_t(utf8.size())))
        return {};
    return DestinatariosDocumento(doc, especie);
}

QStringList DestinatariosDocumento(const pugi::xml_document& doc, const QString& especie)
{
    auto local = [](const char* nome) {
        const char* dois = std::strchr(nome, ':');
        return QString::fromUtf8(dois ? dois + 1 : nome);
    };
    // The first element of that local name anywhere below n, in document order. The walk
    // keeps its own stack, so no nesting, however deep, can exhaust the program's.
    auto busca = [&](pugi::xml_node n, const QString& nome) {
        std::vector<pugi::xml_node> pilha;
        // Children are pushed last to first so that the first is popped first. Its own children
        // then land above its siblings, which yields document order.
        for (pugi::xml_node c = n.last_child(); c; c = c.previous_sibling())
            pilha.push_back(c);
        while (!pilha.empty()) {
            const pugi::xml_node c = pilha.back();
            pilha.pop_back();
            if (c.type() != pugi::node_element)
                continue;
            // A match returns before its children are pushed, so an outer element wins over a
            // nested one of the same name.
            if (local(c.name()) == nome)
                return c;
            for (pugi::xml_node f = c.last_child(); f; f = f.previous_sibling())
                pilha.push_back(f);
        }
        return pugi::xml_node();
    };
    auto documento = [&](pugi::xml_node parte) {
        // The tag loop is the outer one, so a CNPJ is preferred even where a CPF stands before it.
        // Only direct children count, not numbers nested deeper.
        for (const char* f : {"CNPJ", "CPF"})
            for (pugi::xml_node c = parte.first_child(); c; c = c.next_sibling())
                if (local(c.name()) == QLatin1String(f))
                    return QString::fromUtf8(c.text().get()).trimmed();
        return QString();
    };
    QStringList r;
    const QStringList partes = especie.toUpper() == QStringLiteral("NFE")
                                   ? QStringList{QStringLiteral("dest")}
                                   : QStringList{QStringLiteral("rem"), QStringLiteral("exped"), QStringLiteral("receb"),
                                                 QStringLiteral("dest"), QStringLiteral("toma4")};
    // Results follow the order of partes, not of the document. Parties that are missing or have no
    // number leave no gap, and a number shared by two parties appears twice.
    for (const QString& p : partes)
        if (pugi::xml_node n = busca(doc, p); n)
            if (const QString c = documento(n); !c.isEmpty())
                r << c;
    return r;
}
