#pragma once
// TF_Nota_Entrada_DE_PARA_Produtos ("Importação de XML"): the first mapping window, which
// turns a supplier's NF-e 2.00 or CT-e 1.04 into an incoming invoice on the mapping windows'
// core (NucleoDePara). What it does its own way:
// - ExecutaWS binds the document with the NF-e 2.00 or CT-e 1.04 reader; a CT-e's taker is
//   read from toma03, or from the toma3 that later layouts write (its code is copied into
//   toma03/toma of the document in memory);
// - the load reads the header of those layouts (the NF-e 2.00 issue date from dEmi, every
//   volume's weights summed) and, for a CT-e, the documents listed under rem;
// - the first category accepted maps the items: an NF-e item's material only from the
//   supplier's link, a CT-e line's from the CT-e import parameter of its description first,
//   the codes from the category's tables (never from entry-tax rules), a CT-e line without
//   parameter under IPI "053";
// - the save merges the rows of one material into one item and ends without the invoice
//   editor: "Dados Importados com sucesso." once the commit is done.
//
//     TF_Nota_Entrada_DE_PARA_Produtos w(owner);
//     w.CodigoEmpresa = 1;  w.nEspecie = "NFE";
//     w.CarregaXML(texto.toUtf8());  w.ExecutaWS("NFE");   // raises on a document of another layout
//     w.FormShow();  w.DefineDataEntrada(hoje);  w.DefineCategoria("2");
//     w.B_GravaClick();                                    // w.SequencialNota: the new invoice
#include "xml_import/NucleoDePara.h"

#include <functional>
#include <memory>

class TF_Nota_Entrada_DE_PARA_Produtos : public NucleoDePara {
public:
    explicit TF_Nota_Entrada_DE_PARA_Produtos(QWidget* owner);
    ~TF_Nota_Entrada_DE_PARA_Produtos() override;

    // The layouts this window reads: an NF-e of "2.00" or "2.0", a CT-e of "1.04".
    static bool LeLayout(const QString& especie, const QString& versao);
    // The refusal of a text that is neither.
    static QString MensagemLayout();

    void CarregaXML(const QByteArray& utf8) override;
    // "NFE" binds an NF-e 2.00, anything else a CT-e 1.04; raises MensagemLayout() for a text
    // without that layout's root, the reader's error for one that does not parse.
    void ExecutaWS(const QString& sEspecie) override;
    void CarregaDadosNotaFiscal() override;
    QString ChaveDoDocumento() const override;
    fiscal::TXMLNode* cobrancaCTe() const override;
    bool planoPeloCriterio() const override { return true; }
    bool titulosDaCarga() const override { return false; }
    bool planoFechaNoTotal() const override { return true; }
    bool reconstroiTitulos() const override;
    bool materialSoDaLinhaAtual() const override { return true; }
    bool notaDeServico() const override;
    void buscaDeParaCategoria() override;
    // The category's exit; in a window the user sees, a category that does not exist is told
    // in an information box and stops silently.
    void DefineCategoria(const QString& categoria) override;
    // The unit must exist; in a window the user sees, an information box "Nota Entrada".
    void validaUnidadeMedida(const QString& unidade_medida) override;
    void HabilitaDesabilitaImpostoEntradaAutomatico() override;   // never: the category's tables map
    // No first-digit rule: the CFOP list and check are the supplier's state relation's.
    void defineRegraCfop() override;
    void B_GravaClick() override;

    // The access key the XML import dialog typed (kept; the window works with the document's).
    void SetChaveNFe(const QString& valor);
    QString ChaveNFe() const;
    // Run once a save through the window has ended well, before it closes: the XML import
    // dialog empties its access-key edit there.
    std::function<void()> AposGravacao;

    // The CT-e's taker: its CNPJ and role ("Remetente", "Expedidor", "Recebedor",
    // "Destinatario" or "Tomador"), set by ExecutaWS.
    QString CNPJEmitenteCTe() const;
    QString CNPJTipoCTe() const;
    QString retornaCNPJTomador();

    // True when the last save wrote an item of direct application, whose cost distribution
    // is to be given before the invoice is closed.
    bool ItensAplicacaoDireta() const;

protected:
    void verificaDatasCategoria() override;
    void verificaGrade() override;
    void verificaDistribuicao() override;
    void agrupaItens() override;
    void gravaTributacao(double nota) override;   // the database's tax rows of the new items
    // A save that fails before its commit raises the failure itself, unworded.
    QString mensagemFalhaGravacao(const QString& causa) const override { return causa; }

private:
    // The checks of the grid, the titles and the category as this window tells them (see
    // ligaChecagensV1); the titles and the parties before the save writes anything.
    void ligaChecagensV1();
    void saiCategoriaV1();
    void verificaTitulosEEntidadeV1();
    struct Private;
    std::unique_ptr<Private> d;
};
