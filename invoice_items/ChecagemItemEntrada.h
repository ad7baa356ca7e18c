#pragma once
// The checks and completion of an invoice item before it is written (the items tab's
// before-post): stock quantity, tax codes of a Brazilian invoice, deferral, customs state,
// unit cost, cost distribution, import data, occurrence bulletin, CIAP, book observations,
// boxes, warehouse, intermediary, remittance invoice, DIEF operation, ICMS situation and
// reduction, double DIFAL base; then the completion (stock quantity converted, lots,
// substitution tax, PIS/COFINS copied). A failed check shows its message and stops the save
// with the silent abort; the item stays in edit with the user's values. In a Multi-CTe batch
// import the checks marked so raise "Multi CTe importado com inconsistências." instead.
//
//     ChecagemItemEntrada(itens).Verifica();   // the item dataset's before-post
//     ChecagemItemEntrada(itens).Completa();   // the item editor's own saves
//
// One check runs on the item row in edit of the tab's Q_Item_Entrada, the invoice of the tab's
// editor and the item editor's controls (the edits the situation checks read and write, the
// focus of a refusal). A check does not build the item editor: while it is not built, the
// situation checks read and set the row through the tab's edits kept off screen
// (ItensNotaEntrada::EditForaDoEditor), what only a shown editor holds (asset control, the
// batch being added, the intermediary chosen) is what an editor never shown holds, and only
// a refusal that focuses or shows one of its controls builds it.
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

class ItensNotaEntrada;
class TF_Nota_Entrada_Detalhe_Novo;
class TF_Nota_Entrada_Detalhe_Item_Novo;
namespace platform::db {
class Dataset;
class Query;
} // namespace platform::db

class ChecagemItemEntrada {
public:
    explicit ChecagemItemEntrada(ItensNotaEntrada& itens);
    ~ChecagemItemEntrada();
    ChecagemItemEntrada(const ChecagemItemEntrada&) = delete;
    ChecagemItemEntrada& operator=(const ChecagemItemEntrada&) = delete;

    // Every check of the item in edit, in the order the editor runs them, then Completa().
    void Verifica();
    // The completion of the item in edit: the stock quantity converted, the lots compared in
    // the stock unit, the asset's brand, model and code, the substitution-tax fields, PIS
    // copied into COFINS.
    void Completa();

    // The statement of the stock quantity of an item (:1 material, :2 quantity, :3 unit), and
    // its values for the item the dataset stands on.
    static const QString& SqlQuantidadeConvertida();
    static std::vector<QVariant> ValoresQuantidadeConvertida(const platform::db::Dataset& item);

private:
    struct Categoria;
    const Categoria& categoria();

    // The checks of Verifica, one step each.
    void quantidadeEstoque();
    void codigosFiscais();
    void patrimonio();
    void desembaraco();
    void custoUnitario();
    void rateio();
    void dadosImportacao();
    void custoNegativo();
    void boletimOcorrencia();
    void ciap();
    void observacoesLivros();
    void caixas();
    void almoxarifado();
    void intermediador();
    void notaRemessa();
    void operacaoDief();
    void reducaoIcms();
    void baseDifalDupla();

    // The steps of Completa.
    void quantidadeConvertida();
    void lotes();
    void substituicaoTributaria();
    void pisCofins();

    // The item editor if it was built; the item editor, built now (a refusal's focus).
    TF_Nota_Entrada_Detalhe_Item_Novo* construida() const;
    TF_Nota_Entrada_Detalhe_Item_Novo& janela() const;

    ItensNotaEntrada& m_itens;
    TF_Nota_Entrada_Detalhe_Novo& m_editor;
    platform::db::Query& m_item;
    std::unique_ptr<Categoria> m_categoria;   // read at its first use, once per check
};
