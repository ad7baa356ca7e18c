#pragma once
// TF_Banco_Detalhe ("Detalhes do Banco"): the record editor of one bank of the register:
// code, name, web page and correspondent flag; the electronic-payment file settings
// ("Pagamento Eletrônico") and the financial products the bank offers ("Produtos
// Financeiros", written at once). A bank with a boleto homologation on an account of one of
// its agencies keeps its code, name and correspondent flag.
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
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
    // Whether a boleto homologation names an account of one of the bank's agencies (or an
    // account whose correspondent account is at one of them).
    bool BancoPossuiHomologacao(const QVariant& CodigoBanco);
    void LiberaCamposBanco(bool Liberar);

private:
    TF_Banco& m_lista;
    void abreProdutos();
};
