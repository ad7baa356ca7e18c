#pragma once
// The payment instructions of one payable title as the title editor holds them: the
// cached-updates query over korva_fin.titulo_pagar_modalidade with its computed columns
// (payee account with the supplier's defaults, bank names, INSS code, totals, the typed
// line in four blocks), its update object and its data source. The payment-modality editor
// edits the current row of this query.
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"

#include <QStringList>

class ConsultaTituloModalidade {
public:
    ConsultaTituloModalidade();
    // Opens the instructions of a title (bound parameter SEQUENCIAL_TITULO_PAGAR).
    void abre(double sequencialTitulo);

    platform::db::Query Q_Titulo_Modalidade;
    platform::db::UpdateSql Upd_Titulo_Modalidade;
    platform::db::DataSource DS_Titulo_Modalidade{&Q_Titulo_Modalidade};

    // The stored columns, in table order.
    static const QStringList& ColunasGravadas();

private:
    double m_sequencial = 0;
};
