#pragma once
// The occurrence bulletins of a return invoice (group "Boletim de Ocorrência" of the invoice
// editor's header): the bulletins of the invoice's client (korva_ven.boletim_ocorrencia_dev)
// linked to the invoice, whose products value goes into the invoice's products total, and
// the financial treatment of the return ("Regra Financeira": refund or offset). The editor
// shows the group for categories with SOLICITAR_BOLETIM_OCORRENCIA 1.
#include "incoming_invoice/AbaNotaEntrada.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"

namespace platform::ui {
class DBRadioGroup;
class Grid;
} // namespace platform::ui

namespace nota_entrada {
// True when a bulletin linked to the invoice comes from a sales order whose collection
// species has TIPO 'CT' (paid by card): the return is then refunded.
bool DevolucaoPedidoCartao(double sequencial_nota_entrada);
// The products value of a bulletin: per product, unit price and unit, the weight (unit KG,
// the default) or the quantity times the unit price, rounded to 2 decimals, summed.
double ValorBoletim(double id_boletim);
} // namespace nota_entrada

class AbaBoletimOcorrencia : public AbaNotaEntrada {
public:
    explicit AbaBoletimOcorrencia(TF_Nota_Entrada_Detalhe_Novo& e);
    ~AbaBoletimOcorrencia() override;
    static void Registra();
    static AbaBoletimOcorrencia* DoEditor(const TF_Nota_Entrada_Detalhe_Novo& e);

    void FormShow() override;

    void SpeedButton8Click();            // links a bulletin
    void SpeedButton9Click();            // unlinks the current bulletin
    void PreencherDados(bool Adiciona, double BO);
    // Refuses (warning, then the silent abort) a bulletin tied to a valid invoice (status not
    // C or R); the search of SpeedButton8 offers no such bulletin.
    void PesquisaBO(double BO);
    void AbreBoletins();

    platform::db::Query Q_BO;
    platform::db::DataSource DS_BO{&Q_BO};
    platform::ui::Grid* view_BO = nullptr;
    platform::ui::DBRadioGroup* cxDB_RegraFinanceira = nullptr;

private:
    platform::db::Dataset& cabecalho() const;
    double nota() const;
    // SEQUENCIAL_NOTA_ENTRADA (and NOTA_ENTRADA) of the bulletin set for a link or cleared.
    void vincula(double BO, bool liga);
    // The financial-rule group after a link or unlink: writable, unless a bulletin of a
    // card-paid order fixes it to refund.
    void aplicaRegraFinanceira(bool gravaReembolso);

    TF_Nota_Entrada_Detalhe_Novo& m_e;
    // Built for an editor nobody sees (EditorSemTela.h): its show reads none of its rows.
    const bool m_semTela;
};
