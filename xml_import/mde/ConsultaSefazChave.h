#pragma once
// The SEFAZ situation of the access key typed into the invoice editor: when the company asks
// for it, the key is looked up among the documents addressed to the company (the XML-storage
// service) right after it is typed; a key not there yet makes the fiscal-document manager
// synchronise the destined documents from SEFAZ once, and the key is looked up again. The
// outcome stays in the editor's ErroChaveAcessoSefaz, which the list's save reads.
// Registered once at start-up (ConsultaSefazChave::Registra).
#include "incoming_invoice/AbaNotaEntrada.h"

#include "edoc/ManagerAPIWeb.h"

class QColor;
class QTimer;
class TF_Nota_Entrada_Detalhe_Novo;
namespace platform::ui {
class SpeedButton;
} // namespace platform::ui

// A 44-digit access key whose last digit is its modulo-11 check digit.
bool ChaveAcessoBemFormada(const QString& chave);
// The condition on the service's column chave that selects one well-formed key.
QString CondicaoChave(const QString& chave);

class ConsultaSefazChave : public AbaNotaEntrada {
public:
    explicit ConsultaSefazChave(TF_Nota_Entrada_Detalhe_Novo& e);
    ~ConsultaSefazChave() override;

    static void Registra();
    static ConsultaSefazChave* DoEditor(const TF_Nota_Entrada_Detalhe_Novo& e);

    void FormShow() override;   // the result icons hidden, the two buttons off until a key is left
    void DBEdit_ChaveAcessoNFeExit();
    void SBConsultaSEFAZClick();
    void SBSinconizaSEFAZClick();
    void ConfiguraManagerAPIWeb();
    void SincronizaSefaz();
    void ConsultaChaveAcessoSefaz();
    void TimerSefazTimer();   // the editor's tick

    platform::ui::SpeedButton* SBConsultaSEFAZ = nullptr;
    platform::ui::SpeedButton* SBSinconizaSEFAZ = nullptr;
    platform::ui::SpeedButton* SBResultadoSefazOk = nullptr;
    platform::ui::SpeedButton* SBResultadoSefazErro = nullptr;
    QTimer* TimerSefaz = nullptr;   // the editor's, stopped when it closes
    QString ServerURL;
    edoc::ClienteManager IdHTTP1;
    edoc::ParametrosManager Q_ParametrosEDoc;
    int pausaMs = 300;   // the pause before a synchronisation's outcome is shown

private:
    void linha(const QString& texto, const QColor& cor);
    void icones(bool ok, bool erro);
    void pausa();
    TF_Nota_Entrada_Detalhe_Novo& m_e;
};
