#pragma once
// The payment-instruction editor's state, shared by its own source files (the editor, its bank
// pages and its payment forms); no other unit includes it.
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"

#include "payables/regras/LeitorCodBar.h"

#include "platform/db/DataSource.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"

#include <QString>

namespace platform::ui {
class DBEdit;
class PageControl;
class SpeedButton;
} // namespace platform::ui

struct TF_Titulo_Pagar_Detalhe_Modalidade::Private {
    platform::db::DataSource& dsMod;
    platform::db::DataSource* dsTitulo;
    platform::db::Query Q_ParametroPerifericos, Q_EmpresaLocal, Q_ModalidadePagFor, Q_FinalidadeDocPagto,
        Q_CompTipoServicoPagto, Q_FinalidadeTedPagto;
    platform::db::DataSource DS_ModalidadePagFor{&Q_ModalidadePagFor};
    platform::db::DataSource DS_FinalidadeDocPagto{&Q_FinalidadeDocPagto};
    platform::db::DataSource DS_CompTipoServicoPagto{&Q_CompTipoServicoPagto};
    platform::db::DataSource DS_FinalidadeTedPagto{&Q_FinalidadeTedPagto};
    platform::db::MemTable Q_Grid;
    platform::db::DataSource DS_Grid{&Q_Grid};
    Leitor::LeitorCodBar leitor;
    bool exibida = false;
    QString ultimoDespacho;              // bank and code of the last dispatch
    QString valorAoEntrar;               // tax barcode field when its edit was entered
    QString barraAvisada;                // boleto barcode text whose refusal on leaving was said
    bool semPadroes = false;             // a Pagfor or HSBC combo pick: its page, not the payee defaults
    // The paying bank's edit and the tool buttons of the top panel.
    platform::ui::DBEdit* DBEdit2 = nullptr;
    platform::ui::SpeedButton* B_AtualizaCadForn = nullptr;
    platform::ui::SpeedButton* B_Leitor = nullptr;
    platform::ui::PageControl* PageControl1 = nullptr;   // one tab per paying bank

    QString leiaute_pagfor;            // the paying bank's layout ("CNAB 240" or Pagfor)
    QString V_ModalidadePagamento;     // code of the last new-row preparation (41, 637, 756)
    double NovoCodBanco = 0;           // payee bank of the last default barcode type
    QString SQL_TipoDocUnb;            // the GPS payment codes as a query
    QString SQL_FilialCitiBank;        // the Citibank branches as a query
    QString SQL_Boleto;                // the boleto grid's row template

    Private(platform::db::DataSource& m, platform::db::DataSource* t) : dsMod(m), dsTitulo(t) {}
};
