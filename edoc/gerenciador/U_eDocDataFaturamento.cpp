// The billing-date control of the manager: a shipment's NF-e are sent, resolved and
// cancelled only on an open billing day (korva_fis.controle_data_faturamento) that is their
// exit date, when the caller that opened the window switched the check on. And the ICMS
// collection guides that keep a cattle settlement's entry NF-e from being cancelled.
#include "edoc/gerenciador/U_eDocPrivate.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/ui/Dialogs.h"

using namespace edoc::janela;

namespace {

const QString kFormatoDataFaturamento = QStringLiteral("dd/MM/yyyy");

QDate leDataFaturamento(const QString& texto)
{
    return QDate::fromString(texto.trimmed(), kFormatoDataFaturamento);
}

// The situation of the company's billing day; empty when the day has no row (or the text
// is no date).
QString situacaoDataFaturamento(const QDate& dia, double codigo_empresa)
{
    if (!dia.isValid())
        return {};
    db::Query q(QStringLiteral("SELECT SITUACAO FROM KORVA_FIS.CONTROLE_DATA_FATURAMENTO"
                               " WHERE CODIGO_EMPRESA = :empresa AND DATA_FATURAMENTO = TO_DATE(:dia, 'DD/MM/YYYY')"));
    q.paramByName(QStringLiteral("empresa")).setAsFloat(codigo_empresa);
    q.paramByName(QStringLiteral("dia")).setAsString(dia.toString(kFormatoDataFaturamento));
    q.open();
    return q.isEmpty() ? QString() : q.fieldByName(QStringLiteral("SITUACAO")).asString().trimmed();
}

} // namespace

QString TF_eDoc::recusaDataFaturamento(const QString& dataFaturamento, const QString& dataSaida, double codigo_empresa)
{
    const QDate faturamento = leDataFaturamento(dataFaturamento);
    const QString situacao = situacaoDataFaturamento(faturamento, codigo_empresa).toUpper();
    if (situacao.isEmpty() || situacao == QLatin1String("P"))
        return QStringLiteral("Operação não permitida! A Data de Faturamento escolhida não foi aberta! ");
    if (situacao == QLatin1String("F"))
        return QStringLiteral("Operação não permitida! A Data de Faturamento escolhida está Fechada! ");
    const QDate saida = leDataFaturamento(dataSaida);
    // An exit date that cannot be read does not belong to the billing day either.
    if (!saida.isValid() || saida < faturamento)
        return QStringLiteral("Operação não permitida! A nota selecionada não pertence a mesma data de faturamento escolhida na "
                              "tela principal! (Data Saída Nota: ")
            + dataSaida + QStringLiteral(" Data de Faturamento: ") + dataFaturamento + QStringLiteral(")");
    if (saida > faturamento)
        return QStringLiteral("A Data Movimento ") + dataSaida + QStringLiteral(" maior que a Data do Faturamento ") + dataFaturamento;
    return {};
}

void TF_eDoc::validarDataFaturamento(const QString& dataFaturamento, const QString& dataSaida, double codigo_empresa)
{
    const QString recusa = recusaDataFaturamento(dataFaturamento, dataSaida, codigo_empresa);
    if (recusa.isEmpty())
        return;
    ui::dialogs().error(recusa);
    db::abort();
}

void TF_eDoc::validarDataFaturamentoRomaneio()
{
    if (d->vParametroDataFaturamento != 1)
        return;
    db::Query& q = d->Q_Romaneio;
    if (!q.active() || q.isEmpty())
        return;
    // The walk is the program's: the page does not follow it, and the row comes back.
    const int linha = q.recNo();
    q.disableControls();
    struct VoltaLinha {
        db::Query& q;
        int linha;
        ~VoltaLinha()
        {
            if (q.active() && linha > 0 && linha <= q.recordCount())
                q.setRecNo(linha);
            q.enableControls();
        }
    } volta{q, linha};
    // Invoices in a contingency form are not held to the billing day.
    for (q.first(); !q.eof(); q.next()) {
        if (q.fieldByName(QStringLiteral("FORMA_EMISSAO")).asInteger() != 1)
            continue;
        const QString saida = q.fieldByName(QStringLiteral("DATA_SAIDA_ENTRADA")).asDateTime().date().toString(kFormatoDataFaturamento);
        validarDataFaturamento(d->vDataFaturamento, saida, d->vCodigoEmpresa);
    }
}

bool TF_eDoc::existeGuiaRecolhimento(double id_ordem_compra_gado, double codigo_empresa)
{
    // Only a company that keeps its purchase orders' ICMS collection guides is held to them.
    db::Connection& c = db::mainConnection();
    const int informa = c.scalar(QStringLiteral("SELECT NVL(MAX(INFORMAR_GUIA_RECOLHIMENTO), 0) FROM KORVA_PEC.PARAMETRO_ORDEM_COMPRA_GADO"
                                                " WHERE CODIGO_EMPRESA = :1"),
                                 {codigo_empresa})
                            .toInt();
    if (informa != 1)
        return false;
    return c.scalar(QStringLiteral("SELECT COUNT(NUMERO_GUIA) FROM KORVA_PEC.ORDEM_COMPRA_GUIA_REC_ICMS WHERE ID_ORDEM_COMPRA_GADO = :1"),
                    {id_ordem_compra_gado})
               .toInt()
           > 0;
}
