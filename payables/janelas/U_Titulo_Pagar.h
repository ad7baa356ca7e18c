#pragma once
// TF_Titulo_Pagar ("Título a Pagar"): the browse window of the payable titles. It owns the
// one title dataset Q_TituloPagar, which is also the MainTable of the title editor
// TF_Titulo_Pagar_Detalhe; everything a title goes through when it is created, saved,
// opened for change or deleted runs in this dataset's events, so the window works also
// when it is never shown (the invoice editor drives it that way).
//
//   TF_Titulo_Pagar lista(nullptr);
//   lista.AbrePorChave(chave);                 // one title, whatever its state
//   lista.B_AlteraClick();                     // the editor, for change or read-only
//
//   lista.setNotaEntrada(NotaEntradaDoTitulo{...});   // a title of an invoice
//   lista.AbrePorChave(1); lista.setTitulo(true);
//   lista.Q_TituloPagar().insert();              // key, company, species, currency, invoice
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "shell/C_EntryGrid2.h"

#include <QDate>
#include <QVariant>
#include <memory>
#include <optional>

class QIcon;

namespace platform::report {
class Report;
struct Document;
} // namespace platform::report

class TF_Titulo_Pagar_Detalhe;
class TF_Titulo_Pagar_DataPagamento;

// The invoice whose title the list creates: the invoice editor fills it before it inserts.
struct NotaEntradaDoTitulo {
    QVariant sequencial;            // SEQUENCIAL_NOTA_ENTRADA
    QVariant empresa;               // CODIGO_EMPRESA
    QVariant fornecedor;            // CODIGO_FORNECEDOR (null for a client's return)
    QVariant cliente;               // CODIGO_CLIENTE
    QVariant valorTotal;            // VALOR_TOTAL
    QVariant numero;                // NOTA_ENTRADA
    QVariant categoria;             // SEQUENCIAL_CATEGORIA_ENTRADA
    QVariant especie;               // ESPECIE (the invoice's own species code)
    // "Adiciona" while a title is added, "AdicionaImpostoRetido" for a withheld-tax title,
    // "Modifica" while one is changed.
    QString flag;
    // The due date of the title being added came from a payment condition.
    bool insereDataVencimentoTitulo = false;
};

class TF_Titulo_Pagar : public TF_EntryGrid2 {
public:
    explicit TF_Titulo_Pagar(QWidget* owner = nullptr);
    ~TF_Titulo_Pagar() override;

    // ---- state read by the editor and the instalment generation (the controls are in the
    // private struct; callers and tests find a control by its name, component<T>("CheckBox1"))
    bool titulo() const;               // the invoice editor is inserting a title
    void setTitulo(bool);
    bool v_CadastroContrato() const;
    void setV_CadastroContrato(bool);
    bool vCapitalGiro() const;
    void setVCapitalGiro(bool);
    void setV_origem(const QString&);  // "O": the origin rule of deletion is off
    int utiliza_devolucao() const;
    void setUtiliza_devolucao(int);
    // What a caller hands to the editor and the instalment generation for a return title or
    // a contract (nothing of the list sets them).
    double v_EmpresaDevolucao() const;
    void setV_EmpresaDevolucao(double);
    double v_ClienteDevolucao() const;
    void setV_ClienteDevolucao(double);
    double v_ValorDevolucao() const;
    void setV_ValorDevolucao(double);
    double v_ValorContrato() const;
    void setV_ValorContrato(double);
    // The invoice editor's current invoice, when the list works for it.
    const std::optional<NotaEntradaDoTitulo>& NotaEntrada() const;
    void setNotaEntrada(const std::optional<NotaEntradaDoTitulo>&);

    platform::db::Query& Q_TituloPagar();
    platform::db::DataSource& DS_TituloPagar();
    platform::db::Query& Q_BloqueiaAlteracaoTitulo();

    // The title editor, owned by this window (made when the window is created).
    TF_Titulo_Pagar_Detalhe* F_Titulo_Pagar_Detalhe() const;

    // ---- handlers
    void B_NovoClick() override;
    void B_AlteraClick() override;
    void B_ExcluiClick() override;
    void B_PesquisaClick();
    void Combo_EmpresaCloseUp();
    void ComboBox1Change();
    // The cheque request of the selected titles: printed on the printer chosen in the print
    // dialog; only a request that printed marks its titles (PEDIDO_CHEQUE 1).
    void b_solicitacaoClick();
    // The request's pages for the titles of these keys (whole numbers): each title of
    // KORVA_FIN.V_TITULO_PAGAR with its late fee (daily fee times the whole days past due, none
    // before) and its discount (VALOR times DESCONTO / 100).
    platform::report::Document SolicitacaoCheque(const QStringList& chaves);
    // The payment receipt of the selected titles (U_Titulo_Pagar_DataPagamento.h).
    void B_ReciboClick();
    // The listing in the preview; the list's controls stay disabled while it shows.
    void B_PrintClick() override;
    // One audit row (user, server time, window, action, text) into korva.log_korva while
    // the setting ativa_log_auditoria is 0; a database error is swallowed. `log` is emptied.
    void Registra_Log_Korva(QString& log, const QString& action, const QString& form);
    // A placeholder of the title list's public interface: it shows the warning "Teste" and
    // does nothing with the title.
    void InserirTituloPagar(double Id_Titulo_Pagar);
    // Not empty: the request is written into this PDF file instead of the printer.
    void setSaidaSolicitacaoCheque(const QString&);

    // A new title of origin D with a day limit for its emission date.
    bool habilitarDataEmissao(platform::db::Dataset& DataSet) const;

    // The list as the invoice editor opens it: the title of that key alone (1 for an empty
    // list to insert into), every company, every state.
    void AbrePorChave(double chave);
    // The list searched again after instalments were made: every company, the open titles
    // (not settled, not overdue), the title number containing `numero`.
    void PesquisaNumeroTitulo(const QString& numero);
    // The companies of the combo (0 "<Todas>" first) and the chosen one.
    void AbreEmpresas();
    double EmpresaCombo() const;
    void SelecionaEmpresa(double empresa);

    // The emission date of a manual title within its window; the refusal is shown.
    bool validaDataEmissao(platform::db::Dataset& DataSet, const QDate& hoje);

    // The listing of the titles on the list ("Listagem de Títulos a Pagar"): the list's rows
    // under the chosen company, the state boxes copied; built at the first B_PrintClick.
    platform::report::Report& Listagem();
    // The PagFor column's picture: one for an electronic payment awaiting the bank's
    // return, the other when none awaits it.
    const QIcon& IconePagFor(bool retornoPendente) const;

private:
    void FormShowLista();
    void CheckBox2Click();
    void CheckBox4Click();
    void ppRelatorioBeforePrint();

    // ---- dataset events
    void Q_TituloPagarBeforeOpen();
    void Q_TituloPagarAfterOpen();
    void Q_TituloPagarAfterInsert();
    void Q_TituloPagarAfterEdit();
    void Q_TituloPagarBeforePost();
    void Q_TituloPagarAfterPost();
    void Q_TituloPagarBeforeDelete();

    // Every block of the list's SQL, in the order they are switched off before opening.
    static const QStringList& Trechos();
    // The comparison of a search criterion ("Contendo", "=", "<", ...) into the lines of the
    // block; only operators of the list are accepted.
    void aplicaOperadorPesquisa(const QString& criterio);
    // The day limit of the emission date of manual titles (0: no check).
    static int diasEmissaoTituloAvulso();
    // The employee sees only the titles he created.
    static bool restringeTitulosDoUsuario();

    void montaListagem();
    void montaIconesPagFor();
    void DBGrid1MouseUp();
    // The editor's origin group for the current title: all off for a conversion, the
    // conversion and payroll items off otherwise, the advance item by the editor's flag.
    void ajustaOrigensDoEditor();

    struct Private;
    std::unique_ptr<Private> d;
};

// The global of the list window (the invoice editor creates and frees it).
extern TF_Titulo_Pagar* F_Titulo_Pagar;
