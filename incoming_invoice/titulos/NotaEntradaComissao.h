#pragma once
// The closing links of an invoice: an invoice by which a sales representative charges the
// commission of a closing period (ID_CONTA_CORRENTE_AGENTE, korva_fin.conta_corrente_agente),
// or an intermediary or carrier charges a purchase commission ('CG') or purchase freight
// ('FG') closing (ID_CONTA_CORRENTE_ENTIDADE, korva_ven.conta_corrente_entidade). The
// category decides which link the header shows; a closing belongs to the invoice's
// supplier (the same entity), was closed after the process started and is tied to no
// other invoice. Registered once at start-up with AbaComissaoNota::Registra().
#include "incoming_invoice/AbaNotaEntrada.h"

namespace platform::ui {
class DBEdit;
class SpeedButton;
} // namespace platform::ui

class AbaComissaoNota : public AbaNotaEntrada {
public:
    explicit AbaComissaoNota(TF_Nota_Entrada_Detalhe_Novo& e);
    ~AbaComissaoNota() override;

    static void Registra();
    static AbaComissaoNota* DoEditor(const TF_Nota_Entrada_Detalhe_Novo& e);

    void SbtContaCorrenteClick();
    void DBContaCorrenteExit();
    void b_comissaoentidadeClick();
    void DBE_ComissaoEntidadeExit();
    // The settlement type searched on the purchase side: 'CG' with the purchase-commission
    // flag, else 'FG'.
    QString TipoCompra() const;

    platform::ui::DBEdit* DBContaCorrente = nullptr;
    platform::ui::SpeedButton* SbtContaCorrente = nullptr;
    platform::ui::DBEdit* DBE_ComissaoEntidade = nullptr;
    platform::ui::SpeedButton* b_comissaoentidade = nullptr;

private:
    bool semFornecedor() const;
    void recusa(platform::ui::DBEdit* edit, const char* coluna, const QString& aviso);
    TF_Nota_Entrada_Detalhe_Novo& m_e;
};
