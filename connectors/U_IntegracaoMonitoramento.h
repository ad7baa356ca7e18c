#pragma once
// Trip monitoring of shipped loads (korva_ven.romaneio): the trip assembled from the load's
// invoiced orders, sent to and cancelled at the trip-monitoring service, and the outcome
// kept in the load's monitoring columns with a readable record of what was sent and what
// came back. Company settings are the columns of korva_ven.parametros (monitoring on,
// layout "R", endpoint, login, password, cancellation code). Runs on the shared connection
// "Data_Base" and never touches the program's number format.
#include "connectors/WSIntegracaoRavex.h"

#include <QColor>
#include <QString>

class QTextEdit;

namespace pugi { class xml_node; }

namespace U_IntegracaoMonitoramento {

enum class TServico { ImportarViagem, CancelarViagem };

// Fills the trip of the load from the database (header, one stop per delivery place or
// customer, their invoices and product lines). A load the trip statement does not find
// leaves the trip as it was. Times go out in UTC; decimals with ".".
void MontaViagemMonitoramento(WSIntegracaoRavex::Viagem& Viagem, double SequencialRomaneio);

// The readable record of a request (a Viagem, with the login but never the password) or
// of an answer (a Retorno2): an XML text shaped like a SOAP envelope. When Arquivo names
// an existing folder (or a file in one) the record is also saved there.
QString GeraXMLMonitoramento(const platform::soap::TRemotable& Objeto, const QString& Login, TServico Servico,
                             bool Retorno, const QString& Namespace, const QString& Arquivo = {});
void SerializaObjetoMonitoramento(pugi::xml_node Pai, const platform::soap::TRemotable& Objeto, TServico Servico,
                                  bool Retorno);

// Sends the trip of the load. Protocolo: the service's trip number (1 or more: accepted),
// -1 when no answer was read; Mensagem: "<Id> - <text>", a settings message, or
// "Falha no envio do XML. Erro: ..."; nothing when monitoring is off for the company.
void EnviaViagemMonitoramento(double CodigoEmpresa, double SequencialRomaneio, bool Gravar, QString& XMLEnvio,
                              QString& XMLRetorno, int& Protocolo, QString& Mensagem);
// Cancels the trip IdViagem of the load Identificador (its number as text).
void CancelaViagemMonitoramento(int IdViagem, const QString& Identificador, const QString& Cnpj,
                                double CodigoEmpresa, bool Gravar, QString& XMLRetorno, int& Protocolo,
                                QString& Mensagem);

// The load's monitoring columns after a send (status "A" with date, user and protocol when
// Protocolo > 0, else "P") and after an accepted cancellation ("C" with date and user; a
// refused one, Protocolo 0 or below, changes nothing).
void GravaEnvioMonitoramento(const QString& XMLEnvio, const QString& XMLRetorno, int Protocolo,
                             double SequencialRomaneio);
void GravaCancelamentoMonitoramento(int Protocolo, double SequencialRomaneio);

// One line of a sender's log panel: the colour (bold unless black), shown at once.
void ExibeRetornoMonitoramento(QTextEdit* Edit, const QString& Texto, const QColor& Cor);

} // namespace U_IntegracaoMonitoramento
