#pragma once
// TF_Banco_Detalhe ("Detalhes do Banco"): the record editor of one bank of the register:
// code, name, web page and correspondent flag; the electronic-payment file settings
// ("Pagamento Eletrônico"), where the fields of a cheque print ("Cheque", one dialog per
// field), the barcode types with their field layout ("Tipos de Códigos de Barra", edited in
// TF_TipoCodBar, copied to another bank with TF_Copia_Config_Boleto), the statement texts
// and their bank-history codes ("Extrato Bancário", edited in
// TF_Banco_Detalhe_Extrato_Bancario) and the financial products the bank offers ("Produtos
// Financeiros", written at once). A bank with a boleto homologation on an account of one of
// its agencies keeps its code, name and correspondent flag.
#include "shell/C_DetailGrid2.h"

#include <memory>

class QVariant;
namespace platform::db {
class DataSource;
class Query;
} // namespace platform::db
namespace platform::ui {
class SpeedButton;
} // namespace platform::ui

class TF_Banco;
class TF_TipoCodBar;
class TF_Banco_Detalhe_Extrato_Bancario;

class TF_Banco_Detalhe : public TF_DetailGrid2 {
public:
    TF_Banco_Detalhe(QWidget* owner, TF_Banco& lista);
    ~TF_Banco_Detalhe() override;

    // The lists of the lower pages, bound to the current bank: barcode types ("Tipos de
    // Códigos de Barra"), statement texts ("Extrato Bancário") and financial products.
    platform::db::Query& Q_TipoCodBar() const;
    platform::db::DataSource& DS_TipoCodBar() const;
    platform::db::Query& Q_Extrato() const;
    platform::db::DataSource& DS_Extrato() const;
    platform::db::Query& Q_ProdutoFinanceiro() const;
    // The record editors of a barcode type and of a statement text (owned by this window).
    TF_TipoCodBar& TipoCodBar() const;
    TF_Banco_Detalhe_Extrato_Bancario& ExtratoBancario() const;

    void FormShowBanco();
    // The typed code: its name and web page from the register, emptied for a code it lacks.
    void DBEdit1Exit();
    void btnAdicionaProdutoClick();
    void btnExcluiProdutoClick();
    // The cheque field buttons (by name: "btnChequeValor", "btnChequeAno", ...): each opens
    // its position dialog modally.
    void btnChequeClick(platform::ui::SpeedButton* botao);
    // Barcode types: add, modify, delete (with the type's layout rows, after a question) and
    // copy to another bank.
    void b_AdicionaTpCodBarClick();
    void b_ModificaTpCodBarClick();
    void b_ExcluiTpCodBarClick();
    void b_copiaTpCodBarClick();
    // Statement texts: each button saves a bank being edited first.
    void b_AdicionaExtratoClick();
    void b_ModificaExtratoClick();
    void b_ExcluiExtratoClick();
    // Whether another type of the bank is its standard one.
    static bool ExisteOutroTipoPadrao(const QVariant& CodigoBanco, const QVariant& IdTipoCodBar);
    platform::db::Query& Banco() const;   // the register's query (current bank)
    // Whether a boleto homologation names an account of one of the bank's agencies (or an
    // account whose correspondent account is at one of them).
    bool BancoPossuiHomologacao(const QVariant& CodigoBanco);
    void LiberaCamposBanco(bool Liberar);

private:
    struct Private;
    std::unique_ptr<Private> d;
    TF_Banco& m_lista;
    void abreProdutos();
    void abreTiposCodBar();
    void abreExtrato();
    void montaCheque();
    void montaTiposCodBar();
    void montaExtrato();
    // The bank saved when it is being inserted or edited, and left in edit.
    void gravaBancoEEdita();
};
