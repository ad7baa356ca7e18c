#pragma once
// TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo ("Importação de XML CTe 3.00 e NFe 4.00"): the
// mapping window that turns one processed supplier NF-e 4.00 or CT-e 3.00/4.00 into an
// incoming invoice, on the mapping windows' core (NucleoDePara): it binds the document with
// the NF-e 4.00 or CT-e 2.00 reader, loads its header and maps its items, by the category's
// tables or by the entry-tax rules; B_GravaClick saves and hands the invoice to the invoice
// editor's close.
#include "xml_import/NucleoDePara.h"

namespace procNFe_v400 {
class IXMLTNfeProc;
}
namespace procCTe_v200 {
class IXMLCteProc;
}
namespace xml_import {
struct ItemNFe;
struct ImpostosItemNFe;
}

class TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo : public NucleoDePara {
public:
    explicit TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo(QWidget* owner);
    ~TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo() override;

    void CarregaXML(const QByteArray& utf8) override;     // XMLDocument1: the text as received
    void ExecutaWS(const QString& sEspecie) override;     // binds the document; raises when it cannot
    void CarregaDadosNotaFiscal() override;
    QString ChaveDoDocumento() const override;
    fiscal::TXMLNode* cobrancaCTe() const override;

    // ---- what the load and the mapping pass read of the bound NF-e (the second window
    // binds its NF-e 3.10 with another reader and answers these from it)
    virtual int quantidadeItensNFe() const;                     // -1: no NF-e bound
    virtual xml_import::ItemNFe itemNFe(int i) const;
    virtual xml_import::ImpostosItemNFe impostosItemNFe(int i) const;
    virtual void leCabecalhoNFe();                              // header, totals and transport
    virtual fiscal::TXMLNode* cobrancaNFe() const;

    // The bound CT-e (nullptr for an NF-e), set by ExecutaWS.
    procCTe_v200::IXMLCteProc* DocXMLCTe() const { return m_DocXMLCTe; }

    // Category mapping of the supplier's items (DeParaV3Mapeamento.cpp): builds RxMemoryData
    // from the document for the category of edt_CategoriaEntrada, once per document.
    void buscaDeParaCategoria() override;

    // Tax groups into CstICMS ... ValorPIS (DeParaV3Tributacao.cpp): of an NF-e item's groups
    // as impostosItemNFe reads them (the mapping pass reads them once per item), or of the
    // CT-e's imp/ICMS.
    void retornaIcmsNFe(const xml_import::ImpostosItemNFe& impostos);
    void retornaIcmsCTe();
    void retornaIpiNFe(const xml_import::ImpostosItemNFe& impostos);
    void retornaPisNFe(const xml_import::ImpostosItemNFe& impostos);
    void retornaCofinsNFe(const xml_import::ImpostosItemNFe& impostos);
    // The automatic entry-tax sub-steps on the item row being built; each raises
    // "Ocorreu um erro ao buscar as Regras de Impostos de ...: " CR + the cause.
    void regraImpostoICMS(bool itemNFe);
    void regraImpostoIPI();
    void regraImpostoPISCOFINS();
    void setGrupoICMS(const QString& grupo) { m_GrupoICMS = grupo; }   // the ICMS group the item carries ("" none)

    // The load names a CT-e's titles after the issuer, counts them from 1 and follows the
    // carrier's approval criterion; the category exit's rebuild does not.
    bool planoPeloCriterio() const override { return m_carregando; }

protected:
    // A window of another generation built on this one (its form name and caption).
    TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo(QWidget* owner, const QString& nome, const QString& titulo);

private:
    // ---- the document (set by ExecutaWS)
    procNFe_v400::IXMLTNfeProc* DocXML = nullptr;
    procCTe_v200::IXMLCteProc* m_DocXMLCTe = nullptr;
    QString CreditoICMS;              // a CT-e's ICMS credit (vCred) as read
    QString m_GrupoICMS;              // the ICMS group the item carries ("" none)
    bool m_carregando = false;
};
