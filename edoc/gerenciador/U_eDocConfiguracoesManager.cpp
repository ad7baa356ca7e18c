// The manager's mode settings the document manager reads or sets around a send and a print:
// the automatic numbering of a kind of document, the taxable-unit print option, and the
// environment of the NFC-e status.
#include "edoc/gerenciador/U_eDocPrivate.h"

#include "shell/U_KORVA.h"
#include "shell/instalacao/Instalacao.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QRegularExpression>

namespace db = platform::db;

namespace {

// Installations whose DANFE always carries the taxable unit, as the setting names them
// (separated by ";" or ","), compared in upper case.
bool instalacaoImprimeUnidadeTributada()
{
    const QString nome = NomeInstalacao().trimmed().toUpper();
    if (nome.isEmpty())
        return false;
    const QString lista = ConfiguracaoInstalacao(QStringLiteral("INSTALACOES_IMPRIME_UNIDADE_TRIBUTAVEL"));
    for (const QString& n : lista.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts))
        if (n.trimmed().toUpper() == nome)
            return true;
    return false;
}

} // namespace

QString TF_eDoc::retornaNumeroAutomatico(const QString& tipo)
{
    const QString t = tipo.trimmed().toUpper();
    if (t != u"NFE" && t != u"NFCE" && t != u"CTE" && t != u"MDFE")
        return {};
    const QString resposta = d->IdHTTP1.get(QStringLiteral("/ManagerAPIWeb/%1/modo?GetConfig=1").arg(t.toLower()));
    for (QString linha : resposta.split(u'\n')) {
        linha.remove(u'\r');
        if (linha.section(u'=', 0, 0).trimmed().compare(QLatin1String("NumeroAutomatico"), Qt::CaseInsensitive) == 0)
            return linha.section(u'=', 1).trimmed();
    }
    return {};
}

void TF_eDoc::setarImprimirUnidadeTributada()
{
    db::Query q(QStringLiteral("SELECT COUNT(*) N FROM KORVA_NFE.ITEM_NOTA I"
                               " WHERE I.ID_NOTA_FISCAL IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1)"
                               "   AND I.UNIDADE_TRIBUTAVEL IS NOT NULL AND NVL(I.UNIDADE, ' ') <> I.UNIDADE_TRIBUTAVEL"));
    q.open();
    const bool imprime = q.fieldByName(QStringLiteral("N")).asInteger() > 0 || instalacaoImprimeUnidadeTributada();
    const QString resposta = d->IdHTTP1.get(QStringLiteral("/ManagerAPIWeb/nfe/modo?ImprimirUnidadeTributada=")
                                            + (imprime ? QStringLiteral("1") : QStringLiteral("0")));
    edoc::validaException(resposta, d->delimitador);
}

QString TF_eDoc::ambienteStatusNFCeManager()
{
    return edoc::lerStatusNFeParametros(d->IdHTTP1.get(QStringLiteral("/ManagerAPIWeb/nfce/status"))).Ambiente.trimmed();
}
