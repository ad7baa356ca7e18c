#pragma once
// Checks of an invoice item's tax codes, the release look of computed tax values, the
// ICMS relief split and the interstate rate difference (DIFAL) of an item. Plain routines
// shared by the item editor and the invoice editor's item save.
//
// Edits and boxes are the caller's controls; the routines read and write the fields behind
// the edits (DBEdit::field()) and may be given nullptr for a box (no box handling). Every
// message is an error box with OK unless stated otherwise; database errors reach the caller.
#include <QDateTime>
#include <QString>

class QCheckBox;

namespace platform::db { class Field; }
namespace platform::ui { class DBEdit; }

// The CFOP exists in korva_mat.natureza_operacao and is an entry operation ('E').
bool ValidaCFOPEntrada(double Cfop);

// The PIS/COFINS credit type (korva_fis.tipo_credito_cfop) or credit base
// (korva_fis.base_credito_cfop) is allowed for the CFOP. Found: the description is written
// into Descricao; not found: Descricao is emptied and the refusal shown.
bool ValidaTipoCredito(platform::db::Field* Descricao, double Cfop, double CodigoCredito);
bool ValidaBaseCredito(platform::db::Field* Descricao, double Cfop, double CodigoCredito);

// False (after a warning) when the supplier's entity is a natural person and the PIS/COFINS
// situation does not allow natural persons; true in every other case.
bool ValidaPisCofinsPessoaFisica(const QString& Cst, double CodigoFornecedor);

// The ICMS situation exists; with Mensagem, a taxed situation warns about a rate or value
// not above 0 without changing the answer. Opens or closes the rate edit (a closed one has
// rate and value set to 0) and sets up the release box and the value edit's look.
bool ValidaSituacaoICMS(const QString& Cst, bool Mensagem, platform::ui::DBEdit* EdtAliquota,
                        double TransferenciaIcms, platform::ui::DBEdit* EdtValor, QCheckBox* Liberado,
                        const QString& Categoria, double RegimeEspecial);
// The IPI situation exists and is an entry code; with Mensagem, a taxed situation not at
// rate zero needs a rate and a value above 0.
bool ValidaSituacaoIPI(const QString& Cst, bool Mensagem, platform::ui::DBEdit* EdtAliquota,
                       platform::ui::DBEdit* EdtValor, QCheckBox* Liberado);
// The same for PIS/COFINS, with the PIS and COFINS rate and value edits and their boxes.
bool ValidaSituacaoPISCOFINS(const QString& Cst, bool Mensagem, platform::ui::DBEdit* EdtAliquotaPis,
                             platform::ui::DBEdit* EdtValorPis, platform::ui::DBEdit* EdtAliquotaCofins,
                             platform::ui::DBEdit* EdtValorCofins, QCheckBox* LiberadoPis,
                             QCheckBox* LiberadoCofins);

// The edit takes the look of its release box: ticked, writable and yellow with black text;
// unticked, read-only in the button-face colour with grey text. Always true.
bool HabilitaCampoLiberado(platform::ui::DBEdit* Edt, QCheckBox* Liberado);
// The ISS release box is enabled only while the ISS base and rate are both above 0; the
// value edit is released when the box is ticked and both are above 0. Always true.
bool HabilitaLiberacaoISS(platform::ui::DBEdit* EdtBase, platform::ui::DBEdit* EdtAliquota,
                          platform::ui::DBEdit* EdtValor, QCheckBox* Liberado);

// ICMS relief split, rates in per cent: the tax on the relieved base and the relieved tax,
// each rounded to the cent half to even.
void CalculaIcmsDesonerado(double& ValorIcms, double& ValorDesonerado, double Base, double Aliquota,
                           double AliquotaDesoneracao);

// The DIFAL calculation form of an item: "D" double base, "U" (or anything else) single
// base. The best entry-tax rule that gives one (when automatic taxation is switched on),
// else the classification's exception, else the supplier's; "U" when none answers.
QString BuscaFormaCalculoDifal(const QString& Cst, const QString& UfOrigem, const QString& UfDestino,
                               double CodigoFornecedor, double CodigoMaterial, double Categoria,
                               double NaturezaEstabelecimento, double EnquadramentoEstabelecimento,
                               double IdClassificacaoFiscal, double Cfop, const QDateTime& DataEntrada);

// ABS(NVL(aliquota_icms,0) - NVL(aliquota_icms_origem,0)), computed by the database.
double DiferencaAliquotas(double AliquotaIcms, double AliquotaIcmsOrigem);
// Base and value of the rate difference (korva_mat.pkg_item_entrada); 0 when no row.
double CalculaBaseDifAliquota(const QString& Forma, double ValorMercadoria, double DiferencialAliquota,
                              double AliquotaEstadoOrigem, double AliquotaIcmsInterno, double LiberaBase,
                              double BaseInformada);
double CalculaValorDifAliquota(const QString& Forma, double ValorMercadoria, double DiferencialAliquota,
                               double AliquotaEstadoOrigem, double AliquotaIcmsInterno, double BaseDif);
void CalculaBaseValorDifAliquota(const QString& Forma, double& ValorDif, double& BaseDif, double ValorMercadoria,
                                 double DiferencialAliquota, double AliquotaEstadoOrigem,
                                 double AliquotaIcmsInterno, double LiberaBase, double BaseInformada);
