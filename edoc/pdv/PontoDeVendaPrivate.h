#pragma once
// What the files of the point-of-sale operations share (PontoDeVenda*.cpp only).
#include "edoc/pdv/PontoDeVenda.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QMap>

#include <vector>

namespace edoc {

// A date the database hands over: a date and time, a text, or a day count from 30/12/1899
// (the value of a date a routine returns).
QDateTime dataDoBancoPdv(const QVariant& v);

struct OperacoesPDV::Private {
    OperacoesPDV* dono = nullptr;
    ClienteManager cliente;
    TTipoConexao tipoConexao = TTipoConexao::tcDBE;
    TOrigemEnvio_Log origem = TOrigemEnvio_Log::oePDV;
    QMap<QString, QString> parametros;     // the settings row of the set-up, column names upper case
    // The tape's selection attributes for the next line.
    platform::ui::ResultColor cor = platform::ui::ResultColor::Black;
    bool negrito = false;
    // The PDF of the last print the printer refused (empty: none), offered to the user.
    QString pdfNaoImpresso;

    platform::db::Database& banco() const;
    platform::db::Connection& conexao() const { return banco().connection(); }
    // A query on the point-of-sale connection.
    std::unique_ptr<platform::db::Query> consulta(const QString& sql) const;
    QVariant valor(const QString& sql, const std::vector<QVariant>& valores = {}) const;
    void executa(const QString& sql, const std::vector<QVariant>& valores = {}) const;

    void cores(FitaCupom* fita, platform::ui::ResultColor c, bool b)
    {
        if (fita) {
            cor = c;
            negrito = b;
        }
    }
    void linha(const QString& texto, FitaCupom* fita, double id) { dono->RegistrarLogNFCe(texto, fita, id); }
    void separador(FitaCupom* fita, double id) { linha(QStringLiteral("----------------------------------------"), fita, id); }
    void exibe(const QString& texto, platform::ui::ResultColor c) const
    {
        if (dono->exibirLog)
            dono->exibirLog(texto, c);
    }

    void exigeCliente() const;
    QString get(const QString& caminho) { exigeCliente(); return cliente.get(caminho); }
    QString post(const QString& caminho, const QList<QPair<QString, QString>>& campos)
    {
        exigeCliente();
        return cliente.post(caminho, campos);
    }
    QString segmento(TTipoEnvioNFCe t) const { return t == TTipoEnvioNFCe::TeNFE ? QStringLiteral("nfe") : QStringLiteral("nfce"); }
    QString sigla(TTipoEnvioNFCe t) const { return t == TTipoEnvioNFCe::TeNFE ? QStringLiteral("NFe") : QStringLiteral("NFCe"); }
    QString letraAmbiente();
    QString textoAmbiente();
    QString situacaoCupom(double id) const;
    QString chaveCupom(double id) const;
    // The PDF the manager names: only from the configured host and only a PDF.
    QString baixaPdf(const QString& endereco, const QString& chave);
    // Set while the preview fetches the NF-e's PDF: the print then only downloads it.
    bool previa = false;
};

} // namespace edoc
