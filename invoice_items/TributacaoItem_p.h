/*
 * Gathers in one struct the pointers to the controls that TributacaoItem adds to the tax pages, so
 * that the handlers in its sources can reach them directly through the member d. Each pointer
 * starts as null, and handlers such as DBEdit52Exit use theirs without a test, so the controls
 * must be built before a handler runs. Controls that belong to the editor itself, such as DBEdit53
 * or chkLiberadoPIS, are not held here: they are fetched by name through w.component. A handler
 * therefore often mixes both ways of access.
 */
#pragma once
// The controls the tax areas add to the item editor's tax pages, shared by the sources of
// TributacaoItem (situation check, ICMS, PIS/COFINS, DIFAL, social-security withholding).
#include "invoice_items/TributacaoItem.h"

// TributacaoItem.h only declares this struct, so its users do not depend on the controls. Because
// TributacaoItem keeps it in a unique_ptr, the constructor and destructor must be defined in a
// source that includes this header.
struct TributacaoItem::Private {
    // ---- controls this object adds to the editor's tax pages
    platform::ui::DBText* DBTextSituacaoIcms = nullptr;
    platform::ui::DBEdit* Edt_AliquotaDesoneracao = nullptr;
    platform::ui::DBEdit* Edt_ValorDesoneracao = nullptr;
    platform::ui::DBCheckBox* cbNaoConsideraDesconto = nullptr;
    platform::ui::GroupBox* GPObsIcms = nullptr;
    // On the exit of DBEditRubro this box is enabled only while DBEditAliquotaIVA is locked, and
    // it stays disabled when the editor's Situacao is F.
    platform::ui::DBCheckBox* dbCheckImprimeObsLivros = nullptr;
    platform::ui::DBEdit* DBEditCSTOBS = nullptr;
    platform::ui::SpeedButton* b_cst_obsicms = nullptr;
    platform::ui::DBText* DBText20ObsCst = nullptr;
    platform::ui::DBEdit *DBEditObsAliq = nullptr, *DBEditObsAliqRed = nullptr, *DBEditObsBase = nullptr,
                         *DBEditObsValor = nullptr;
    platform::ui::GroupBox* GroupBox5 = nullptr;   // "Diferencial de Alíquota"
    platform::ui::DBEdit* DBEditBASEDIFERENCIAL = nullptr;
    platform::ui::DBCheckBox* CKLIBERABASEDIF = nullptr;
    platform::ui::DBEdit* Edt_ValorDiferencialAliquota = nullptr;
    // ICMS ST
    platform::ui::GroupBox* GBAproveitamentoCreditoICMSST = nullptr;
    platform::ui::GroupBox* GBSemAproveitamentoCreditoICMSST = nullptr;
    platform::ui::DBEdit *DbEdtBaseCalculoAproveitamentoICMSST = nullptr, *DbEdtValorAproveitamentoICMSST = nullptr;
    platform::ui::DBEdit *DbEdtBaseCalculoSAproveitamentoICMSST = nullptr, *DbEdtAliquotaSAproveitamentoICMSST = nullptr,
                         *DbEdtAliquotaRedSAproveitamentoICMSST = nullptr, *DbEdtValorSAproveitamentoICMSST = nullptr;
    // IPI
    platform::ui::DBText* DBText13 = nullptr;
    platform::ui::DBEdit *DBEdit47 = nullptr, *DBEdit48 = nullptr;
    // PIS/COFINS and ISS
    platform::ui::DBText *DBText14 = nullptr, *DBText15 = nullptr, *DBText16 = nullptr;
    // DBEdit52 and Edt_BaseCalculoCofins differ in reach: a new base in the first takes back the
    // release of both PIS and COFINS, one in the second only that of COFINS.
    platform::ui::DBEdit *DBEdit52 = nullptr, *Edt_BaseCalculoCofins = nullptr, *DBEdit56 = nullptr, *DBEdit57 = nullptr;
    // Changing DBEdit58 (ISS base) or DBEdit59 (ISS rate) takes back the ISS release, so the value
    // is computed again.
    platform::ui::DBEdit *DBEdit58 = nullptr, *DBEdit59 = nullptr, *DBEdit60 = nullptr;
    // IVA
    platform::ui::DBEdit* DBEditRubro = nullptr;
    platform::ui::SpeedButton* B_Rubro = nullptr;
    platform::ui::DBText* DBText20 = nullptr;
    // DBEditInciso also steers the IVA code's exit: while it can take the focus, base and value
    // are recomputed even if the code did not change.
    platform::ui::DBEdit *DBEditAliquotaIVA = nullptr, *DBEditBaseIVA = nullptr, *DBEditImpostoIVA = nullptr,
                         *DBEditInciso = nullptr, *DBEditCasilla = nullptr;
    // DIFAL
    platform::ui::DBEdit *edtDifaBaseCalcUFTermino = nullptr, *edtDifaAliquotaUFDestino = nullptr,
                         *edtAliquotaReducaoUfDest = nullptr, *edtDifaPercentualPartilha = nullptr,
                         *edtDifaAliquotaInterEstadual = nullptr, *edtDifaValorICMSInicio = nullptr,
                         *edtDifaValorICMSDestino = nullptr, *edtDifaPercentualPobreza = nullptr,
                         *edtDifaValorCombatePobreza = nullptr;
    platform::ui::Button* btnCalculoDifal = nullptr;
    // Social-security withholding: the box and the types (pnlPrevClient), the pages
    // "Retenção Principal" and "Retenção Adicional", the total (pnlTotalPrev)
    platform::ui::Panel *pnlPrevClient = nullptr, *pnlTotalPrev = nullptr;
    platform::ui::PageControl* pgcPrevidencia = nullptr;
    platform::ui::TabSheet *tbPrincipal = nullptr, *tbAdicional = nullptr;
    platform::ui::DBCheckBox* chkPossuiContribuicao = nullptr;
    platform::ui::DBEdit *edtTipoImposto = nullptr, *edtTipoServico = nullptr;
    platform::ui::SpeedButton *btnTipoImposto = nullptr, *btnTipoServico = nullptr;
    platform::ui::DBText *txtTipoImposto = nullptr, *txtTipoServico = nullptr;
    platform::ui::DBEdit *edtPrevBaseCalculo = nullptr, *edtPrincipalAliq = nullptr, *edtPrincipalRetApurada = nullptr,
                         *edtPrincipalSub = nullptr, *edtPrincipalRetido = nullptr, *edtPrincipalTotal = nullptr;
    platform::ui::DBEdit *edt15Anos = nullptr, *edt20anos = nullptr, *edt25Anos = nullptr, *edtAliq15Anos = nullptr,
                         *edtAliq20Anos = nullptr, *edtAliq25Anos = nullptr, *edtAdicionalApurada = nullptr,
                         *edtValorProcessoAdicional = nullptr, *edtAdicionalTotal = nullptr,
                         *edtTotalGeralPrevidencia = nullptr;
    platform::ui::DBCheckBox *chkLiberaRetencaoPrincipal = nullptr, *chkLiberaRetencaoAdicional = nullptr;
    platform::ui::Label *lblPrevProcessoPrincipal = nullptr, *lblPrevProcessoAdicional = nullptr;
};
