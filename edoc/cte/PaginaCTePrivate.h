#pragma once
// What the CT-e page keeps besides the window's shared controls and datasets (the tabs, the
// lists and their grids stay with the window: the load road shows a load's trip in them); for
// the page's own sources only.
#include "edoc/cte/PaginaCTe.h"

#include "edoc/TX2CTe.h"

#include "platform/db/Query.h"
#include "platform/ui/Controls.h"

#include <QImage>
#include <QList>
#include <QPair>

namespace edoc {

struct PaginaCTe::Estado {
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
