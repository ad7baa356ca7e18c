#pragma once
// The tab "Imp&ostos" of the invoice editor: the group " ICMS/IPI/PIS/COFINS/ISS " with the
// invoice's tax rows (Q_Grid_Tributacao on korva_mat.v_tributacao_entrada), "Processar"
// (the automatic rows rebuilt from the items, the rows typed by hand kept), adding and
// deleting a row typed by hand in the dialog "Nota Entrada Tributação Detalhe "; and the
// group " Outros Impostos " with the other and withheld taxes (Q_Outra_Tributacao) edited in
// the dialog "Detalhes Imposto". Rows are written as soon as they are posted, apart from the
// invoice's save.
//
// RegistraImpostosNotaEntrada() makes every invoice editor created afterwards carry the tab.
#include "incoming_invoice/AbaNotaEntrada.h"
#include "incoming_invoice/DialogoSobDemanda.h"

#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "shell/C_DetailGrid2.h"

#include <memory>

namespace platform::ui {
class Grid;
class SpeedButton;
class MenuItem;
} // namespace platform::ui

class ImpostosNotaEntrada;

// The tax row typed by hand ("Nota Entrada Tributação Detalhe ").
class TF_Nota_Entrada_Detalhe_Tributacao_Novo : public TF_DetailGrid2 {
public:
    TF_Nota_Entrada_Detalhe_Tributacao_Novo(QWidget* owner, ImpostosNotaEntrada& aba);
    ~TF_Nota_Entrada_Detalhe_Tributacao_Novo() override;

    void FormShow();
    // Base, kind and type editable only for a new or typed row of an invoice that is not a
    // freight invoice; of the types only "Isentas" and "Outras"; rate and value closed.
    void HabilitaCampos();
    void DBEdit2Exit();     // rate: value := rate x base / 100
    void cxExit();          // taxation type chosen while inserting: its default observation
    // Before a row is added: the kind of tax open and the row's fields shown.
    void AbreTipoImposto();

private:
    ImpostosNotaEntrada& m_aba;
    struct Private;
    std::unique_ptr<Private> d;
};

// The other or withheld tax ("Detalhes Imposto").
class TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo : public TF_DetailGrid2 {
public:
    TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo(QWidget* owner, ImpostosNotaEntrada& aba);
    ~TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo() override;

    void FormShow();
    void b_impostoClick();
    void DBEdit4Exit();          // tax kind
    void b_CodigoRetencaoClick();
    void DBEdit5Exit();          // withholding code
    void DBEdit1Exit();          // base
    void DBEdit2Exit();          // rate
    void chkLiberadoImpostoClick();

    // The row's checks before its post: whether the tax kind asks for a withholding code (its
    // panel shows), and the field a refusal leaves the focus on.
    bool PedeCodigoRetencao() const;
    void FocaTipoImposto();
    void FocaBaseCalculo();

private:
    bool Fechada() const;   // the invoice is closed ('F') or cancelled ('C')
    ImpostosNotaEntrada& m_aba;
    struct Private;
    std::unique_ptr<Private> d;
};

class ImpostosNotaEntrada : public AbaNotaEntrada {
public:
    explicit ImpostosNotaEntrada(TF_Nota_Entrada_Detalhe_Novo& editor);
    ~ImpostosNotaEntrada() override;

    static ImpostosNotaEntrada* De(const TF_Nota_Entrada_Detalhe_Novo& editor);

    TF_Nota_Entrada_Detalhe_Novo& Editor;
    double ChaveNota() const;   // the invoice handed over in automatic mode, else the header's
    // The invoice company's country: 55 for Brazil (also written 1058, the register's code).
    int PaisNota() const;
    bool NotaDeFrete() const;   // the invoice's category is a freight category

    // ---- ICMS/IPI/PIS/COFINS/ISS
    platform::db::Query Q_Grid_Tributacao;
    platform::db::UpdateSql UpdateSQL1;
    platform::db::DataSource ds_grid_tributacao{&Q_Grid_Tributacao};
    platform::ui::Grid* view_Tributacao = nullptr;
    platform::ui::SpeedButton* b_adiciona_tributacao = nullptr;
    platform::ui::SpeedButton* b_exclui_tributacao = nullptr;
    platform::ui::MenuItem* MenuItem1 = nullptr;   // the tax grid's "Adiciona"
    platform::ui::MenuItem* MenuItem3 = nullptr;   // the tax grid's "Exclui"
    // Built the first time a row is added or deleted.
    DialogoSobDemanda<TF_Nota_Entrada_Detalhe_Tributacao_Novo, ImpostosNotaEntrada> F_Tributacao{*this};

    // The default observation of a row (operation, tax kind, taxation type, company); empty
    // when there is none.
    QVariant Observacao_Imposto(double cfop, double Tipo_Imposto, double Tipo_Tributacao, double Codigo_empresa);
    void AtualizaGridTributacao();
    // The tax rows and the other taxes of the invoice read again (no operation box needed).
    void AbreTributacoes();
    void b_gera_tributacaoClick();
    void b_adiciona_tributacaoClick();
    void b_exclui_tributacaoClick();
    void view_TributacaoCellClick();
    void ds_grid_tributacaoDataChange();

    // ---- other taxes and withholdings
    platform::db::Query Q_Outra_Tributacao;
    platform::db::UpdateSql Upd_Outra_Tributacao;
    platform::db::DataSource DS_Outra_Tributacao{&Q_Outra_Tributacao};
    platform::ui::Grid* view_OutrosImpostos = nullptr;
    platform::ui::SpeedButton* b_add_tributacao = nullptr;
    platform::ui::SpeedButton* b_modifica_tributacao = nullptr;
    platform::ui::SpeedButton* b_del_tributacao = nullptr;
    // Built the first time a row is added, changed, deleted or checked before its post.
    DialogoSobDemanda<TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo, ImpostosNotaEntrada> F_Outra_Tributacao{*this};

    void b_add_tributacaoClick();
    void b_modifica_tributacaoClick();
    void b_del_tributacaoClick();
    void Q_Outra_TributacaoBeforePost();
    void Q_Outra_TributacaoAfterPost();
    // True when every withheld tax that generates titles has its title parameters for the
    // invoice's company; otherwise the list of those kinds is shown and the answer is false.
    bool Valida_GeracaoTitPagar_ImpostosRetidos(double Sequencial_Nota_Entrada);

    void FormShow() override;
    void PageControl1Change() override;
    void ativaDesativaTela(bool Ativa) override;
    void NotaRecalculada() override;
    void TributacaoGerada() override;
    void OperacaoConferida() override;   // the tax rows read again, the operation box as it stands
    void FormClose() override;

private:
    // The construction, group by group: the rows' datasets, then each group's controls.
    void PreparaTributacao();
    void MontaGrupoTributacao();
    void PreparaOutraTributacao();
    void MontaGrupoOutrosImpostos();
    void habilitaEdicaoOutra();
    void abreTributacoes(bool outros);   // the tax rows, and the other taxes when `outros`
    // A click on a tax row picks its operation. The grid's view is asked for only by an
    // editor someone can see (asking builds the view's rows): an editor an unseen import
    // builds (EditorSemTela.h) connects it at its show.
    void ligaCliqueDaGrade();
    const bool m_construidaSemTela;
    bool m_cliqueLigado = false;
    // The window's lock of the status (ativaDesativaTela): off, the tab adds, deletes and
    // generates nothing, whatever row its grids come to.
    bool m_ativa = true;
};

void RegistraImpostosNotaEntrada();
