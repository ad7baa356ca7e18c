#pragma once
// The state of the boleto window, shared by the window's own source files (the generation road
// and the duplicata report); no other unit includes it.
#include "boletos/U_EdocImpressaoBoleto.h"

namespace platform::ui {
class SpeedButton;
} // namespace platform::ui

struct TF_eDocImpressaoBoleto::Private {
    platform::ui::SpeedButton* B_ImpressaoLaser = nullptr;

    // The boletos' PDF of the last print that failed, or the failure's own text.
    QString PdfNaoImpresso, FalhaImpressao;
    std::unique_ptr<boleto::ContaCorrenteCobreBemX> CobreBemX;
    QString CaminhoExe;

    // Read by the homologation check of the current title.
    QVariant Banco_Correspondente, conta_correspondente;
    double banco_NN = 0, sequencial_conta = 0;
    double Empresa = 0;
    int Imprimir = 1;
    int Faturamento = 0;
    double ID_SERASA_PEFIN_ITEM = 0;
    QString V_PostoAgencia, V_DadosAgenciaBoleto, V_ObservacaoBoleto;
    bool VDivergenciaHomologacao = false;
    QString sql_boleto_laser, sql_boleto_avulso;

    platform::db::Query Q_Impressao_Boleto_Laser;
    platform::db::Query Q_Parametros;
    platform::db::Query Q_ParametrosFinanceiro;
    platform::db::Query Q_DadosCedente;
    platform::db::Query Q_AgenciaBoleto;
    gb::TgbTitulo gbBoleto;

    // The duplicatas of the invoices under key 8, two copies of each title on a page band.
    platform::db::Query Q_Duplicata;
    platform::report::DatasetPipeline ppBDEPpDuplicata{Q_Duplicata};
    platform::report::Report ppRpDuplicata;

    // The observation of the current title after its replacements ("" when none).
    QString ObservacaoSubstituida;
};
