#pragma once
// TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo ("Importação de XML CTe 2.00 e NFe 3.10"): the
// second mapping window, the third window's near twin for a supplier's NF-e 3.10 or CT-e
// 2.00 (and the CT-e of other layouts the Multi-CTe tab hands it). It stands on the third
// window and the core with the second generation's differences turned on (Geracao): no
// base reductions or retained ST from the document, no default PIS/COFINS rates, no IPI in
// the net value or the cost split, a CT-e parameter's codes before the mode test, each
// item's own bases, the unit conversions learnt, no checks of the material and unit fields,
// automatic entry taxation decided once when shown, the first accepted category kept once
// the rows are mapped; its own are the NF-e 3.10 binding, the save's checks and
// the end of the save, where the invoice stays open ("A") and the invoice editor opens on it.
//
//     TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo w(owner);
//     w.CodigoEmpresa = 1;  w.UfEmpresa = "MS";  w.nEspecie = "NFE";  w.nChaveAcesso = chave;
//     w.CarregaXML(texto.toUtf8());  w.ExecutaWS("NFE");   // raises for an NF-e of another layout
//     w.DefineDataEntrada(hoje);  w.FormShow();  w.DefineCategoria("2");
//     w.B_GravaClick();   // saved and committed; then AposGravacao, the hand-over and the editor
//
// Its messages start with the document number and " - " (but the CFOP's, the inactive
// supplier's and the issuer's without entity): in a window the user sees, a check of a field
// or of the header is a box of its caption followed by a silent stop, and a failure inside
// the save's transaction is raised as "Importação não realizada!" and its cause; unseen (the
// Multi-CTe batch, ModoAutomatico) they are all raised and nothing is opened.
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"

#include <functional>

namespace procNFe_v310 {
class IXMLTNfeProc;
}

class TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo : public TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo {
public:
    explicit TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo(QWidget* owner);
    ~TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo() override;

    // The layouts the import dialog gives this window: an NF-e "3.10"; a CT-e of any layout
    // but "1.04" (the first window), "3.00" and "4.00" (the third).
    static bool LeLayout(const QString& especie, const QString& versao);
    static QString MensagemLayout();   // "O documento não é uma NF-e 3.10."

    void CarregaXML(const QByteArray& utf8) override;
    // "NFE" binds an NF-e 3.10 (raises MensagemLayout() for another layout), anything else a CT-e.
    void ExecutaWS(const QString& sEspecie) override;
    void CarregaDadosNotaFiscal() override;
    QString ChaveDoDocumento() const override;
    int quantidadeItensNFe() const override;
    xml_import::ItemNFe itemNFe(int i) const override;
    xml_import::ImpostosItemNFe impostosItemNFe(int i) const override;
    void leCabecalhoNFe() override;
    fiscal::TXMLNode* cobrancaNFe() const override;
    bool notaDeServico() const override;   // a CT-e: VALOR_SERVICO, no TOTAL_PRODUTOS
    void B_GravaClick() override;

    // The first digit of the row's CFOP Para against its CFOP De (the CFOP cell's check and
    // the save's row check call it; the third window's verificaRegraCfop).
    void validaCfopEntrada() { verificaRegraCfop(); }
    // One search of the grids' lists (pesquisaCodigo): the chosen row's first column, an
    // empty text when nothing was chosen.
    QVariant executaPesquisa(const QString& sql) { return abrePesquisa(sql); }

    // Run once the invoice is committed, before the hand-over: the XML import dialog moves
    // the file of a folder import to its backup folder (moverXML).
    std::function<void()> AposGravacao;

protected:
    void verificaDatasCategoria() override;
    void verificaGrade() override;
    void verificaDistribuicao() override;
    QString mensagemFalhaGravacao(const QString& causa) const override;
    // The number and " - " before the window's messages, but for the CFOP's (told as they
    // are), the inactive supplier's and the issuer's without entity; the field checks in a
    // box of their caption.
    QString textoAviso(Aviso aviso, const QString& texto) const override;
    [[noreturn]] void recusaAviso(Aviso aviso, const QString& texto) const override;

private:
    // The bound NF-e 3.10 (a CT-e is the third window's DocXMLCTe).
    procNFe_v310::IXMLTNfeProc* DocXML = nullptr;
    // A message of this window: an information box and a silent stop when it is seen,
    // the error itself unseen.
    [[noreturn]] void recusa(const QString& mensagem, const QString& titulo) const;
};
