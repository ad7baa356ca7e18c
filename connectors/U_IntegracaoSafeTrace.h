#pragma once
// Traceability of shipped beef: for each qualifying sales order of a load, the record of
// its boxes and of the slaughtered quarters behind them is gathered, written as XML, stored
// (korva_ven.safetrace and safetrace_pedido) and handed to the traceability library
// (BibliotecaSafeTrace.h). A failure marks the load pending ('P') and queues an e-mail to
// the company's traceability contact. Company settings are the *_SAFE_TRACE columns of
// korva_ven.parametros; the password is read there and handed only to the library.
#include "connectors/WSIntegracaoSafeTrace.h"

#include <QColor>
#include <QString>

#include <memory>

class QTextEdit;

namespace pugi { class xml_node; }

namespace U_IntegracaoSafeTrace {

// The XML of a romaneio (the element pedidos) or of a pedido, after the declaration
// <?xml version="1.0"?>. When Path names an existing folder (or a file in one) the
// document is also saved there.
QString GeraXMLRomaneio(const platform::soap::TRemotable& Obj, const QString& Path = {});
void SerializaObjetoXML(pugi::xml_node Parent, const platform::soap::TRemotable& Obj);

// The record of the load's qualifying orders (SequencialPedido 0: all of them), owned by
// the caller. Failures raise "Erro na geração dos dados de Integração Safe Trace: ...".
std::unique_ptr<WSIntegracaoSafeTrace::romaneio> CriaRomaneioSafeTrace(double SequencialRomaneio,
                                                                       double SequencialPedido);
void GeraDadosSafeTrace(WSIntegracaoSafeTrace::romaneio& Romaneio, double SequencialRomaneio,
                        double SequencialPedido);

// Reports the load. Raises the settings messages, or "Falha no envio do XML. Erro: ..."
// after marking the load 'P' and queueing the failure e-mail; silent when the company's
// integration is off.
void EnviaRomaneioSafeTrace(QString& Resposta, bool GeraXML, double CodigoEmpresa, double SequencialRomaneio);

void GravaXMLSafeTrace(const WSIntegracaoSafeTrace::romaneio& Romaneio, double SequencialRomaneio);
// The answers of the library for the order's stored XML, joined by ", ".
QString EnviaXMLSafeTrace(const QString& URL, const QString& Usuario, const QString& Senha,
                          double SequencialRomaneio, double SequencialPedido);
void AtualizaEnvioSafeTrace(const QString& Situacao, double SequencialRomaneio);
void AtualizaSituacaoSafeTrace(const QString& Situacao, double SequencialRomaneio);
void NotificaFalhaSafeTrace(const QString& Destinatario, const QString& Resposta, double SequencialRomaneio,
                            double IdAutoTexto, double CodigoEmpresa);
void ExibeRetornoSafeTrace(QTextEdit* Edit, const QString& Texto, const QColor& Cor);

} // namespace U_IntegracaoSafeTrace
