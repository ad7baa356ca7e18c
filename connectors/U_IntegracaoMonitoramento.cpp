/*
 * Sends a load as a trip to the monitoring web service, cancels such a trip, and records the
 * outcome on the load's row. EnviaViagemMonitoramento reads the company's settings, has
 * MontaViagemMonitoramento fill a Viagem from the database (header, stops, invoices, products),
 * turns it into an XML record, calls the service and, when asked, saves both XML texts and the
 * protocol. CancelaViagemMonitoramento follows the same path without the assembly. SOAP and
 * database errors raised from the creation of the service object onward end up in Mensagem instead
 * of reaching the caller.
 */
#include "connectors/U_IntegracaoMonitoramento.h"

#include "shell/U_KORVA.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/soap/Errors.h"
#include "platform/text/Rounding.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextEdit>
#include <QTimeZone>

#include <pugixml.hpp>

#include <cmath>
#include <sstream>

using namespace Qt::StringLiterals;
using platform::db::Query;
using namespace WSIntegracaoRavex;

namespace U_IntegracaoMonitoramento {

namespace {

// ---------------------------------------------------------------- values

// A number with "." and no trailing zeros, at most 15 significant digits ("0" for zero).
QString numeroPonto(double v)
{
    if (v == 0 || !std::isfinite(v))
        return u"0"_s;
    // The decimal exponent decides how many decimals are asked for: 123.45 has exponent 2, so 12
    // decimals give 123.450000000000, and the loop below cuts that to 123.45. For 0.05 the
    // exponent is -2 and 16 decimals are asked for. From 1e15 upward the count would turn
    // negative, hence the lower bound of 0.
    QString s = QString::number(v, 'f', std::max(0, 14 - int(std::floor(std::log10(std::fabs(v))))));
    // Only zeros behind a decimal point may go; without this test 1200 would become 12.
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    return s == u"-0"_s ? u"0"_s : s;
}

QString texto(const platform::db::Field& f)
{
    // A null field gives an empty text and not 0, unlike the number converters below.
    if (f.isNull())
        return QString();
    switch (f.kind()) {
    case platform::db::FieldKind::Integer:
    // Numeric codes pass through numeroPonto, so a key held as 4711.0 reads 4711.
    case platform::db::FieldKind::Float:
        return numeroPonto(f.asFloat());
    default:
        return f.asString();
    }
}

int inteiro(const platform::db::Field& f)
{
    // Null counts as 0. Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, whereas
    // umDecimal rounds halves away from zero.
    return f.isNull() ? 0 : int(platform::text::roundHalfEven(f.asFloat(), 0));
}

Decimal decimal(double v)
{
    return std::make_unique<TXSDecimal>(numeroPonto(v));
}

Decimal decimal(const platform::db::Field& f)
{
    // Null becomes 0, so the member always receives an object and the text sent is a number.
    return decimal(f.isNull() ? 0.0 : f.asFloat());
}

const QDateTime& dataNula()
{
    // 1899-12-30, day zero of the OLE date format, marks a missing date. It is built in UTC so
    // that writing it with a Z does not shift the day.
    static const QDateTime d(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    return d;
}

// The database clock is the plant's local time: it is converted to UTC before it is
// marked as UTC, so the service reads the moment it was.
Data dataHora(const QDateTime& local)
{
    auto d = std::make_unique<TXSDateTime>();
    // At a plant three hours behind UTC, 08:00 becomes 11:00Z. An invalid moment is replaced by
    // the null date, which is in UTC already and needs no conversion.
    const QDateTime utc = local.isValid() ? local.toUTC() : dataNula();
    d->setText(utc.toString(u"yyyy-MM-ddTHH:mm:ss.zzz'Z'"_s));
    return d;
}

Data dataHora(const platform::db::Field& f)
{
    // An invalid QDateTime makes the other overload write the null date.
    return dataHora(f.isNull() ? QDateTime() : f.asDateTime());
}

QDateTime momento(const Data& d)
{
    // Reads back what dataHora stored; an unset member gives an invalid QDateTime instead of a
    // null dereference.
    return d ? d->value() : QDateTime();
}

QString umDecimal(double soma)
{
    // Exactly one decimal is written, for whole sums too: 12.25 gives 12.3 and 12 gives 12.0.
    return QString::number(platform::text::roundHalfAwayFromZero(soma, 1), 'f', 1);
}

// The loads whose orders make the trip: the load itself, or, when it was split into
// transshipment loads, those loads only.
const QString conjuntoCargas =
    u"(SELECT RC.SEQUENCIAL_ROMANEIO FROM KORVA_VEN.ROMANEIO RC"
    " WHERE (RC.SEQUENCIAL_ROMANEIO = :ROMANEIO AND NVL(RC.POSSUI_ROMANEIO_TRANSBORDO, 0) = 0)"
    "    OR (RC.SEQUENCIAL_ROMANEIO_MESTRE = :ROMANEIO AND RC.TRANSBORDO_CARGA = 1))"_s;

} // namespace

// ---------------------------------------------------------------- trip assembly

namespace {

// The load's header: company, carrier, region, temperatures, driver, vehicle and weighing.
QString sqlViagemMonitCabecalho()
{
    // The inner joins make company, postal code, city, sales region and parameters compulsory: if
    // one is absent, no row comes back and the trip is not filled. Driver, the driver's phone
    // entry and the weighing use left joins, so a load without them still yields a header, with
    // empty texts and weight 0.
    return
        u"SELECT R.SEQUENCIAL_ROMANEIO, E.CGC, R.SEQUENCIAL_TRANSPORTADORA, CD.CODIGO_MUNICIPIO_IBGE,"
        "       RV.SEQUENCIAL_REGIAO_VENDA, RV.NOME NOME_REGIAO, PR.TEMPERATURA_MINIMA, PR.TEMPERATURA_MAXIMA,"
        "       F.NOME NOME_MOTORISTA, R.PLACA_VEICULO, ET.FONE, PR.TIPO_MONITORAMENTO, PS.PESO_BRUTO"
        "  FROM KORVA_VEN.ROMANEIO R"
        "  JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = R.CODIGO_EMPRESA"
        "  JOIN KORVA_FIN.CEP CEP ON CEP.CEP = E.CEP"
        "  JOIN KORVA_FIN.CIDADE CD ON CD.CODIGO = CEP.CODIGO_CIDADE"
        "  JOIN KORVA_FIN.REGIAO_VENDA RV ON RV.SEQUENCIAL_REGIAO_VENDA = R.SEQUENCIAL_REGIAO_VENDA"
        "  JOIN KORVA_VEN.PARAMETROS PR ON PR.CODIGO_EMPRESA = E.CODIGO_EMPRESA"
        "  LEFT JOIN KORVA_RH.FUNCIONARIO F ON F.CODIGO_FUNCIONARIO = R.CODIGO_MOTORISTA"
        "  LEFT JOIN KORVA_VEN.ENTIDADE ET ON ET.ID_ENTIDADE = F.ID_ENTIDADE"
        "  LEFT JOIN KORVA_PEC.PESAGEM PS ON PS.ID_PESAGEM = R.ID_PESAGEM"
        " WHERE R.SEQUENCIAL_ROMANEIO = :ROMANEIO"_s;
}

// The latest delivery (or exit) date of the load's invoiced orders.
QString sqlViagemMonitEstimativa()
{
    // MAX without GROUP BY gives one row even if no order qualifies, then with a null date, so the
    // caller can read the field without testing for the end. For each order the delivery date wins
    // over the invoice's exit date.
    return u"SELECT MAX(NVL(PD.DATA_ENTREGA, NS.DATA_SAIDA)) ESTIMATIVA"
           "  FROM KORVA_MAT.NOTA_SAIDA NS JOIN KORVA_VEN.PEDIDO PD ON PD.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO"
           " WHERE NS.SITUACAO = 'I' AND PD.SEQUENCIAL_ROMANEIO IN "_s + conjuntoCargas;
}

// The stops: one a delivery place, or one a customer for the orders without a place.
QString sqlViagemMonitParadas()
{
    // AGRUPAMENTO decides what one stop is. Orders with a delivery place group by its number and
    // the others by C plus the customer code, so place 15 and customer 15 stay apart as 15 and
    // C15. MAX folds the orders of a group into one row: with loading orders 3 and 5 the stop gets
    // 5. ORDER BY 8, 9 counts columns, meaning SEQUENCIA and then CODIGO_CLIENTE, so a column put
    // in front of them changes the sort. Missing coordinates become 0.
    return
        u"SELECT MAX(X.BAIRRO) BAIRRO, MAX(X.CIDADE) CIDADE, MAX(X.CODIGO) CODIGO, MAX(X.ENDERECO) ENDERECO,"
        "       MAX(X.LATITUDE) LATITUDE, MAX(X.LONGITUDE) LONGITUDE, MAX(X.REFERENCIA) REFERENCIA,"
        "       MAX(X.SEQUENCIA) SEQUENCIA, MAX(X.CODIGO_CLIENTE) CODIGO_CLIENTE, MAX(X.LOCAL_ENTREGA) LOCAL_ENTREGA"
        "  FROM (SELECT CASE WHEN PD.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN 'C' || CL.CODIGO_CLIENTE"
        "                    ELSE '' || PD.SEQUENCIAL_LOCAL_ENTREGA END AGRUPAMENTO,"
        "               CASE WHEN PD.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN CL.BAIRRO ELSE LE.BAIRRO END BAIRRO,"
        "               CASE WHEN PD.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN CL.CIDADE ELSE LE.CIDADE END CIDADE,"
        "               CASE WHEN PD.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN CL.CGC ELSE LE.CODIGO_LOCAL END CODIGO,"
        "               CASE WHEN PD.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN CL.ENDERECO || ' ' || CL.NUMERO"
        "                    ELSE LE.ENDERECO || ' ' || LE.NUMERO END ENDERECO,"
        "               NVL(CASE WHEN PD.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN CL.LATITUDE ELSE LE.LATITUDE END, 0) LATITUDE,"
        "               NVL(CASE WHEN PD.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN CL.LONGITUDE ELSE LE.LONGITUDE END, 0) LONGITUDE,"
        "               CL.RAZAO_SOCIAL REFERENCIA, PD.ORDEM_CARREGAMENTO SEQUENCIA, CL.CODIGO_CLIENTE,"
        "               NVL(PD.SEQUENCIAL_LOCAL_ENTREGA, 0) LOCAL_ENTREGA"
        "          FROM KORVA_MAT.NOTA_SAIDA NS"
        "          JOIN KORVA_VEN.PEDIDO PD ON PD.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO"
        "          JOIN KORVA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = PD.CODIGO_CLIENTE"
        "          LEFT JOIN KORVA_FIN.LOCAL_ENTREGA LE ON LE.SEQUENCIAL_LOCAL_ENTREGA = PD.SEQUENCIAL_LOCAL_ENTREGA"
        "         WHERE NS.SITUACAO = 'I' AND PD.SEQUENCIAL_ROMANEIO IN "_s
        + conjuntoCargas + u") X GROUP BY X.AGRUPAMENTO ORDER BY 8, 9"_s;
}

// The invoices of one stop.
QString sqlViagemMonitNotas()
{
    // A stop without a delivery place binds 0 as LOCAL_ENTREGA. NVL with -1 keeps orders whose
    // place is null out of the first test, so they are found by customer code in the second.
    return
        u"SELECT NS.SEQUENCIAL_NOTA_SAIDA, NS.NOTA_SAIDA, NS.SERIE, NS.OBSERVACOES_CORPO, NS.OBSERVACOES_ADICIONAIS,"
        "       NS.PESO_BRUTO, NS.PESO_LIQUIDO, NS.VALOR_TOTAL, NVL(PD.DATA_ENTREGA, NS.DATA_SAIDA) ESTIMATIVA,"
        "       PD.CODIGO_REPRESENTANTE, PD.ORDEM_CARREGAMENTO, CL.RAZAO_SOCIAL, RP.E_MAIL, RP.FONE,"
        "       RP.RAZAO_SOCIAL NOME_REPRESENTANTE"
        "  FROM KORVA_MAT.NOTA_SAIDA NS"
        "  JOIN KORVA_VEN.PEDIDO PD ON PD.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO"
        "  JOIN KORVA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = PD.CODIGO_CLIENTE"
        "  JOIN KORVA_FIN.REPRESENTANTE RP ON RP.CODIGO_REPRESENTANTE = PD.CODIGO_REPRESENTANTE"
        " WHERE NS.SITUACAO = 'I' AND NS.SEQUENCIAL_ROMANEIO IN "_s
        + conjuntoCargas
        + u" AND (NVL(PD.SEQUENCIAL_LOCAL_ENTREGA, -1) = :LOCAL_ENTREGA"
          "      OR (PD.CODIGO_CLIENTE = :CODIGO_CLIENTE AND NVL(PD.SEQUENCIAL_LOCAL_ENTREGA, 0) = 0))"_s;
}

// The batch summary of each product of the invoice's order: dates, batch weight,
// shipped gross weight and the two tares.
QString sqlViagemMonitLinhas()
{
    // The subquery LE is grouped by product, so joining it does not multiply the invoice's lines.
    // The gross weight takes one of two routes. With a batch weight of 500, no batch tare in TARA1
    // and 12 in TARA2, the result is 512; TARA1 goes first when it is not null. With batch weight
    // 0 the weight worked out from the order's items is used, and a product without a summary ends
    // at 0. DIAS_VALIDADE drops the fraction, so 10.4 days left count as 10.
    return
        u"SELECT ISP.QUANTIDADE, ISP.PESO, ISP.VALOR_UNITARIO, PR.CODIGO_PRODUTO, PR.DESCRICAO, UM.DESCRICAO UNIDADE,"
        "       LE.DATA_PRODUCAO, LE.DATA_VALIDADE, TRUNC(LE.DATA_VALIDADE - SYSDATE) DIAS_VALIDADE,"
        "       CASE WHEN NVL(LE.PESO_LOTE, 0) = 0 THEN NVL(LE.PESO_BRUTO_EXPEDIDO, 0)"
        "            ELSE NVL(LE.TARA1, LE.TARA2) + LE.PESO_LOTE END PESO_TOTAL_BRUTO"
        "  FROM KORVA_VEN.ITEM_SAIDA_PRODUTO ISP"
        "  JOIN KORVA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = ISP.SEQUENCIAL_NOTA_SAIDA"
        "  JOIN KORVA_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = ISP.SEQUENCIAL_PRODUTO"
        "  JOIN KORVA_MAT.UNIDADE_MEDIDA UM ON UM.CODIGO_UNIDADE_MEDIDA = NVL(ISP.CODIGO_UNIDADE_MEDIDA, PR.CODIGO_UNIDADE_MEDIDA)"
        "  LEFT JOIN (SELECT IP.SEQUENCIAL_PRODUTO, MIN(L.DATA_PRODUCAO) DATA_PRODUCAO, MIN(L.DATA_VALIDADE) DATA_VALIDADE,"
        "                    SUM(NVL(IPL.PESO, 0)) PESO_LOTE,"
        "                    SUM(CASE WHEN IP.MODO_EMBARQUE = 'B' THEN IP.QUANTIDADE_PESO_BRUTO"
        "                             ELSE NVL(IP.QUANTIDADE_PESO, 0) + CASE WHEN PR2.TIPO_CLASSIFICACAO = 'CCO' THEN 0"
        "                                  ELSE (NVL(PR2.EMBALAGEM_INDIVIDUAL, 0) * NVL(PR2.QUANTIDADE_EMBALAGEM, 0)"
        "                                        + NVL(EM.PESO, 0) + NVL(PR2.TARA_PRODUCAO, 0)) * IP.QUANTIDADE_FATURAR END"
        "                        END) PESO_BRUTO_EXPEDIDO,"
        "                    SUM(L.TARA_TOTAL) TARA1,"
        "                    SUM(NVL(L.QUANTIDADE, 0) * NVL(PR2.EMBALAGEM_INDIVIDUAL, 0) + NVL(EM.PESO, 0)"
        "                        + NVL(PR2.EMBALAGEM_COLETIVA, 0)) TARA2"
        "               FROM KORVA_MAT.NOTA_SAIDA N2"
        "               JOIN KORVA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = N2.SEQUENCIAL_PEDIDO"
        "               JOIN KORVA_VEN.ITEM_PEDIDO IP ON IP.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO"
        "               JOIN KORVA_VEN.PRODUTO PR2 ON PR2.SEQUENCIAL_PRODUTO = IP.SEQUENCIAL_PRODUTO"
        "               LEFT JOIN KORVA_VEN.EMBALAGEM EM ON EM.ID_EMBALAGEM = PR2.ID_EMBALAGEM"
        "               LEFT JOIN KORVA_VEN.ITEM_PEDIDO_LOTE IPL ON IPL.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO"
        "               LEFT JOIN KORVA_PCP.LOTE_ENTRADA L ON L.ID_ITEM_PEDIDO_LOTE = IPL.ID_ITEM_PEDIDO_LOTE"
        "              WHERE N2.SEQUENCIAL_NOTA_SAIDA = :NOTA"
        "              GROUP BY IP.SEQUENCIAL_PRODUTO) LE ON LE.SEQUENCIAL_PRODUTO = ISP.SEQUENCIAL_PRODUTO"
        " WHERE ISP.SEQUENCIAL_NOTA_SAIDA = :NOTA"
        " ORDER BY ISP.ID_ITEM_SAIDA_PRODUTO"_s;
}

// Copies the current row of cabecalho into the trip; the caller has to make sure there is one.
// Members that take nothing from the row get fixed values: 0 for numbers and one space for texts.
void preencheCabecalhoViagem(Viagem& viagem, Query& cabecalho)
{
    auto c = [&](const char* nome) -> platform::db::Field& { return cabecalho.fieldByName(QString::fromLatin1(nome)); };
    viagem.Identificador = texto(c("SEQUENCIAL_ROMANEIO"));
    viagem.IdCliente = viagem.IdEmbarcador = viagem.IdUnidade = viagem.IdCooperativa = 0;
    viagem.CNPJUnidade = texto(c("CGC"));
    viagem.IdTransportadora = inteiro(c("SEQUENCIAL_TRANSPORTADORA"));
    viagem.CodigoOrigem = texto(c("CODIGO_MUNICIPIO_IBGE"));
    // One space is not an empty text: defineTexto writes it into the XML record, while an empty
    // text would leave the element empty.
    viagem.Origem = u" "_s;
    viagem.CodigoDestino = texto(c("SEQUENCIAL_REGIAO_VENDA"));
    viagem.Destino = texto(c("NOME_REGIAO"));
    // Temperatures go out as whole degrees, so a limit of -17.5 is sent as -18.
    viagem.TemperaturaMinima = inteiro(c("TEMPERATURA_MINIMA"));
    viagem.TemperaturaMaxima = inteiro(c("TEMPERATURA_MAXIMA"));
    viagem.Produto = u" "_s;
    viagem.Observacoes = u" "_s;
    viagem.Motorista = texto(c("NOME_MOTORISTA"));
    viagem.Placa = texto(c("PLACA_VEICULO"));
    viagem.FoneMotorista = texto(c("FONE"));
    viagem.Tipo = texto(c("TIPO_MONITORAMENTO"));
    viagem.Peso = decimal(c("PESO_BRUTO"));
    viagem.Cubagem = decimal(0);
    viagem.ViagemPrioritaria = 0;
}

// The products of one invoice, numbered from 1 in the order of its lines.
std::vector<std::unique_ptr<Item>> itensNotaMonitoramento(Query& linhas, double sequencialNota)
{
    // The caller hands in the same query for each invoice: it is closed, given the new invoice
    // number and opened again, so rows of the previous invoice must have been copied by then.
    linhas.close();
    linhas.paramByName(u"NOTA"_s).setAsFloat(sequencialNota);
    linhas.open();
    std::vector<std::unique_ptr<Item>> itens;
    itens.reserve(size_t(linhas.recordCount()));
    for (int numero = 1; !linhas.eof(); linhas.next(), ++numero) {
        auto l = [&](const char* nome) -> platform::db::Field& { return linhas.fieldByName(QString::fromLatin1(nome)); };
        auto it = std::make_unique<Item>();
        it->Codigo = texto(l("CODIGO_PRODUTO"));
        it->Descricao = texto(l("DESCRICAO"));
        it->PesoUnitario = decimal(l("PESO"));
        it->Quantidade = decimal(l("QUANTIDADE"));
        it->Sequencia = quint8(numero);   // the service's unsigned byte: low 8 bits
        it->Unidade = texto(l("UNIDADE"));
        it->ValorUnitario = decimal(l("VALOR_UNITARIO"));
        it->CubagemUnitaria = decimal(0);
        // A product without batch data has no expiry date, so its days count as 0 and its two
        // dates go out as the null date.
        it->DiasValidade = inteiro(l("DIAS_VALIDADE"));
        it->FabricadoEm = dataHora(l("DATA_PRODUCAO"));
        it->Lote = u" "_s;
        it->PesoLiquidoUnitario = decimal(0);
        it->PesoTotalBruto = decimal(l("PESO_TOTAL_BRUTO"));
        it->PesoTotalLiquido = decimal(l("PESO"));
        it->ValidoAte = dataHora(l("DATA_VALIDADE"));
        itens.push_back(std::move(it));
    }
    return itens;
}

// The invoice of the stop's current row, with its products; `estimativa` is the stop's
// latest delivery date.
std::unique_ptr<NotaFiscal> notaFiscalMonitoramento(Query& notas, Query& linhas, const QDateTime& estimativa)
{
    auto n = [&](const char* nome) -> platform::db::Field& { return notas.fieldByName(QString::fromLatin1(nome)); };
    auto nf = std::make_unique<NotaFiscal>();
    nf->DivisaoEmpresarial = 1;
    nf->CodigoPromotor = nf->CodigoSupervisor = nf->CodigoGerente = u" "_s;
    nf->CodigoVendedor = texto(n("CODIGO_REPRESENTANTE"));
    nf->Cubagem = decimal(0);
    // The delivery window has no width: start and end get the same moment.
    nf->EstimativaInicio = dataHora(estimativa);
    nf->EstimativaFim = dataHora(estimativa);
    nf->Numero = texto(n("NOTA_SAIDA"));
    // The space is added even when both texts are empty, so an invoice without remarks sends a
    // single space.
    nf->Observacoes = texto(n("OBSERVACOES_CORPO")) + u" "_s + texto(n("OBSERVACOES_ADICIONAIS"));
    nf->Peso = decimal(n("PESO_BRUTO"));
    nf->PesoLiquido = decimal(n("PESO_LIQUIDO"));
    nf->Referencia = texto(n("RAZAO_SOCIAL"));
    // A null loading order becomes 0 before the value is narrowed to the 16-bit member.
    nf->Sequencia = qint16(inteiro(n("ORDEM_CARREGAMENTO")));
    nf->Valor = decimal(n("VALOR_TOTAL"));
    nf->EmailGerente = nf->EmailPromotor = nf->EmailSupervisor = u" "_s;
    nf->FoneGerente = nf->FonePromotor = nf->FoneSupervisor = u" "_s;
    nf->NomeGerente = nf->NomePromotor = nf->NomeSupervisor = u" "_s;
    nf->EmailVendedor = texto(n("E_MAIL"));
    nf->FoneVendedor = texto(n("FONE"));
    nf->NomeVendedor = texto(n("NOME_REPRESENTANTE"));
    nf->TipoOperacao = u"E"_s;
    nf->Serie = inteiro(n("SERIE"));
    // The products belong to the invoice on which notas stands, so notas must not move before its
    // number has been read here.
    nf->Itens = itensNotaMonitoramento(linhas, n("SEQUENCIAL_NOTA_SAIDA").asFloat());
    return nf;
}

// The stop of the current row of `paradas`: its place, its invoices and their sums; the
// invoices' value is added to `valorViagem`.
std::unique_ptr<Entrega> entregaMonitoramento(Query& paradas, Query& notas, Query& linhas, double romaneio,
                                              const QDateTime& estimativaParada, double& valorViagem)
{
    auto p = [&](const char* nome) -> platform::db::Field& { return paradas.fieldByName(QString::fromLatin1(nome)); };
    auto e = std::make_unique<Entrega>();
    e->Sequencia = qint16(inteiro(p("SEQUENCIA")));
    e->Codigo = texto(p("CODIGO"));
    e->Referencia = texto(p("REFERENCIA"));
    e->Latitude = decimal(p("LATITUDE"));
    e->Longitude = decimal(p("LONGITUDE"));
    // The stop shows the estimate of the whole load, whereas the invoices below show the latest
    // date among this stop's own invoices.
    e->EstimativaInicio = dataHora(estimativaParada);
    e->EstimativaFim = dataHora(estimativaParada);
    e->Cubagem = decimal(0);
    e->Endereco = texto(p("ENDERECO"));
    e->Bairro = texto(p("BAIRRO"));
    e->Cidade = texto(p("CIDADE"));

    // One notas query serves all stops. Closing it before the parameters are set and opening it
    // afterwards makes it run again with the keys of this stop.
    notas.close();
    notas.paramByName(u"ROMANEIO"_s).setAsFloat(romaneio);
    notas.paramByName(u"LOCAL_ENTREGA"_s).setAsFloat(p("LOCAL_ENTREGA").asFloat());
    notas.paramByName(u"CODIGO_CLIENTE"_s).setAsFloat(p("CODIGO_CLIENTE").asFloat());
    notas.open();
    // A first pass finds the latest date, because each invoice built in the second pass needs it
    // already. With dates of 3 and 5 May both invoices get 5 May. If no date is valid, the
    // estimate stays invalid and dataHora writes the null date.
    QDateTime estimativaNotas;
    for (; !notas.eof(); notas.next()) {
        const QDateTime d = notas.fieldByName(u"ESTIMATIVA"_s).asDateTime();
        if (d.isValid() && (!estimativaNotas.isValid() || d > estimativaNotas))
            estimativaNotas = d;
    }
    double pesoParada = 0, valorParada = 0;
    std::vector<std::unique_ptr<NotaFiscal>> lista;
    lista.reserve(size_t(notas.recordCount()));
    // first() rewinds the rows that the date pass has used up; without it the loop would end at
    // once and the stop would have no invoices.
    for (notas.first(); !notas.eof(); notas.next()) {
        lista.push_back(notaFiscalMonitoramento(notas, linhas, estimativaNotas));
        pesoParada += notas.fieldByName(u"PESO_BRUTO"_s).asFloat();
        valorParada += notas.fieldByName(u"VALOR_TOTAL"_s).asFloat();
        // The trip total grows by the raw values and not by the stop's rounded sum: two stops of
        // 10.04 show 10.0 each, while the trip shows 20.1 from 20.08.
        valorViagem += notas.fieldByName(u"VALOR_TOTAL"_s).asFloat();
    }
    e->NotasFiscais = std::move(lista);
    e->Valor = std::make_unique<TXSDecimal>(umDecimal(valorParada));
    e->Peso = std::make_unique<TXSDecimal>(umDecimal(pesoParada));
    return e;
}

} // namespace

void MontaViagemMonitoramento(Viagem& viagem, double SequencialRomaneio)
{
    Query cabecalho(sqlViagemMonitCabecalho());
    cabecalho.paramByName(u"ROMANEIO"_s).setAsFloat(SequencialRomaneio);
    cabecalho.open();
    // No row means that the load or one of its compulsory links is absent; viagem then stays as
    // the caller passed it.
    if (cabecalho.eof())
        return;
    preencheCabecalhoViagem(viagem, cabecalho);

    // Every stop carries the latest delivery (or exit) date of the load's invoiced orders.
    Query estimativa(sqlViagemMonitEstimativa());
    estimativa.paramByName(u"ROMANEIO"_s).setAsFloat(SequencialRomaneio);
    estimativa.open();
    const QDateTime estimativaParada = estimativa.fieldByName(u"ESTIMATIVA"_s).asDateTime();

    Query paradas(sqlViagemMonitParadas());
    paradas.paramByName(u"ROMANEIO"_s).setAsFloat(SequencialRomaneio);
    // notas and linhas are created once, outside the loop; the helpers bind and open them again
    // for each stop and each invoice.
    Query notas(sqlViagemMonitNotas());
    Query linhas(sqlViagemMonitLinhas());

    double valorViagem = 0;
    QDateTime inicio, fim;
    std::vector<std::unique_ptr<Entrega>> entregas;
    paradas.open();
    entregas.reserve(size_t(paradas.recordCount()));
    for (; !paradas.eof(); paradas.next()) {
        // paradas stays on its current row while the nested queries run. The call also adds the
        // value of the stop's invoices to valorViagem.
        auto e = entregaMonitoramento(paradas, notas, linhas, SequencialRomaneio, estimativaParada, valorViagem);
        const QDateTime ei = momento(e->EstimativaInicio), ef = momento(e->EstimativaFim);
        // The trip runs from the earliest start to the latest end among the stops. The isValid
        // tests let the first stop set both limits, since there is nothing to compare with yet.
        if (!inicio.isValid() || ei < inicio)
            inicio = ei;
        if (!fim.isValid() || ef > fim)
            fim = ef;
        entregas.push_back(std::move(e));
    }
    viagem.Entregas = std::move(entregas);
    viagem.Valor = std::make_unique<TXSDecimal>(umDecimal(valorViagem));
    viagem.EstimativaInicio = std::make_unique<TXSDateTime>();
    viagem.EstimativaFim = std::make_unique<TXSDateTime>();
    // A trip without stops gets the null date at both ends. toUTC is needed because the Z in the
    // pattern is fixed text and would otherwise mark a local time as UTC.
    viagem.EstimativaInicio->setText((inicio.isValid() ? inicio : dataNula()).toUTC().toString(u"yyyy-MM-ddTHH:mm:ss.zzz'Z'"_s));
    viagem.EstimativaFim->setText((fim.isValid() ? fim : dataNula()).toUTC().toString(u"yyyy-MM-ddTHH:mm:ss.zzz'Z'"_s));
}

// ---------------------------------------------------------------- envelope record

namespace {

const char* nomeServico(TServico s)
{
    // Every value other than ImportarViagem is named CancelarViagem, so a further service needs
    // its own case here.
    return s == TServico::ImportarViagem ? "ImportarViagem" : "CancelarViagem";
}

std::string utf8(const QString& s)
{
    return s.toStdString();
}

// An empty text leaves the element empty ("<a/>").
void defineTexto(pugi::xml_node elemento, const std::string& texto)
{
    if (!texto.empty())
        elemento.text().set(texto.c_str());
}

// Writes one field's value into the element already made for it, choosing the text form by the
// field's kind. The value arrives as an untyped pointer, so each cast has to agree with its case
// label. A kind without a case leaves the element empty.
void escreveMembro(pugi::xml_node elemento, const platform::soap::Field& campo, const platform::soap::TRemotable& objeto,
                   TServico servico, bool retorno)
{
    using platform::soap::Kind;
    const platform::soap::ValueType* tipo = campo.type;
    const void* valor = campo.get(objeto);
    if (tipo->inner) {
        if (!tipo->optStored(valor))
            return;   // an optional member never assigned: its element stays empty
        // Steps from the optional to the value inside it, so that the switch below sees the plain
        // type.
        valor = tipo->optValue(valor);
        tipo = tipo->inner;
    }
    switch (tipo->kind) {
    case Kind::String:
        defineTexto(elemento, utf8(*static_cast<const QString*>(valor)));
        break;
    case Kind::Integer:
        elemento.text().set(std::to_string(*static_cast<const int*>(valor)).c_str());
        break;
    case Kind::Int64:
        elemento.text().set(std::to_string(*static_cast<const qint64*>(valor)).c_str());
        break;
    case Kind::Short:
        elemento.text().set(std::to_string(int(*static_cast<const qint16*>(valor))).c_str());
        break;
    case Kind::Byte:
        elemento.text().set(std::to_string(int(*static_cast<const quint8*>(valor))).c_str());
        break;
    case Kind::Boolean:
        elemento.text().set(*static_cast<const bool*>(valor) ? "True" : "False");
        break;
    case Kind::DateTime:
        // The record shows local time although the member holds UTC: 11:00Z is written as 08:00:00
        // on a machine three hours behind UTC. A missing object leaves the element empty.
        if (const auto* d = static_cast<const TXSDateTime*>(tipo->ptrGet(valor)))
            defineTexto(elemento, utf8(d->value().toLocalTime().toString(u"yyyy-MM-dd HH:mm:ss"_s)));
        break;
    case Kind::Decimal:
        // Going through a number drops trailing zeros, so a sum held as 12.0 is recorded as 12.
        if (const auto* d = static_cast<const TXSDecimal*>(tipo->ptrGet(valor)))
            defineTexto(elemento, utf8(numeroPonto(d->toDouble())));
        break;
    case Kind::Array: {
        const std::string nome = campo.name;
        const std::string classe = objeto.classInfo().name;
        // Only three list members are opened, and they form the chain from trip to stop to invoice
        // to product. The class is tested along with the name, so a list of the same name in
        // another class stays empty. A new nested list has to be added here to appear in the
        // record.
        const bool expande = (nome == "Entregas" && classe == "Viagem") || (nome == "NotasFiscais" && classe == "Entrega")
                             || (nome == "Itens" && classe == "NotaFiscal");
        if (!expande)
            break;
        // Each object becomes a child directly under the list's element; null entries are passed
        // over.
        for (size_t i = 0; i < tipo->arrSize(valor); ++i)
            if (const platform::soap::TRemotable* o = tipo->item->objGet(tipo->arrAt(valor, i)))
                SerializaObjetoMonitoramento(elemento, *o, servico, retorno);
        break;
    }
    default:
        break;
    }
}

} // namespace

// Adds one element for the object and one child for each of its fields. escreveMembro fills the
// children and, for the opened lists, calls back here, so the tree is walked depth first. With
// Retorno the element is named after the operation, for instance ImportarViagemResponse; otherwise
// it takes the name of the class.
void SerializaObjetoMonitoramento(pugi::xml_node Pai, const platform::soap::TRemotable& Objeto, TServico Servico,
                                  bool Retorno)
{
    const std::string nome = Retorno ? std::string(nomeServico(Servico)) + "Response" : Objeto.classInfo().name;
    pugi::xml_node elemento = Pai.append_child(nome.c_str());
    for (const platform::soap::Field* campo : Objeto.classInfo().allFields()) {
        // The child is created before its value is looked at, so an unset field still appears, as
        // an empty element.
        pugi::xml_node filho = elemento.append_child(campo->name);
        escreveMembro(filho, *campo, Objeto, Servico, Retorno);
    }
}

// Builds the envelope as a text to keep; the SOAP call takes the object itself and does not use
// this text. A request carries the login as the first child of the operation and a reply does not.
// The password is not among the parameters, so it does not enter the record.
QString GeraXMLMonitoramento(const platform::soap::TRemotable& Objeto, const QString& Login, TServico Servico,
                             bool Retorno, const QString& Namespace, const QString& Arquivo)
{
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-8";
    pugi::xml_node env = doc.append_child("soap:Envelope");
    env.append_attribute("xmlns:soap") = "http://schemas.xmlsoap.org/soap/envelope/";
    env.append_attribute("xmlns:xsd") = "http://www.w3.org/2001/XMLSchema";
    env.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
    pugi::xml_node body = env.append_child("Body");
    const std::string operacao = std::string(nomeServico(Servico)) + (Retorno ? "Response" : "");
    pugi::xml_node op = body.append_child(operacao.c_str());
    op.append_attribute("xmlns") = utf8(Namespace).c_str();
    if (!Retorno)
        op.append_child("Login").text().set(utf8(Login).c_str());
    SerializaObjetoMonitoramento(op, Objeto, Servico, Retorno);

    std::ostringstream raiz;
    // Printing starts at the envelope node, so the declaration line is put in front by hand.
    // format_raw adds no indentation or line breaks.
    env.print(raiz, "", pugi::format_raw);
    const QString textoXml = u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"_s + QString::fromStdString(raiz.str()) + u"\n"_s;

    // Without a path the text is only returned. A folder receives the file under the fixed name
    // XMLEnvioViagem.xml; any other path is taken as a file and written only if its parent folder
    // exists, otherwise the step is skipped. A file that cannot be opened raises an error.
    if (!Arquivo.isEmpty()) {
        const QFileInfo fi(Arquivo);
        const bool pasta = fi.isDir();
        const QString destino = pasta ? QDir(Arquivo).filePath(u"XMLEnvioViagem.xml"_s) : Arquivo;
        if (pasta || QFileInfo(fi.absolutePath()).isDir()) {
            QFile f(destino);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                throw platform::db::Error(u"Não foi possível gravar o arquivo %1."_s.arg(destino));
            f.write(textoXml.toUtf8());
        }
    }
    return textoXml;
}

// ---------------------------------------------------------------- sender

namespace {

// The monitoring settings of one company. ativo stays false when the company has no row, so
// callers can test this flag alone before looking at the texts.
struct Parametros {
    bool ativo = false;
    QString url, usuario, senha, codigoCancelamento;
};

Parametros leParametros(double CodigoEmpresa)
{
    Query q(u"SELECT UTILIZA_MONITORAMENTO_VIAGEM, LAYOUT_INTEGRACAO, WEB_SERVICE_URL, WEB_SERVICE_USUARIO,"
            " WEB_SERVICE_SENHA, CODIGO_CANCELAMENTO FROM KORVA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :EMPRESA"_s);
    q.paramByName(u"EMPRESA"_s).setAsFloat(CodigoEmpresa);
    q.open();
    Parametros p;
    if (q.eof())
        return p;
    // Both conditions have to hold: the flag is 1 and the layout is R. Any other layout counts as
    // switched off.
    p.ativo = q.fieldByName(u"UTILIZA_MONITORAMENTO_VIAGEM"_s).asInteger() == 1
              && q.fieldByName(u"LAYOUT_INTEGRACAO"_s).asString() == u"R"_s;
    p.url = q.fieldByName(u"WEB_SERVICE_URL"_s).asString();
    p.usuario = q.fieldByName(u"WEB_SERVICE_USUARIO"_s).asString();
    p.senha = q.fieldByName(u"WEB_SERVICE_SENHA"_s).asString();
    p.codigoCancelamento = q.fieldByName(u"CODIGO_CANCELAMENTO"_s).asString();
    return p;
}

// The settings message, or an empty text when the three are given.
QString faltaParametro(const Parametros& p)
{
    // The first gap wins: with user and password both empty, the message names the user.
    if (p.url.isEmpty())
        return u"URL do webservice não está parametrizado!"_s;
    if (p.usuario.isEmpty())
        return u"O Usuário do webservice não está parametrizado!"_s;
    if (p.senha.isEmpty())
        return u"A Senha do webservice não está parametrizado!"_s;
    return QString();
}

const QString falhaEnvio = u"Falha no envio do XML. Erro: "_s;

} // namespace

// The outputs tell the cases apart. With monitoring off, Protocolo is -1 and Mensagem empty. With
// a setting missing, Protocolo is -1 and Mensagem names the setting. After a reply they hold the
// service's id and a text such as 4711 - OK. After a SOAP or database error Mensagem begins with
// falhaEnvio.
void EnviaViagemMonitoramento(double CodigoEmpresa, double SequencialRomaneio, bool Gravar, QString& XMLEnvio,
                              QString& XMLRetorno, int& Protocolo, QString& Mensagem)
{
    Mensagem.clear();
    XMLEnvio.clear();
    XMLRetorno.clear();
    // This runs before the try, so an error raised here goes to the caller and not into Mensagem.
    const Parametros p = leParametros(CodigoEmpresa);
    Protocolo = -1;
    if (!p.ativo)
        return;
    Mensagem = faltaParametro(p);
    if (!Mensagem.isEmpty())
        return;
    try {
        auto servico = GetSiviraFullWebServiceSoap(false, p.url, nullptr);
        auto viagem = std::make_unique<Viagem>();
        MontaViagemMonitoramento(*viagem, SequencialRomaneio);
        // Recorded before the call, so XMLEnvio still shows the trip when the call fails.
        XMLEnvio = GeraXMLMonitoramento(*viagem, p.usuario, TServico::ImportarViagem, false, p.url);
        const std::unique_ptr<Retorno2> retorno = servico->ImportarViagem(p.usuario, p.senha, viagem);
        // A missing result is raised as the same error type as other SOAP failures, so the handler
        // below reports them alike.
        if (!retorno)
            throw platform::soap::Error(platform::soap::Error::Kind::Reply, u"O serviço não devolveu o resultado."_s);
        XMLRetorno = GeraXMLMonitoramento(*retorno, p.usuario, TServico::ImportarViagem, true, p.url);
        // Set before the saving: if the update then fails, Protocolo keeps the service's id while
        // Mensagem carries the database error.
        Protocolo = retorno->Id;
        Mensagem = QString::number(retorno->Id) + u" - "_s + retorno->Mensagem.value();
        if (Gravar)
            GravaEnvioMonitoramento(XMLEnvio, XMLRetorno, Protocolo, SequencialRomaneio);
    } catch (const platform::soap::Error& e) {
        Mensagem = falhaEnvio + e.message();
    } catch (const platform::db::Error& e) {
        Mensagem = falhaEnvio + e.message();
    }
}

// Gives the same outcomes as the sending, but there is no request text to return. The trip is
// named to the service by IdViagem, Identificador and Cnpj together, along with the cancellation
// code from the company's settings.
void CancelaViagemMonitoramento(int IdViagem, const QString& Identificador, const QString& Cnpj,
                                double CodigoEmpresa, bool Gravar, QString& XMLRetorno, int& Protocolo,
                                QString& Mensagem)
{
    Mensagem.clear();
    XMLRetorno.clear();
    const Parametros p = leParametros(CodigoEmpresa);
    Protocolo = -1;
    if (!p.ativo)
        return;
    Mensagem = faltaParametro(p);
    if (!Mensagem.isEmpty())
        return;
    try {
        auto servico = GetSiviraFullWebServiceSoap(false, p.url, nullptr);
        const std::unique_ptr<Retorno2> retorno =
            servico->CancelarViagem(p.usuario, p.senha, IdViagem, Identificador, Cnpj, p.codigoCancelamento);
        if (!retorno)
            throw platform::soap::Error(platform::soap::Error::Kind::Reply, u"O serviço não devolveu o resultado."_s);
        XMLRetorno = GeraXMLMonitoramento(*retorno, p.usuario, TServico::CancelarViagem, true, p.url);
        Protocolo = retorno->Id;
        Mensagem = QString::number(retorno->Id) + u" - "_s + retorno->Mensagem.value();
        if (Gravar) {
            // MontaViagemMonitoramento wrote the load's number into Identificador as text, so it
            // is turned back into a number for the update. Surrounding spaces are accepted; a text
            // such as 12A raises an error that the handler below puts into Mensagem.
            bool ok = false;
            const double romaneio = Identificador.trimmed().toDouble(&ok);
            if (!ok)
                throw platform::db::Error(u"'%1' não é um número válido."_s.arg(Identificador));
            GravaCancelamentoMonitoramento(Protocolo, romaneio);
        }
    } catch (const platform::soap::Error& e) {
        Mensagem = falhaEnvio + e.message();
    } catch (const platform::db::Error& e) {
        Mensagem = falhaEnvio + e.message();
    }
}

// Stores both XML texts in either case, while the protocol decides the rest. Above 0 the load gets
// status A with time, user and number. At 0 or below it gets P and the three others are blanked,
// so that values of an earlier sending do not remain beside the new status.
void GravaEnvioMonitoramento(const QString& XMLEnvio, const QString& XMLRetorno, int Protocolo,
                             double SequencialRomaneio)
{
    Query q(u"UPDATE KORVA_VEN.ROMANEIO SET XML_ENVIO_MONITORAMENTO = :XML_ENVIO, XML_RETORNO_MONITORAMENTO = :XML_RETORNO,"
            " STATUS_MONITORAMENTO = :STATUS, DATA_ENVIO_MONITORAMENTO = :DATA, USUARIO_ENVIO_MONITORAMENTO = :USUARIO,"
            " PROTOCOLO_ENVIO_MONI = :PROTOCOLO WHERE SEQUENCIAL_ROMANEIO = :ROMANEIO"_s);
    q.paramByName(u"XML_ENVIO"_s).setAsClob(XMLEnvio);
    q.paramByName(u"XML_RETORNO"_s).setAsClob(XMLRetorno);
    if (Protocolo > 0) {
        q.paramByName(u"STATUS"_s).setAsString(u"A"_s);
        q.paramByName(u"DATA"_s).setAsDateTime(DataHoraServidor());
        q.paramByName(u"USUARIO"_s).setAsString(UsuarioAtual());
        q.paramByName(u"PROTOCOLO"_s).setAsInteger(Protocolo);
    } else {
        q.paramByName(u"STATUS"_s).setAsString(u"P"_s);
        // A null carries no value that could show its type, so the kind is set first.
        q.paramByName(u"DATA"_s).setKind(platform::db::FieldKind::DateTime);
        q.paramByName(u"DATA"_s).setNull();
        q.paramByName(u"USUARIO"_s).setNull();
        q.paramByName(u"PROTOCOLO"_s).setNull();
    }
    q.paramByName(u"ROMANEIO"_s).setAsFloat(SequencialRomaneio);
    q.execSQL();
}

void GravaCancelamentoMonitoramento(int Protocolo, double SequencialRomaneio)
{
    // A cancellation the service refused leaves the trip running there, so the load keeps
    // the state it had.
    if (Protocolo <= 0)
        return;
    // Only status, date and user of the cancellation change; the XML texts and the protocol of the
    // sending stay on the row.
    Query q(u"UPDATE KORVA_VEN.ROMANEIO SET STATUS_MONITORAMENTO = 'C', DATA_CANCELAMENTO_MONI = :DATA,"
            " USUARIO_CANCELAMENTO_MONI = :USUARIO WHERE SEQUENCIAL_ROMANEIO = :ROMANEIO"_s);
    q.paramByName(u"DATA"_s).setAsDateTime(DataHoraServidor());
    q.paramByName(u"USUARIO"_s).setAsString(UsuarioAtual());
    q.paramByName(u"ROMANEIO"_s).setAsFloat(SequencialRomaneio);
    q.execSQL();
}

// Appends a coloured paragraph to a text box and shows it at once, even while the caller is in the
// middle of longer work. A null Edit is accepted and nothing happens.
void ExibeRetornoMonitoramento(QTextEdit* Edit, const QString& Texto, const QColor& Cor)
{
    if (!Edit)
        return;
    // Moving to the end comes first: it drops any selection, which setTextColor would otherwise
    // recolour, and append takes its format from the cursor position.
    Edit->moveCursor(QTextCursor::End);
    Edit->setTextColor(Cor);
    // Black is the plain case; messages in another colour are also set in bold.
    Edit->setFontWeight(Cor == QColor(Qt::black) ? QFont::Normal : QFont::Bold);
    Edit->append(Texto);
    if (Edit->isEnabled() && Edit->isVisible())
        Edit->setFocus();
    Edit->repaint();
    // Pending events run here, so clicks and timers may be handled before this returns; callers
    // must expect to be entered again.
    QApplication::processEvents();
}

} // namespace U_IntegracaoMonitoramento
