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
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "shell/C_DetailGrid2.h"

namespace platform::ui {
class DBCheckBox;
class DBComboBox;
class DBEdit;
class Grid;
class PageControl;
class SpeedButton;
class TabSheet;
} // namespace platform::ui

class TF_Banco;
class TF_TipoCodBar;
class TF_Banco_Detalhe_Extrato_Bancario;

class TF_Banco_Detalhe : public TF_DetailGrid2 {
public:
    TF_Banco_Detalhe(QWidget* owner, TF_Banco& lista);
    ~TF_Banco_Detalhe() override;

    platform::ui::DBEdit* DBEdit1 = nullptr;          // CODIGO_BANCO
    platform::ui::DBEdit* DBEdit2 = nullptr;          // NOME
    platform::ui::DBEdit* DBEdit3 = nullptr;          // HOME_PAGE
    platform::ui::DBCheckBox* DBCheckBox1 = nullptr;  // BANCO_CORRESPONDENTE
    platform::ui::PageControl* PageControl1 = nullptr;
    platform::ui::TabSheet* tsPagamentoEletronico = nullptr;
    platform::ui::DBEdit* edtRemessa = nullptr;
    platform::ui::DBEdit* edtRetorno = nullptr;
    platform::ui::DBComboBox* cbLeiaute = nullptr;
    platform::ui::DBEdit* edtCodigoIspb = nullptr;
    platform::ui::DBEdit* edtVersaoLeiaute = nullptr;
    platform::ui::DBEdit* edtDensidade = nullptr;
    platform::ui::DBEdit* edtNumeroInicial = nullptr;
    // "Cheque": the form with one button per field, and the form's settings.
    platform::ui::TabSheet* tsCheque = nullptr;
    platform::ui::SpeedButton* btnChequeValor = nullptr;
    platform::ui::SpeedButton* btnChequeExtenso = nullptr;
    platform::ui::SpeedButton* btnChequeExtenso2 = nullptr;
    platform::ui::SpeedButton* btnChequeNominal = nullptr;
    platform::ui::SpeedButton* btnChequeData = nullptr;
    platform::ui::SpeedButton* btnChequeAno = nullptr;
    platform::ui::SpeedButton* btnChequeVencimento = nullptr;
    platform::ui::DBEdit* edtQuantidadeLinhas = nullptr;
    platform::ui::DBEdit* edtLargura = nullptr;
    platform::ui::DBEdit* edtDigitoImpressora = nullptr;
    platform::ui::DBEdit* edtQuantidadeCheques = nullptr;
    // "Tipos de Códigos de Barra".
    platform::ui::TabSheet* tsTipoCodBar = nullptr;
    platform::db::Query Q_TipoCodBar;
    platform::db::UpdateSql Upd_TipoCodBar;
    platform::db::DataSource DS_TipoCodBar{&Q_TipoCodBar};
    platform::ui::Grid* DBGridTipoCodBar = nullptr;
    platform::ui::SpeedButton* b_AdicionaTpCodBar = nullptr;
    platform::ui::SpeedButton* b_ModificaTpCodBar = nullptr;
    platform::ui::SpeedButton* b_ExcluiTpCodBar = nullptr;
    platform::ui::SpeedButton* b_copiaTpCodBar = nullptr;
    TF_TipoCodBar* F_TipoCodBar = nullptr;   // owned by this window
    // "Extrato Bancário".
    platform::ui::TabSheet* tsExtratoBancario = nullptr;
    platform::db::Query Q_Extrato;
    platform::db::UpdateSql Upd_Extrato;
    platform::db::DataSource DS_Extrato{&Q_Extrato};
    platform::ui::Grid* DBGridExtrato = nullptr;
    platform::ui::SpeedButton* b_AdicionaExtrato = nullptr;
    platform::ui::SpeedButton* b_ModificaExtrato = nullptr;
    platform::ui::SpeedButton* b_ExcluiExtrato = nullptr;
    TF_Banco_Detalhe_Extrato_Bancario* F_Banco_Detalhe_Extrato_Bancario = nullptr;   // owned by this window
    platform::ui::TabSheet* tsProdutosFinanceiros = nullptr;
    platform::db::Query Q_ProdutoFinanceiro;
    platform::db::DataSource DS_ProdutoFinanceiro{&Q_ProdutoFinanceiro};
    platform::ui::Grid* DBGridProdutos = nullptr;
    platform::ui::SpeedButton* btnAdicionaProduto = nullptr;
    platform::ui::SpeedButton* btnExcluiProduto = nullptr;

    void FormShowBanco();
    // The typed code: its name and web page from the register, emptied for a code it lacks.
    void DBEdit1Exit();
    void btnAdicionaProdutoClick();
    void btnExcluiProdutoClick();
    // The cheque field buttons: each opens its position dialog modally.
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
