#pragma once
// The client of the boleto-registration platform (PlugBoleto): the titles of accounts whose
// remittance type is 'PM' or 'PA' are registered there, their situation is read back, the
// platform renders their PDFs, which are stored with the titles and printed. JSON over HTTP
// (libcurl, TLS verified), bodies in UTF-8 with members in the order of the field map.
//
// Settings of the installation (shell/Instalacao.h), never shown or logged:
//   PLUGBOLETO_URL_CONSULTA          ".../api/v1/boletos"
//   PLUGBOLETO_URL_LOTE              ".../api/v1/boletos/lote"
//   PLUGBOLETO_URL_SOLICITA_IMPRESSAO ".../api/v1/boletos/impressao/lote"
//   PLUGBOLETO_URL_BAIXA_IMPRESSAO   ".../api/v1/boletos/impressao/lote/" (the protocol follows)
//   PLUGBOLETO_CNPJ_SH, PLUGBOLETO_TOKEN_SH, PLUGBOLETO_CNPJ_CEDENTE   the three header values
#include <QColor>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

class QTextEdit;
class QWidget;
namespace platform::db {
class Dataset;
}

namespace plugboleto {

struct Configuracao {
    QString UrlConsultaBoletos, UrlLoteBoletos, UrlSolicitaImpressao, UrlBaixaImpressao;
    QString CnpjSoftwareHouse, TokenSoftwareHouse, CnpjCedente;
    int esperaConsultaMs = 5000;   // before the PDF of one boleto is downloaded
    int esperaLoteMs = 6000;       // before the PDF of all boletos is downloaded
    // The settings of the installation; a missing address or header value is refused with
    // the setting's name.
    static Configuracao daInstalacao();
};
// The configuration in use (read from the installation at first use).
Configuracao& configuracao();
void defineConfiguracao(const Configuracao& c);

// The registration array of the titles (one object a row, members of the field map followed
// by up to eight message members from the observation of each title).
nlohmann::ordered_json MontaJsonBoletos(platform::db::Dataset& Titulos, platform::db::Dataset& Observacoes);
nlohmann::ordered_json MontaJsonImpressao(platform::db::Dataset& Titulos, const QStringList& ids);
// Which situations allow a print request: every one but "SALVO", "FALHA" and "REJEITADO".
bool SituacaoImprimivel(const QString& situacao);

void EnviaBoletosPlugBoleto(QWidget* Chamador, platform::db::Dataset& Titulos, platform::db::Dataset& Observacoes, QTextEdit* Log);
void ConsultaSituacaoBoleto(QWidget* Chamador, platform::db::Dataset& Titulos, const QString& Origem, const QString& Justificativa,
                            const QString& ChamadorNome);
void BaixaPdfBoleto(QWidget* Chamador, platform::db::Dataset& Titulos, const QString& Acao, const QString& Pasta, QTextEdit* Log);

// One coloured line in a log panel (bold unless black), shown at once.
void ExibeLogBoleto(QTextEdit* Log, const QString& Texto, const QColor& Cor);

} // namespace plugboleto
