/*
 * Composes small NF-e and CT-e documents as text and loads one into a mapping window owned by the
 * test. The item helpers feed nfe(), cte() stands alone, and janela() takes either result together
 * with an Abertura holding the header values. The kind in Abertura has to match the XML, since
 * nothing here compares them. janela() also writes the document kind through EspecieDocumento(),
 * outside the window, so opening a second window of another kind changes it for the first.
 */
#pragma once
// A third mapping window holding one document, prepared the way its load leaves it
// (document kind, supplier, states, memory tables open, Confere set), for the tests of the
// mapping pass and its supporting routines.
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"

#include "platform/ui/DbControls.h"
#include "platform/ui/NumEdit.h"

#include <QDate>
#include <memory>
#include <string>

namespace xml_import_teste {

inline const QDate antesDasRegras{2023, 6, 1};   // before the demo's automatic entry taxation
inline const QDate comRegras{2025, 6, 1};

// The defaults describe an NF-e from a supplier in MS, the same state janela() gives the company;
// a test of an interstate entry has to change uf.
struct Abertura {
    const char* especie = "NFE";
    double fornecedor = 102;
    double entidade = 5;
    QString uf = QStringLiteral("MS");
    int categoria = 2;
    QDate entrada = antesDasRegras;
};

inline std::unique_ptr<TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo> janela(const std::string& xml, const Abertura& a = {})
{
    auto w = std::make_unique<TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo>(nullptr);
    w->CodigoEmpresa = 1;
    w->UfEmpresa = QStringLiteral("MS");
    w->nEspecie = QString::fromLatin1(a.especie);
    w->CarregaXML(QByteArray::fromStdString(xml));
    w->ExecutaWS(w->nEspecie);
    // Only the exact text "NFE" gives "NFe"; any other kind is treated as a CT-e.
    EspecieDocumento() = w->nEspecie == QStringLiteral("NFE") ? QStringLiteral("NFe") : QStringLiteral("CTe");
    w->setCodFornec(a.fornecedor);
    w->setIdEntidade(a.entidade);
    w->setUF(a.uf);
    w->setNomeRemetente(QStringLiteral("FORNECEDOR DO TESTE"));
    w->setEnquadramentoFornecedorDescricao(QStringLiteral("Nulo"));
    w->setEnquadramentoClienteDescricao(QStringLiteral("Nulo"));
    for (platform::db::MemTable* t : {&w->RxMemoryData(), &w->RxMemoryDataAux(), &w->RxMTitulos(), &w->RxMemoryDocRelacionados(),
                                      &w->RxMDistribuicaoCusto(), &w->RxMDistribuicaoCustoAux(), &w->RxMemoryOrdemCompra()})
        if (!t->active())
            t->open();
    w->ligaEventosMapeamento();
    // The date goes in before the call below, so the chosen side of the tax rules is already in
    // place when it runs.
    w->component<platform::ui::DateEdit>(QStringLiteral("edt_Data"))->setDate(a.entrada);
    w->HabilitaDesabilitaImpostoEntradaAutomatico();
    w->setConfere(true);
    // The category goes to the edit and to the window's own value, so both hold the same number.
    w->component<platform::ui::TNumEdit>(QStringLiteral("edt_CategoriaEntrada"))->setValue(a.categoria);
    w->setSeqCategoriaEntrada(a.categoria);
    return w;
}

// An NF-e 4.00 of the issuer with the given det elements.
inline std::string nfe(const std::string& dets, const std::string& emitente = "33444555000172")
{
    return "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><NFe><infNFe versao=\"4.00\" Id=\"NFe1\">"
           "<ide><nNF>7302</nNF><serie>1</serie><dhEmi>2025-05-10T09:00:00-04:00</dhEmi></ide>"
           "<emit><CNPJ>"
        + emitente + "</CNPJ></emit><dest><CNPJ>12345678000195</CNPJ></dest>" + dets + "</infNFe></NFe></nfeProc>";
}

inline std::string det(int n, const std::string& prod, const std::string& imposto)
{
    return "<det nItem=\"" + std::to_string(n) + "\"><prod>" + prod + "</prod><imposto>" + imposto + "</imposto></det>";
}

inline std::string prod(const std::string& cProd, const std::string& vProd, const std::string& extra = "",
                        const std::string& cfop = "5101")
{
    return "<cProd>" + cProd + "</cProd><xProd>ITEM " + cProd + "</xProd><CFOP>" + cfop
        + "</CFOP><uCom>UN</uCom><qCom>10.0000</qCom><vUnCom>" + vProd + "</vUnCom><vProd>" + vProd + "</vProd>" + extra;
}

// Consistent for an item worth 100.00: 17% of 100.00 is 17.00. It brings its own ICMS element, so
// it fits det() but not cte(), which adds that element itself.
inline const std::string icms00 =
    "<ICMS><ICMS00><orig>0</orig><CST>00</CST><vBC>100.00</vBC><pICMS>17.00</pICMS><vICMS>17.00</vICMS></ICMS00></ICMS>";

// A CT-e 3.00 of the demo carrier with the given vPrest and imp children.
inline std::string cte(const std::string& vPrest, const std::string& icms, const std::string& norm = "")
{
    // With an empty norm the infCTeNorm element is left out altogether, not written empty.
    return "<cteProc xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"3.00\"><CTe><infCte versao=\"3.00\" Id=\"CTe1\">"
           "<ide><CFOP>5352</CFOP><nCT>8101</nCT><serie>1</serie><dhEmi>2025-05-10T07:30:00-04:00</dhEmi></ide>"
           "<emit><CNPJ>45723174000110</CNPJ></emit><dest><CNPJ>12345678000195</CNPJ></dest><vPrest>"
        + vPrest + "</vPrest><imp><ICMS>" + icms + "</ICMS></imp>" + (norm.empty() ? "" : "<infCTeNorm>" + norm + "</infCTeNorm>")
        + "</infCte></CTe></cteProc>";
}

// Sets the CTE kind that a document from cte() needs and keeps the default state.
inline Abertura freteCte(int categoria = 3, QDate entrada = antesDasRegras)
{
    Abertura a;
    a.especie = "CTE";
    a.fornecedor = 104;
    a.entidade = 4;
    a.categoria = categoria;
    a.entrada = entrada;
    return a;
}

} // namespace xml_import_teste
