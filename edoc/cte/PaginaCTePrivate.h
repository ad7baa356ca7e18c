#pragma once
// What the CT-e page keeps: its tabs, lists and grids (the load road reaches the trip list
// through the page), and its road's state; for the page's own sources only.
#include "edoc/cte/PaginaCTe.h"

#include "edoc/ManagerAPIWeb.h"
#include "edoc/TX2CTe.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"

#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PageControl.h"

#include <QImage>
#include <QList>
#include <QPair>

namespace edoc {

struct PaginaCTe::Estado {
    // The CT-e page and the trip page, added with the page.
    platform::ui::TabSheet *TabSheetCTe = nullptr, *TabSheetViagem = nullptr;
    platform::db::Query Q_Cte, Q_Viagem;
    platform::db::DataSource DS_Cte{&Q_Cte}, DS_Viagem{&Q_Viagem};
    platform::ui::Grid *cxGridDBTCTeAvulso = nullptr, *cxGridDBTViagem = nullptr;
    int v_sequencial_viagem_selecionada = 0;   // the trip whose manifests the MDF-e page shows
    int v_sequencial_romaneio_viagem = 0;      // the load whose trip the load road shows (0: none)
    platform::ui::SpeedButton* btnAverbarSeguroManual = nullptr;
    // The lists are re-ticked by the program, not the user.
    bool remarcandoCTe = false;
    edoc::GeradorTX2CTe geradorCTe;
    // The ticked CT-e of the visible list (key 1 of KORVA.CLAUSULA_IN).
    platform::db::Query Q_CTeSelecionado;
    // The fuelling orders' logo: read the first time they print in this window, then kept.
    bool logoAbastecimentoLido = false;
    QImage logoAbastecimento;
    // The freight letters: the logo read at the first printed letter of the window; the
    // letters of the last print run (first printed: their CT-e; printed before: letter, CT-e).
    bool logoCartaFreteCarregado = false;
    QList<double> cartasFreteNovas;
    QList<QPair<double, double>> cartasFreteImpressas;
    // The DACTE conference reports: the header prints counted, the logo loaded once per run.
    int contadorDacte = 0;
    bool logoDacteCarregado = false;
};

} // namespace edoc
