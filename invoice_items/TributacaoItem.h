#pragma once
// The tax areas of the item editor: the tax situation check (verifica_situacao) that turns
// the item's ICMS, IPI and PIS/COFINS situations into open or locked edits and recomputed
// bases and values; the CFOP and the tabs "ICMS", "ICMS ST", "IPI", "PIS/COFINS", "ISS",
// "IVA", "DIFAL" and "Previdência" with their handlers; the seven release boxes that let a
// computed figure be typed.
//
// One instance belongs to the item editor (TF_Nota_Entrada_Detalhe_Item_Novo::Tributacao);
// it places its controls on the editor's tax pages and works on the editor's item row.
// Every handler writes only values that differ from what the row holds, so a consistent
// stored item opens and closes unchanged.
#include "invoice_items/AtualizaSituacao.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

class TF_Nota_Entrada_Detalhe_Item_Novo;
namespace platform::db {
class Dataset;
class DataSource;
class Query;
} // namespace platform::db
namespace platform::ui {
class Button;
class CheckBox;
class DBCheckBox;
class DBEdit;
class DBLookupComboBox;
class DBText;
class GroupBox;
class Label;
class PageControl;
class Panel;
class SpeedButton;
class TabSheet;
} // namespace platform::ui

// The DIFAL tab's computation on plain numbers (rates in per cent). Base0 and Val0 are the
// base and value the interstate-difference routines gave for the goods value.
struct ResultadoDifal {
    double baseDestino = 0, valorInicio = 0, valorDestino = 0, valorPobreza = 0;
};
// Throws platform::db::Error with the user's message when the destination rate is 100 % or
// more and the base would be taken from inside it (the divisor 1 - K would be 0 or negative).
ResultadoDifal CalculaValoresDifal(const QString& Forma, double Mercadoria, double AliquotaDestino,
                                   double AliquotaInterestadual, double Partilha, double Reducao, double Pobreza,
                                   double Base0, double Valor0);

class TributacaoItem {
public:
    explicit TributacaoItem(TF_Nota_Entrada_Detalhe_Item_Novo& janela);
    ~TributacaoItem();

    // The ST retained formats of the format list: an empty first row, then every format.
    platform::db::Query& Q_FormatoICMSSTRetido();

    // ---- the situation check and what other windows call
    void verifica_situacao(const QString& situacao_icms, const QString& situacao_ipi,
                           const QString& situacao_pis_cofins, const AtualizaSituacao& flags);
    // The item's three codes from the row.
    void VerificaSituacaoItem(const AtualizaSituacao& flags);
    bool BuscaBaseICMS();
    double BuscaAliquotaPisCofins(platform::db::Dataset* QueryItem, int Imposto);
    // The same for any item row (the item check before a save runs without the window):
    // the credit rate as a fraction, Imposto 3 for PIS, 4 for COFINS.
    static double AliquotaPisCofins(platform::db::Dataset& item, int Imposto);
    // Its statement of the material's presumed credit (:1 material).
    static const QString& SqlCreditoPresumido();
    static double AliquotaObservacaoImposto(double Empresa, double Natureza, double TipoImposto);
    int LiminarExcluirIcmsFornecedor(double Fornecedor);
    void AplicaExcecaoBasePisCofins(double Mercadoria, double Despesas, double Desconto, double Frete);
    void HabilitaAbaDifal();
    void HabilitaDesoneracao();
    void HabilitaObservacaoLivros(bool Habilita);
    void PropagaValorIcms();
    // The opening's tax steps (after the row's values were remembered).
    void AbreJanela();

    // ---- release boxes
    void chkLiberadoICMSClick(platform::ui::DBCheckBox* Sender);
    // Unticks a ticked box (its handler runs through the click) or runs the handler for an
    // unticked one, so that its edit takes the locked look.
    void ReiniciaLiberacao(platform::ui::DBCheckBox* Caixa);

    // ---- CFOP and ICMS
    void DBEdit18Enter();
    void DBEdit18Exit();
    void b_cfopClick();
    void DBEdit20Enter();
    void DBEdit20Exit();
    void b_STributariaClick();
    void DBEdit4Exit();
    void DBEdit16Exit();
    void DBEdit43Exit();
    void DBEdit44Exit();
    void edtIcmsDiferidoExit();
    void Edt_AliquotaDesoneracaoExit();
    void Edt_ValorIcmsDestacadoNfeExit();
    void DBEditCSTOBSExit();
    void b_cst_obsicmsClick();
    void cbNaoConsideraDescontoClick();
    void CreditoClick(platform::ui::DBCheckBox* Caixa);
    void PageControl4Change();

    // ---- ICMS ST and IPI
    void DBLCBFormatoICMSSTCloseUp();
    void ValorIcmsStExit();
    void DBEdit38Exit();
    void SpeedButton11Click();
    void DBEdit5Exit();
    void DBEdit47Exit();

    // ---- PIS/COFINS and ISS
    void b_base_creditoClick();
    void DBEdit49Exit();
    void b_tipo_creditoClick();
    void DBEdit50Exit();
    void b_sit_pis_cofinsClick();
    void DBEdit51Enter();
    void DBEdit51Exit();
    void DBEdit52Exit();
    void Edt_BaseCalculoCofinsExit();
    void DBEdit53Exit();
    void DBEdit54Exit();
    void DBEdit58Exit();
    void DBEdit59Exit();

    // ---- interstate rate difference
    void AtualizaDiferencialAliquota();
    void MarcaDiferencialAutomatico();
    bool MarcarDifalAutomatico(double Empresa);
    void RecalculaDiferencialAliquota();
    void CalculaDiferencialAliquota();
    void CalculaDifal();
    void DBEdit37Exit();
    void Edt_AliquotaEstadoOrigemExit();
    void DBEditBASEDIFERENCIALExit();
    void DBEdit45Exit();
    void CKLIBERABASEDIFClick();
    void cbxDifAliquotaClick();
    void btnCalculoDifalClick();
    void edtDifaValorCombatePobrezaExit();

    // ---- IVA
    void B_RubroClick();
    void DBEditRubroEnter();
    void DBEditRubroExit();
    void DBEditAliquotaIVAExit();
    void DBEditBaseIVAExit();
    void DBEditImpostoIVAExit();

    // ---- social-security withholding
    void chkPossuiContribuicaoClick();
    void HabilitaPrevidencia(bool Habilita);
    void CalculaRetencaoPrevidencia();
    void TotalizaRetencaoPrevidencia();
    void btnTipoImpostoClick();
    void edtTipoImpostoExit();
    void btnTipoServicoClick();
    void edtTipoServicoExit();
    void tbPrevidenciaShow();
    void chkLiberaRetencaoClick(platform::ui::CheckBox* Caixa);
    void AbreProcessosRetencao(int Tipo, const char* Coluna);
    static QString TipoProcessoRetencao(int Tipo) { return Tipo == 0 ? QStringLiteral("P") : QStringLiteral("A"); }

    // ---- remembered values (entry: _Old/old, exit: _New/new; an empty field counts as 0)
    double aliq_Old = 0, aliq_New = 0, aliq_red_Old = 0, aliq_red_New = 0, base_Old = 0, base_New = 0;
    double valor_icms_old = 0, valor_icms_new = 0, aliq_Desoneracao_Old = 0, aliq_Desoneracao_New = 0;
    double Valor_Icms_Destacado_Nfe_Old = 0, Valor_Icms_Destacado_Nfe_New = 0;
    double aliq_IPI_Old = 0, aliq_IPI_New = 0, base_ipi_old = 0, base_ipi_New = 0;
    double base_pis_cofins_old = 0, base_pis_cofins_new = 0, Base_Calculo_Cofins_old = 0, Base_Calculo_Cofins_new = 0;
    double aliq_pis_old = 0, aliq_pis_new = 0, aliq_cofins_old = 0, aliq_cofins_new = 0;
    double base_iss_old = 0, base_iss_new = 0, aliq_iss_old = 0, aliq_iss_new = 0;
    double aliq_icms_interno_old = 0, aliq_icms_interno_new = 0, aliq_estado_origem_old = 0, aliq_estado_origem_new = 0;
    bool vHabilitaCheck = false;
    double V_Valor_ICMS = 0, V_Valor_Desonerado = 0;

    bool previdenciaHabilitada = false;

    // A control of this object by its name (the item editor and the tests reach them so),
    // nullptr for a name it has not.
    QObject* objetoControle(const QString& nome) const;
    template <class T>
    T* controle(const char* nome) const
    {
        return dynamic_cast<T*>(objetoControle(QString::fromLatin1(nome)));
    }

private:
    bool m_propagandoIcms = false;   // the ICMS value being handed on
    void MontaControles();
    void MontaPaginasIcms();
    void MontaPaginasImpostos();
    void MontaPaginaPrevidencia();
    void LigaEventos();
    platform::db::Dataset& item() const;
    platform::db::Dataset& nota() const;
    double num(const char* campo) const;          // null (or no such field) as 0
    QString texto(const char* campo) const;
    // Writes the value only when it differs (null counts as 0 for numbers).
    void poe(const char* campo, double valor);
    void poeValor(const char* campo, const QVariant& valor);
    QVariant valorNota(const char* campo) const;
    double numNota(const char* campo) const;
    QVariant categoria(const char* campo) const;
    bool categoriaTransferencia() const;        // transfer or special-regime category
    bool pais5860() const;
    bool editando() const;
    double valorEdit(platform::ui::DBEdit* e) const;   // the field behind the edit, empty as 0
    void habilita(QWidget* w, bool on);                // enabled, window colour / inactive
    void libera(platform::ui::DBEdit* e, bool on);     // released look or locked look
    AtualizaSituacao pisCofinsNaoLiberados() const;
    std::unique_ptr<platform::db::Query> m_formatos;
    std::unique_ptr<platform::db::DataSource> m_dsFormatos;
    // A code chosen in a search goes into the column (the row put in edit) and the edit's
    // exit runs; no choice changes nothing.
    void Escolhe(const QVariant& codigo, const char* campo, void (TributacaoItem::*saida)());
    TF_Nota_Entrada_Detalhe_Item_Novo& w;
    struct Private;
    std::unique_ptr<Private> d;
};
