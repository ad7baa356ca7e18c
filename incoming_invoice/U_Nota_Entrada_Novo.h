#pragma once
// TF_Nota_Entrada_Novo: the incoming-invoice list ("Notas Entrada"), the window the module
// opens. Its main table Q_Nota_Entrada holds the invoices of the chosen company, status
// and entry period; the current row is the invoice the editor and the mapping windows
// work on (F_Nota_Entrada_Novo). The tabs "Importação XML" and "Multi CTe" carry their
// controls and searches; their operations join with their subsystems.
#include "shell/C_EntryGrid2.h"

#include "incoming_invoice/NotaEntradaPesquisa.h"
#include "incoming_invoice/NotaImportadaSemLista.h"
#include "incoming_invoice/NotaEntradaRegistro.h"

#include <QVariant>
#include <functional>
#include <memory>

class QHBoxLayout;
namespace platform::db {
class DataSource;
class Query;
class StoredProc;
class UpdateSql;
} // namespace platform::db
namespace platform::ui {
class CheckBox;
class DateEdit;
class Grid;
class TabSheet;
enum class ResultColor;
} // namespace platform::ui

// Operations that another library adds to the list's tabs (the manifestation and
// Multi-CTe operations): made when the window is created, destroyed with it.
class ExtensaoListaNotas {
public:
    virtual ~ExtensaoListaNotas() = default;
};
class TF_Nota_Entrada_Novo;
class TF_Nota_Entrada_Detalhe_Novo;
using FabricaExtensaoLista = std::function<std::unique_ptr<ExtensaoListaNotas>(TF_Nota_Entrada_Novo&)>;

class TF_Nota_Entrada_Novo : public TF_EntryGrid2, public DestinoNotaImportada {
public:
    // Operations for every list window created afterwards (called at start-up).
    static void RegistraExtensao(FabricaExtensaoLista fabrica);

    // When the invoice editor (F_Nota_Entrada_Detalhe_Novo) is built: with the list
    // (Imediata: a list that works unseen, as the XML import's), or once the list has been
    // shown and the event loop is free, or earlier at the first operation that needs it
    // (AoMostrar: the list a user opens, which shows its rows without waiting for it).
    enum class CriacaoEditor { Imediata, AoMostrar };
    explicit TF_Nota_Entrada_Novo(QWidget* owner = nullptr, CriacaoEditor criacaoEditor = CriacaoEditor::Imediata);
    ~TF_Nota_Entrada_Novo() override;

    // ---- window state other windows read and set
    bool vAtivaCadNotaEntrada() const;
    // The tabs' queries as the import operations leave them, for a search to start from.
    void setSQLOriginalImportaXML(const QString& sql);
    void setSQLOriginalMultiCTE(const QString& sql);
    QString vFluxoEntrada() const;
    QString vCalculoFaturamento() const;
    bool v_AprovacaoTituloPagar() const;
    int utiliza_nfe() const;
    void setUtiliza_nfe(int valor);
    int tipo_ambiente() const;
    void setTipo_ambiente(int valor);
    void setTipo_emissor(int valor);
    double id_categoria_MultiCTe() const;
    void setId_categoria_MultiCTe(double valor);
    QVariant codEmpresa() const;
    void setCodEmpresa(const QVariant& valor);
    QString ServerURL() const;
    void setServerURL(const QString& valor);
    QString e_delimitador() const;
    void setE_delimitador(const QString& valor);

    // The import modes are library-wide: nota_entrada::ModoImportacaoAutomatica()
    // (incoming_invoice/ModosImportacao.h).

    // ---- handlers
    void FormCreate();
    void FormShow();
    void FormDestroy();
    void btnLocalizaClick();
    void B_NovoClick() override;
    void B_AlteraClick() override;
    void B_ExcluiClick() override;
    void BtneDocClick();
    void btn_ExportaExcelNotaEntradaClick();
    void btnExportaExcelClick();
    void btnPesquisaEmitenteClick();
    void ComboCampoCloseUp();
    void ComboOperadorCloseUp();
    void Combo_EmpresaCloseUp();
    void Word_SearchChange();
    void Word_SearchExit();
    void pgPrincipalChange();
    void PesquisaDaAbaAtiva();
    void Q_Nota_EntradaAfterOpen();
    void Q_Nota_EntradaAfterScroll();
    void Q_Nota_EntradaAfterInsert();
    void Q_Nota_EntradaBeforePost();
    void Q_Nota_EntradaAfterPost();
    void Q_Nota_EntradaBeforeDelete();
    TRetornoNFOrigem BuscaNFOrigem(const TRetornoNFOrigem& NF);
    // Prepares the list as a shown one and opens the invoice with that key in the editor
    // as B_AlteraClick does (0: a new invoice, as B_NovoClick does); `aberto` gets the
    // editor before it opens. An invoice not found, or a new one without the insert
    // right, raises an error with the system's message.
    void AbreNotaNoEditor(double sequencial, const std::function<void(QWidget*)>& aberto = {});

    // The list's invoice editor, built now when it was not yet (null when the window is
    // switched off by the configuration).
    TF_Nota_Entrada_Detalhe_Novo* EditorNotas() override;
    // What the checks before a save read, from the list and the invoice editor.
    nota_entrada::EstadoGravacao EstadoGravacao() const;
    // The company of the company box (0 for "<Todas>").
    double EmpresaSelecionada() const;
    // The stored-XML export dialog "Exportar XML em pasta local" opens (set once at
    // start-up; the button stays off without it).
    static inline std::function<void(TF_Nota_Entrada_Novo&)> AbreExportacaoXml;
    // The print operations of the menu "Impressão" on the current invoice, set once at
    // start-up by the printing library; an item without its operation stays off.
    static inline std::function<void(TF_Nota_Entrada_Novo&)> OperacaoImprimeNota;
    static inline std::function<void(TF_Nota_Entrada_Novo&)> OperacaoReciboMateriais;
    static inline std::function<void(TF_Nota_Entrada_Novo&)> OperacaoNotaEntradaUnica;
    void b_imprime_notaClick();
    void b_reciboClick();
    void BtnImprime1Click();
    // "Cancelar nota" of the window's menu: cancels the current invoice
    // (korva_mat.pkg_nota_entrada.cancela_nota_suprimentos) after the question; an NF-e the
    // company issued in production through the Korva emitter is cancelled there instead.
    void b_cancela_notaClick();
    nota_entrada::Aba AbaAtiva() const;

    // ---- components
    platform::db::Query& Q_Nota_Entrada() override;
    platform::db::DataSource& DS_Nota_Entrada();
    platform::db::UpdateSql& Upd_Nota_Entrada();
    platform::db::Query& Q_Empresa();
    platform::db::Query& Q_ImportaXML();
    platform::db::Query& Q_MultiCTE();
    platform::db::StoredProc& SP_DESCRICAO_SITUACAO_TELAS();

    // ---- what the list's extensions (xml_import/mde) reach; the controls are in the
    // private struct, tests find them by name (component<ui::CheckBox>("CkbAbertas"))
    // The grid of a tab (view_NotasEntrada, view_ImportacaoXml, view_MultiCTE) and its page
    // (tsNotasEntrada, ...): an extension gives a tab its columns and its buttons.
    platform::ui::Grid& GradeAba(nota_entrada::Aba aba);
    platform::ui::TabSheet& PaginaAba(nota_entrada::Aba aba);
    // The search bar's field, operator and text. Each tab keeps its own: the bar shows the
    // active tab's, and a tab made active brings its own back.
    struct Pesquisa {
        QString campo, operador, texto;
    };
    Pesquisa PesquisaAtual() const;
    void DefinePesquisa(const Pesquisa& pesquisa);
    Pesquisa PesquisaDaAba(nota_entrada::Aba aba) const;   // the active tab's: PesquisaAtual()
    // That tab made active (its change handler not run) and searched for the access key
    // ("Chave de Acesso" "="); the search bar keeps the key as that tab's.
    void LocalizaChaveNaAba(nota_entrada::Aba aba, const QString& chave);
    // The result log under the "Importação XML" grid.
    void EscreveResultado(const QString& texto, platform::ui::ResultColor cor);
    void LimpaResultado();

private:
    void MontaControles();
    void MontaBarraFerramentas();
    QHBoxLayout* MontaBarraPesquisa();
    void MontaAbaNotasEntrada();
    void MontaAbaImportacaoXML();
    void MontaAbaMultiCte();
    void LigaEventos();
    void MontaConsultas();
    void MontaGradeNotas();
    // The buttons of the tool bar and their menu entries for the active tab, the rights
    // and the current invoice.
    void AtualizaAcoes();
    void AbreEmpresas();
    void SelecionaEmpresa(double empresa);
    void AplicaParametrosEmpresa(double empresa);
    void PreparaAberturaNotas();
    void ExecutaBloco(int modo);
    void CriaEditorNotas();
    QColor CorSituacao(const QString& situacao) const;
    platform::ui::CheckBox* CaixaSituacao(const QString& situacao) const;
    QDateTime DiaDoEdit(const platform::ui::DateEdit* edit) const;

    struct Private;
    std::unique_ptr<Private> d;
};

extern TF_Nota_Entrada_Novo* F_Nota_Entrada_Novo;
