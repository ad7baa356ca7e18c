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

class QComboBox;
class QHBoxLayout;
class QLabel;
class QMenu;
namespace platform::db {
class DataSource;
class Query;
class StoredProc;
class UpdateSql;
} // namespace platform::db
namespace platform::ui {
class Button;
class CheckBox;
class ComboBox;
class DateEdit;
class Edit;
class Grid;
class Label;
class MenuItem;
class PageControl;
class ResultPanel;
class TabSheet;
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
    bool vAtivaCadNotaEntrada = false;
    QString SQLOriginalNotaEntrada, SQLOriginalImportaXML, SQLOriginalMultiCTE;
    QString vFluxoEntrada;
    QString vCalculoFaturamento;
    bool v_AprovacaoTituloPagar = false;
    int utiliza_nfe = 0;
    int tipo_ambiente = 0;
    int tipo_emissor = 0;
    bool geraCustoMedio = false;
    double id_categoria_MultiCTe = 0;
    QVariant codEmpresa;
    QString ServerURL, e_delimitador;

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
    // "Documentos": the document-model printer (the printing library sets it).
    static inline std::function<void(TF_Nota_Entrada_Novo&)> OperacaoDocumentos;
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

    platform::ui::ComboBox* Combo_Empresa = nullptr;
    platform::ui::ComboBox* ComboCampo = nullptr;
    platform::ui::ComboBox* ComboOperador = nullptr;
    platform::ui::Edit* Word_Search = nullptr;
    platform::ui::Label* lbEmitente = nullptr;
    platform::ui::SpeedButton* btnPesquisaEmitente = nullptr;
    platform::ui::Button* btnLocaliza = nullptr;
    platform::ui::SpeedButton* BtneDoc = nullptr;
    platform::ui::MenuItem* eDoc1 = nullptr;
    platform::ui::MenuItem* ImportaXML1 = nullptr;
    QMenu* mnImpressao = nullptr;                        // "Impressão" in the window's menu
    platform::ui::MenuItem* ImprimirNota1 = nullptr;
    platform::ui::MenuItem* ReciboMateriais1 = nullptr;
    platform::ui::MenuItem* NotaEntrada1 = nullptr;
    platform::ui::MenuItem* Documentos1 = nullptr;
    platform::ui::MenuItem* CancelaNota1 = nullptr;       // "Cancelar nota"
    platform::ui::PageControl* pgPrincipal = nullptr;
    platform::ui::TabSheet* tsNotasEntrada = nullptr;
    platform::ui::TabSheet* tsImportacaoXML = nullptr;
    platform::ui::TabSheet* tsMultiCte = nullptr;
    platform::ui::CheckBox* CkbAbertas = nullptr;
    platform::ui::CheckBox* CkbAdvertencia = nullptr;
    platform::ui::CheckBox* CkbDivergentes = nullptr;
    platform::ui::CheckBox* CkbCanceladas = nullptr;
    platform::ui::CheckBox* CkbDenegadas = nullptr;
    platform::ui::CheckBox* CkbFechadas = nullptr;
    platform::ui::CheckBox* ChkAgAnalise = nullptr;
    platform::ui::CheckBox* ChkAnalisado = nullptr;
    platform::ui::DateEdit* DataInicialEd = nullptr;
    platform::ui::DateEdit* DataFinalEd = nullptr;
    platform::ui::DateEdit* cxDataInicial = nullptr;
    platform::ui::DateEdit* cxDataFinal = nullptr;
    platform::ui::DateEdit* cxDataInicialMultiCTE = nullptr;
    platform::ui::DateEdit* cxDataFinalMultiCTE = nullptr;
    platform::ui::Label* lbPeriodoEmissao = nullptr;
    platform::ui::Label* lbSituacao = nullptr;
    platform::ui::Label* lbPeriodoEntrada = nullptr;
    platform::ui::Grid* view_NotasEntrada = nullptr;
    platform::ui::Grid* view_ImportacaoXml = nullptr;
    platform::ui::Grid* view_MultiCte = nullptr;
    platform::ui::SpeedButton* btn_ExportaExcelNotaEntrada = nullptr;
    platform::ui::SpeedButton* btnExportaExcel = nullptr;
    platform::ui::SpeedButton* b_Exporta_Xml = nullptr;
    platform::ui::ResultPanel* redtResultado = nullptr;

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
