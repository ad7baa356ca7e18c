// The recipient-manifestation package korva_fis.pkg_mde. The tax authority is not reached
// from this database: an event is judged here and its reply written as SEFAZ would word it,
// and the "download" takes the document from the database's own store korva_fis.mde_xmlnfe,
// where documents addressed to the company arrive as received.
#include "bizdb/routines/Routines.h"

#include <QRegularExpression>

namespace bizdb::routines {

using platform::db::Connection;
using platform::db::ParamDirection;
using platform::db::RoutineCall;
using platform::db::RoutineInfo;

namespace {

QString delimitador(Connection& c, const QVariant& empresa)
{
    const QString d = c.scalar(QStringLiteral("SELECT MAX(edoc_delimitador) FROM korva_nfe.parametros WHERE codigo_empresa = :1"),
                               {empresa}).toString();
    return d.isEmpty() ? QStringLiteral("|") : d;
}

QVariant documentoDaEmpresa(Connection& c, const QVariant& empresa, const QString& chave)
{
    return c.scalar(QStringLiteral("SELECT MAX(id_mde_consultaretorno) FROM korva_fis.mde_consultaretorno"
                                   " WHERE codigo_empresa = :1 AND chave = :2"),
                    {empresa, chave});
}

// Rule of an event (empresa, kind NFE/CTE, key, event code, justification): the event is
// refused ("REJEITADA") when the key is not a document addressed to the company, the code
// is not '1' to '4', a justification of at least 15 characters is missing (CT-e disagreement,
// NF-e '3' and '4'), or the same event was authorised for the key before ("Duplicidade de
// evento"); otherwise it is authorised and the company's ciência is marked on the document.
// Every attempt is written to the key's history with its reply; a CT-e event is recorded as
// the disagreement 'X'. Returns the reply.
QString registraEvento(Connection& c, const QVariant& empresa, const QString& tipo, const QString& chave,
                       const QString& evento, const QString& justificativa)
{
    const QString d = delimitador(c, empresa);
    const bool cte = tipo.toUpper() == QLatin1String("CTE");
    const QString codigo = cte ? QStringLiteral("X") : evento;
    const QVariant id = documentoDaEmpresa(c, empresa, chave);
    QString retorno;
    auto rejeita = [&](const char* cstat, const QString& motivo) {
        retorno = QStringLiteral("REJEITADA") + d + QString::fromLatin1(cstat) + d + motivo;
    };
    if (id.isNull() || !id.isValid())
        rejeita("217", QStringLiteral("Documento não consta entre os destinados à empresa"));
    else if (!QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}.contains(evento))
        rejeita("489", QStringLiteral("Evento de manifestação inválido"));
    else if ((cte || evento == QLatin1String("3") || evento == QLatin1String("4")) && justificativa.size() < 15)
        rejeita("596", QStringLiteral("Justificativa deve ter no mínimo 15 caracteres"));
    else if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM korva_nfe.historico_manifesto WHERE chave_acesso = :1"
                                     " AND tipo_evento = :2 AND webservice_retorno LIKE 'AUTORIZADA%'"),
                      {chave, codigo})
                 .toInt()
             > 0)
        rejeita("573", QStringLiteral("Duplicidade de evento"));
    else
        retorno = QStringLiteral("AUTORIZADA") + d + QStringLiteral("135") + d
                  + QStringLiteral("Evento registrado e vinculado a ") + (cte ? QStringLiteral("CT-e") : QStringLiteral("NF-e"));
    c.execute(QStringLiteral("INSERT INTO korva_nfe.historico_manifesto (id_historico_manifesto, chave_acesso, tipo_evento,"
                             " data_evento, usuario, codigo_empresa, justificativa, webservice_retorno)"
                             " VALUES (korva_nfe.sq_historico_manifesto.NEXTVAL, :1, :2, SYSDATE, :3, :4, :5, :6)"),
              {chave, codigo, c.session().user, empresa, justificativa.isEmpty() ? QVariant() : QVariant(justificativa),
               retorno});
    if (retorno.startsWith(QLatin1String("AUTORIZADA")))
        c.execute(QStringLiteral("UPDATE korva_fis.mde_consultaretorno SET cienciaoperacao_confirmada = 'S'"
                                 " WHERE codigo_empresa = :1 AND chave = :2"),
                  {empresa, chave});
    return retorno;
}

// Rule of the download (empresa, key): only for a document addressed to the company whose
// ciência was given (or the caller says the company manifests as a third party, 'S'). The
// stored text decides: none leaves everything as it was; an empty text is downloaded but
// not exported; a processed NF-e or CT-e (nfeProc/cteProc) that carries the key is
// downloaded and exported; anything else marks the file invalid.
void baixaDocumento(Connection& c, const QVariant& empresa, const QString& chave, const QString& terceiro)
{
    const QVariant id = documentoDaEmpresa(c, empresa, chave);
    if (id.isNull() || !id.isValid())
        return;
    const QString ciencia = c.scalar(QStringLiteral("SELECT cienciaoperacao_confirmada FROM korva_fis.mde_consultaretorno"
                                                    " WHERE id_mde_consultaretorno = :1"),
                                     {id}).toString();
    if (ciencia != QLatin1String("S") && terceiro != QLatin1String("S"))
        return;
    const QVariant armazenado = c.scalar(QStringLiteral("SELECT MAX(id_mde_xmlnfe) FROM korva_fis.mde_xmlnfe WHERE chave = :1"), {chave});
    if (armazenado.isNull() || !armazenado.isValid())
        return;
    const QString xml = c.scalar(QStringLiteral("SELECT arquivo_xml FROM korva_fis.mde_xmlnfe WHERE id_mde_xmlnfe = :1"),
                                 {armazenado}).toString().trimmed();
    static const QRegularExpression raiz(QStringLiteral("^(<\\?xml[^>]*\\?>\\s*)?<(nfeProc|cteProc)[\\s>]"));
    QString download = QStringLiteral("S"), exportado = QStringLiteral("N"), invalido = QStringLiteral("N");
    if (!xml.isEmpty()) {
        if (raiz.match(xml).hasMatch() && xml.contains(chave))
            exportado = QStringLiteral("S");
        else
            invalido = QStringLiteral("S");
    }
    c.execute(QStringLiteral("UPDATE korva_fis.mde_consultaretorno SET xml_download = :1, xml_exportado = :2,"
                             " arquivo_xml_invalido = :3 WHERE codigo_empresa = :4 AND chave = :5"),
              {download, exportado, invalido, empresa, chave});
}

} // namespace

void registerManifestacao(Connection& conn)
{
    // Rule: (company, kind, key, event, justification, third-party flag, invalid-file flag).
    // With an event code: the event (registraEvento). Without one: the download
    // (baixaDocumento); the invalid-file flag 'S' asks for a stored file marked invalid to
    // be judged again.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_fis.pkg_mde.pr_executar_mde"), {}, false, false},
                         [](RoutineCall& c) -> QVariant {
        const QVariant empresa = arg(c, 0);
        const QString tipo = texto(arg(c, 1)), chave = texto(arg(c, 2)), evento = texto(arg(c, 3));
        if (!evento.isEmpty()) {
            registraEvento(c.connection, empresa, tipo, chave, evento, texto(arg(c, 4)));
            return {};
        }
        if (texto(arg(c, 6)) == QLatin1String("S"))
            c.connection.execute(QStringLiteral("UPDATE korva_fis.mde_consultaretorno SET arquivo_xml_invalido = 'N'"
                                                " WHERE codigo_empresa = :1 AND chave = :2"),
                                 {empresa, chave});
        baixaDocumento(c.connection, empresa, chave, texto(arg(c, 5)));
        return {};
    });

    // Rule: (event, kind, key, company as text, justification): one event for one key, as
    // pr_executar_mde does with an event code.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_fis.pkg_mde.manifesto_mde_individual"), {}, false, false},
                         [](RoutineCall& c) -> QVariant {
        registraEvento(c.connection, QVariant(texto(arg(c, 3)).toLongLong()), texto(arg(c, 1)), texto(arg(c, 2)),
                       texto(arg(c, 0)), texto(arg(c, 4)));
        return {};
    });

    // Rule: (company as text, kind, key) the SEFAZ situation of a document addressed to the
    // company ("AUTORIZADA", "CANCELADA", ...); "NÃO LOCALIZADA" when the key is not among them.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_fis.pkg_mde.fn_situacao_chave"), {}, true, false},
                         [](RoutineCall& c) -> QVariant {
        const QVariant s = c.connection.scalar(
            QStringLiteral("SELECT situacao_nfe FROM korva_fis.mde_consultaretorno WHERE id_mde_consultaretorno ="
                           " (SELECT MAX(id_mde_consultaretorno) FROM korva_fis.mde_consultaretorno"
                           "   WHERE codigo_empresa = :1 AND chave = :2)"),
            {QVariant(texto(arg(c, 0)).toLongLong()), texto(arg(c, 2))});
        const QString situacao = texto(s);
        return situacao.isEmpty() ? QStringLiteral("NÃO LOCALIZADA") : situacao;
    });
}

} // namespace bizdb::routines
