#pragma once
// TF_Titulo_Pagar_Detalhe_Modalidade: the payment-modality editor. It edits one payment
// instruction of a payable title (a row of korva_fin.titulo_pagar_modalidade) held by the
// title editor: its controls are bound to the title editor's instruction data source, and
// the title editor drives it with NovoRegistro, AlteraRegistro and ExcluiRegistro on that
// query (see docs/payables.md). One tab per paying bank; which tab, page and panels show
// follows the paying bank and the launch form (payables/DespachoModalidade.h).
#include "shell/C_DetailGrid2.h"

#include <functional>
#include <memory>

namespace platform::db {
class DataSource;
class Dataset;
class Field;
} // namespace platform::db
namespace platform::ui {
class DBEdit;
class Label;
class RadioGroup;
} // namespace platform::ui
namespace Leitor {
class LeitorCodBar;
}

class TF_Titulo_Pagar_Detalhe_Modalidade : public TF_DetailGrid2 {
public:
    // DS_Titulo_Modalidade: the title editor's instructions; DS_TituloPagar: the title list's
    // current title (CODIGO_FORNECEDOR, DATA_EMISSAO, CODIGO_FAVORECIDO, ...; a field the
    // title does not have reads as null).
    TF_Titulo_Pagar_Detalhe_Modalidade(QWidget* owner, platform::db::DataSource& DS_Titulo_Modalidade,
                                       platform::db::DataSource* DS_TituloPagar);
    ~TF_Titulo_Pagar_Detalhe_Modalidade() override;

    // The title editor's v_nota_entrada_fechado: the instruction belongs to a closed invoice.
    std::function<bool()> v_nota_entrada_fechado;

    // The paying bank's layout ("CNAB 240" or Pagfor).
    const QString& leiaute_pagfor() const;
    void setLeiaute_pagfor(const QString&);
    // The boleto grid's row template: one constant row of DESCRICAO_CAMPO, VALOR_CAMPO and
    // NOME_CAMPO from the parameters of those names; the grid joins one per field.
    const QString& SQL_Boleto() const;

    void FormShow();
    void Grava() override;
    void B_GravaClick();
    void MostraTabBanco();
    void MostraFormaLancamento();
    // The payee and payer defaults after the launch form of `banco` (chaveBanco: "237P"
    // Pagfor, "237C" CNAB 240, else the code) is shown.
    void AplicaPadroesFavorecido(const QString& banco);
    void DBEdit2Exit();                // paying bank

    // Boleto pages: the barcode edit's exit and Enter of the page of `banco`, the split.
    void CodBarraBoletoExit();
    void CodBarraBoletoEnter();
    // The boleto page's payee-bank exit (the bank that issued the boleto) and its
    // barcode-type exit: the bank's default type when the bank changes, then its description.
    void BancoBoletoExit();
    // The account page's payee-bank exit of Banrisul, Sofisa and Sicoob: a bank that is not
    // in the register is refused.
    void BancoCreditoExit(QWidget* edit);
    void TipoCodBarExit();
    void SetarCodBarraBoleto();
    void MontaGradeBoleto();
    // The Bradesco Pagfor page's layout choice: its label, then the grid (or the payee bank's exit).
    void rg_Linha_BarraClick(platform::ui::RadioGroup* grupo, platform::ui::Label* rotulo);
    void SetaValorCampoBoleto(bool todosCampos);
    double TipoCodBarPadraoBanco(double codigoBanco);

    // Tax-with-barcode pages of 33, 41, 237, 637 and 756.
    void CodBarraTributoExit();
    void BlocoTributoExit(int bloco);  // 1 to 4
    void AjustaLayoutTributoCodBarra(const QString& modo);
    // Exit of the INSS / federal-tax payment code of the tax pages (HSBC: `hsbc`).
    void CodigoPagamentoExit(bool hsbc);

    // PIX key of the visible bank (also the save's and the supplier update's check).
    void DBM_chave_pixExit();

    // Launch-form choice of the visible bank's combo (item index of its list): its columns,
    // then the tab laid out again.
    void EscolheFormaLancamento(int item);
    // Banco do Brasil (the show runs it): the columns of the form its combo shows, or, with
    // none of the list, only those every form of the bank sets.
    void AplicaFormaLancamentoBrasil();
    // The item's effects of the bank's list (Despacho::EfeitosFormaLancamento) on the instruction.
    void AplicaEfeitosFormaLancamento(int item);
    // Santander, any form but the account credit: the payee's bank back from the stored
    // instruction, the supplier or the supplier's first active account.
    void RestauraBancoFornecedorSantander(int item);
    // The payee-name edits of the Pagfor, Sofisa, Banrisul (DBEdit32Exit) and HSBC (DBEdit4Exit)
    // tabs: a payee typed by name is a person.
    void DBEdit32Exit();
    void DBEdit4Exit();
    // HSBC: leaving the payee's CPF/CNPJ (or its account type, AdrockDBRadioGroup6) gives an
    // instruction without purpose the purpose 20.
    void DBEdit5Exit();
    void AdrockDBRadioGroup6Exit();
    // Pagfor's tracked titles: leaving the account type gives an empty document type "01"
    // and moves on to it while it is shown.
    void cxDBRadioGroup10Exit();
    // The payee-name edits and the Pagfor pages' own controls (document type, amount,
    // DOC/TED titularity and purposes, balance-check time).
    void MontaControlesFormas();
    // Bradesco Pagfor: the controls of the launch form's row (at show and on a choice).
    void AplicaLinhaPagfor();
    void AdrockRadioGroup2Click();
    void AdrockRadioGroup2Exit();
    void AdrockRadioGroup3Exit();
    void AdrockDBDateTimeEdit4Exit();
    void MontaPaginasPagfor(platform::db::DataSource* instrucao);

    void B_AtualizaCadFornClick();
    // Banrisul's clearing-house choice: PIX opens the key and is refused for any form but 45.
    void rgpBanrisulCamaraCompensacaoClick();

    void ConfiguraLeitorCodBar();
    void B_LeitorClick();
    void ComDataPacketLeitorPacket(const QString& pacote);
    Leitor::LeitorCodBar& ComPortLeitor();

    // Bank lookups: the bank search of a bank edit (its button and F3; the paying bank lists
    // only the banks that take electronic payment files), the payee-bank exits of the
    // account pages, the Citibank branch, the payment-code search of the tax pages and the
    // bank searches a registered payee may not use.
    void PesquisaBanco(platform::ui::DBEdit* edit);
    // "Cadastrar Bancos": the bank register (TF_Banco) shown as F_Banco.
    void CadastraBancos();
    // The GPS payment codes ("Código", "Descrição", "Tipo documento") as a query.
    static QString SqlCodigosGps();
    void BancoFavorecidoExit(platform::ui::DBEdit* edit);
    void psqFilialCitiBankClick();
    void dbeFilialCitiBankExit();
    void PesquisaCodigoPagamento(platform::ui::DBEdit* edit);
    void TravaPesquisasFavorecido();
    // The HSBC page of the launch form, at show (`troca` false) and on a combo change.
    void FormaLancamentoHSBC(bool troca);
    // The barcode-type search of a boleto page (`banco`: the page's payee-bank edit) and the
    // reader's lights ("Leitor CodBar ativado" while its port is open).
    void PesquisaTipoCodBar(platform::ui::DBEdit* tipo, platform::ui::DBEdit* banco);
    void AtualizaLuzesLeitor(bool conectado);

    // The edit the reader writes into for the instruction's bank and launch form.
    QWidget* EditLeitor() const;
    platform::db::Dataset& Q_Grid();

    // The FGTS boxes of the bills pages: a new FGTS payment's taxpayer kind, then the tab again.
    void PagamentoFgtsChange();

private:
    // The named controls of the bank pages (account, service types, tax panels) and the
    // account-type and payment-type groups of the PIX pages (`finalidades`: the bank's DOC
    // purposes, Banrisul's list).
    void MontaControlesNomeados();
    // Its parts, each over the instruction's data source.
    void MontaContasFavorecido(platform::db::DataSource* ds);
    void MontaServicosECamaras(platform::db::DataSource* ds);
    void MontaPagamentoFgts(platform::db::DataSource* ds);
    // The FGTS identification and the seal with its digit, in a panel "pnlFGTS" + sufixo.
    void camposFgts(QWidget* pagina, const QString& sufixo, platform::db::DataSource* ds);
    void MontaPaginasImposto(platform::db::DataSource* ds);
    void MontaPaginasVeiculo(platform::db::DataSource* ds);
    void MontaReferenciasTributo(platform::db::DataSource* ds);
    void MontaContaPagfor(platform::db::DataSource* ds);
    // The construction's steps, in their order.
    void MontaTopo();
    void MontaAbasBanco();
    void MontaPaginasBoleto();
    void MontaPaginasTributo();
    void MontaControlesPix();
    void MontaFormasLancamento();
    void MontaContaBanrisul();
    void MontaListasBanco();
    void MontaCodigosPagamento();
    void PreparaLeitorETabelas();
    void LigaEventos();
    void MontaGruposPix(platform::db::DataSource* finalidades);
    void MontaPesquisasBanco();
    // The Unibanco tribute page's GPS code and document-type edits with their searches.
    void MontaPesquisasGpsUnibanco();
    void MontaBotoesBoleto();
    // The columns of a launch form of the instruction's bank list; false when nothing was
    // chosen (another bank's list, an item out of it, a row not being edited).
    bool GravaFormaLancamento(int item);
    // The person type "F" of a new instruction's launch form, while no payee document is filled in.
    void PessoaFisicaSemDocumento(platform::db::Dataset& m);
    platform::db::Dataset& Instrucao();   // the instruction being edited

    struct Private;
    std::unique_ptr<Private> d;
};

// The single editor of the title editor (created and released by it).
extern TF_Titulo_Pagar_Detalhe_Modalidade* F_Titulo_Pagar_Detalhe_Modalidade;
