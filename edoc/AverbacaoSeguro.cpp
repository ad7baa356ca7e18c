/*
 * Reads the insurer's XML reply in two steps: the text becomes a small tree of elements with
 * upper-case names, then the record is filled from the branch that fits the kind of reply. The
 * kind is chosen by searching the raw text, and the tree must then hold that element directly
 * under its root. A reply that fails one of these structural checks leaves as platform::db::Error
 * before a record is returned, while a missing detail field only stays empty.
 */
#include "edoc/AverbacaoSeguro.h"

#include "platform/db/Errors.h"

#include <QMap>
#include <QXmlStreamReader>

#include <memory>
#include <vector>

namespace edoc {

namespace {

// A small element tree of the reply, names upper case.
struct NoAverbacao {
    // texto holds only the characters directly inside this element; those of a nested element go
    // to that child.
    QString nome, texto;
    std::vector<std::unique_ptr<NoAverbacao>> filhos;
    // Looks at direct children only and takes the first of several with the same name. n must be
    // upper case, as the stored names are. The tree keeps ownership of the result.
    const NoAverbacao* filho(const char* n) const
    {
        for (const auto& f : filhos)
            if (f->nome == QLatin1String(n))
                return f.get();
        return nullptr;
    }
    // A missing element and an empty one both give an empty string, so optional details never
    // raise.
    QString textoDe(const char* n) const
    {
        const NoAverbacao* f = filho(n);
        return f ? f->texto.trimmed() : QString();
    }
};

std::unique_ptr<NoAverbacao> leArvoreAverbacao(const QString& xml)
{
    QXmlStreamReader r(xml);
    std::unique_ptr<NoAverbacao> raiz;
    // The open elements, innermost last. The raw pointers stay valid while filhos grows, because a
    // vector that reallocates moves the unique_ptrs and not the nodes.
    std::vector<NoAverbacao*> pilha;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            auto no = std::make_unique<NoAverbacao>();
            no->nome = r.name().toString().toUpper();
            // Taken before the move below, which leaves no null.
            NoAverbacao* p = no.get();
            if (pilha.empty())
                raiz = std::move(no);
            else
                pilha.back()->filhos.push_back(std::move(no));
            pilha.push_back(p);
        } else if (r.isEndElement()) {
            pilha.pop_back();
        } else if (r.isCharacters() && !pilha.empty()) {
            // Appended, since the reader may deliver one element's text in several pieces.
            // Indentation between elements is collected too and is trimmed in textoDe.
            pilha.back()->texto += r.text();
        }
    }
    if (r.hasError() || !raiz)
        throw platform::db::Error(QStringLiteral("Retorno da averbação inválido: ") + (r.hasError() ? r.errorString() : QStringLiteral("vazio")));
    return raiz;
}

} // namespace

TXMLAverbacao lerRetornoAverbacao(const QString& xml)
{
    TXMLAverbacao r;
    r.XML = xml;
    const QString maiusculo = xml.toUpper();
    const char* tipo = maiusculo.contains(QLatin1String("<AVERBADO>")) ? "AVERBADO"
                       : maiusculo.contains(QLatin1String("<TESTE>"))  ? "TESTE"
                                                                       : "ERRO";
    const std::unique_ptr<NoAverbacao> raiz = leArvoreAverbacao(xml);
    const NoAverbacao* no = raiz->filho(tipo);
    if (!no)
        throw platform::db::Error(QStringLiteral("Retorno da averbação inválido: sem o elemento ") + QLatin1String(tipo));
    r.NumDoc = no->textoDe("NUMDOC");
    r.SerieDoc = no->textoDe("SERIEDOC");
    r.FilialDoc = no->textoDe("FILIALDOC");
    r.CNPJEmissor = no->textoDe("CNPJEMISSOR");
    // Shared by the success elements and by ERRODETALHE, which carry the same PROTOCOLO block. The
    // block must exist; its fields may be empty.
    auto protocolo = [&](const NoAverbacao* de) {
        const NoAverbacao* p = de ? de->filho("PROTOCOLO") : nullptr;
        if (!p)
            throw platform::db::Error(QStringLiteral("Retorno da averbação inválido: sem o elemento PROTOCOLO"));
        r.DataAverbacao = p->textoDe("DATA");
        r.HoraAverbacao = p->textoDe("HORA");
        r.ProtocoloAverbacao = p->textoDe("PROTOCOLONUMERO");
    };
    if (QLatin1String(tipo) != QLatin1String("ERRO")) {
        protocolo(no);
        r.tipoRetorno = QLatin1String(tipo) == QLatin1String("AVERBADO") ? TTipoRetorno::trAverbado : TTipoRetorno::trTeste;
        return r;
    }
    const NoAverbacao* e = no->filho("ERRODETALHE");
    if (!e)
        throw platform::db::Error(QStringLiteral("Retorno da averbação inválido: sem o elemento ERRODETALHE"));
    r.CodigoErro = e->textoDe("CODIGO");
    r.ValorEnviado = e->textoDe("VALORENVIADO");
    r.ValorEsperado = e->textoDe("VALORESPERADO");
    r.Limite = e->textoDe("LIMITE");
    r.DescCompletaErro = e->textoDe("DESCCOMPLETA");
    r.tipoRetorno = TTipoRetorno::trErroAverbacao;
    // The comparison is on text, so "1" does not match. The error fields stay filled beside the
    // protocol, so callers must judge the outcome by tipoRetorno and not by CodigoErro.
    if (r.CodigoErro == QLatin1String("001")) {
        protocolo(e);
        r.tipoRetorno = TTipoRetorno::trAverbado;
    }
    return r;
}

} // namespace edoc
