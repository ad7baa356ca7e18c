#pragma once
// TF_MsgRegraNaoLocalizada ("ATENÇÃO"): which of the ICMS, IPI and PIS/COFINS entry-tax rules
// were not found for the item whose material was just entered, with the invoice and item data
// the lookups used. The material entry creates it, shows it modally and frees it each time.
#include "platform/ui/Form.h"

#include <memory>

namespace platform::db { class DataSource; }

class TF_MsgRegraNaoLocalizada : public platform::ui::Form {
public:
    // `nota` and `item`: the data sources of the invoice row and of the item row.
    TF_MsgRegraNaoLocalizada(QWidget* owner, platform::db::DataSource* nota, platform::db::DataSource* item);
    ~TF_MsgRegraNaoLocalizada() override;

    // Shows the groups of the missing rules and the window, modally.
    void ChamaTela(bool FaltaICMS, bool FaltaIPI, bool FaltaPISCOFINS);
    // The party's nature and enquadramento the lookups used; without it the window reads the
    // invoice row's NATUREZA_ESTABELECIMENTO and ENQUADRAMENTO.
    void DefineClassificacao(int Natureza, int Enquadramento);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

extern TF_MsgRegraNaoLocalizada* F_MsgRegraNaoLocalizada;
