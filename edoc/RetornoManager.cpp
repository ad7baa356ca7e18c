/*
 * Turns the text replies of the Manager eDoc server into records and short codes. A document query
 * line goes through lerRetornoConsulta, which splits it, checks the access key, reduces the
 * situation to one letter and fetches its description from the database. registroContingencia
 * decides from a reply whether a contingency issue was registered, and aplicaRegistroContingencia
 * takes that answer and amends the same record, reading the EPEC flag and return code that the
 * query parsing sets. The status functions instead consume a marker-delimited text from left to
 * right, so the markers have to be handled in the order of the reply. Unusable replies to a
 * document query or to lerStatusManager end in ErroManager.
 */
#include "edoc/RetornoManager.h"

#include "edoc/ManagerAPIWeb.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QDateTime>
#include <QStringList>

namespace edoc {

namespace {

const QString kProblemasDocumento =
    QStringLiteral("Atenção! O Manager eDoc encontrou problemas com este documento! Verifique! \r");

bool soDigitos(const QString& t)
{
    // Empty text passes as all digits, so a caller has to check the length itself.
    for (const QChar c : t)
        if (!c.isDigit())
            return false;
    return true;
}

QString semSeparadores(QString t)
{
    // Separators become blanks before the trim, so those at the ends disappear while one between
    // two words leaves them apart.
    t.replace(u'|', u' ').replace(u';', u' ');
    return t.trimmed();
}

} // namespace

QString descricaoSituacao(const QString& letra)
{
    // An empty letter is answered without touching the database.
    if (letra.isEmpty())
        return {};
    platform::db::Query q(QStringLiteral("SELECT SUBSTR(korva_nfe.descricao_situacao(:situacao), 1, 100) D FROM dual"));
    q.paramByName(QStringLiteral("situacao")).setAsString(letra);
    q.open();
    return q.fieldByName(QStringLiteral("D")).asString();
}

void lerRetornoConsulta(const QString& linha, const QString& delimitador, double id, AbaRetorno aba, TRetornoManager& r)
{
    // The record is filled in place. When one of the checks below throws, the fields assigned
    // before it keep their new values, beginning with this id.
    r.id_documento = id;
    const QString d = delimitador.isEmpty() ? QStringLiteral("|") : delimitador;
    // Line breaks go before the split, so the XML carried at the end of the line loses its own as
    // well.
    const QString texto = QString(linha).remove(u'\r').remove(u'\n');
    // Searched in the whole line, XML included, and only with a blank on both sides of the word.
    const bool dicaEpec = texto.contains(QLatin1String(" EPEC "));
    // Fields 1 to 12 split at the delimiter; the rest after the twelfth is the XML (or, on
    // MDF-e, fields 13 and 14).
    QStringList campos;
    qsizetype de = 0;
    // When the delimiter runs out, the remaining text becomes the last field and nothing is left
    // for resto. With "a|b|c" this gives three fields. After twelve delimited fields, de stands
    // just behind the twelfth delimiter and later delimiters are not split, so the XML may contain
    // them.
    while (campos.size() < 12) {
        const qsizetype p = texto.indexOf(d, de);
        if (p < 0) {
            campos << texto.mid(de);
            de = texto.size();
            break;
        }
        campos << texto.mid(de, p - de);
        de = p + d.size();
    }
    const QString resto = de < texto.size() ? texto.mid(de) : QString();
    // Fields 6 to 12 may be absent and then read as empty; fewer than five is refused below.
    auto campo = [&](int i) { return i < campos.size() ? campos[i].trimmed() : QString(); };
    if (campos.size() < 5)
        throw ErroManager(ErroManager::Tipo::Excecao,
                          kProblemasDocumento + QStringLiteral("A linha de consulta tem %1 campo(s), são necessários ao menos 5: %2")
                                                    .arg(campos.size())
                                                    .arg(texto.left(120)));
    r.protocolo = campo(0);
    r.chaveAcesso = campo(1);
    // The length test also covers the empty key, which soDigitos would accept. The fixed positions
    // read next rely on these 44 digits.
    if (r.chaveAcesso.size() != 44 || !soDigitos(r.chaveAcesso))
        throw ErroManager(ErroManager::Tipo::Excecao,
                          kProblemasDocumento + QStringLiteral("Chave de acesso inválida na resposta: \"%1\"").arg(r.chaveAcesso));
    r.digitoChaveAcesso = r.chaveAcesso.right(1);
    // Positions count from 0: the emission form is the 35th digit of the key and the model is
    // digits 21 and 22.
    r.formaEmissao = r.chaveAcesso.mid(34, 1);
    r.modeloDocumento = r.chaveAcesso.mid(20, 2);
    // Only model 55 can be EPEC, either by the word in the line or by emission form 4. The flag
    // decides below between the letters D and P.
    r.EPEC = r.modeloDocumento == QLatin1String("55") && (dicaEpec || r.formaEmissao == QLatin1String("4"));
    r.codigoRetorno = campo(2);
    r.descricaoRetorno = campo(3);
    r.situacao = campo(4);
    r.eMailEnviado = campo(5);
    r.destinatariosEmail = campo(6);
    r.dataCancelamento = campo(7);
    r.dataAutorizacao = campo(8);
    r.numero_documento = campo(9);
    r.serie_documento = campo(10);
    r.protocoloCancelamento = campo(11);
    if (aba == AbaRetorno::MDFe) {
        // resto starts at field 13, so its sections 0 and 1 are fields 13 and 14; a missing one
        // reads as empty.
        r.dataEncerramento = resto.section(d, 0, 0).trimmed();
        r.protocoloEncerramento = resto.section(d, 1, 1).trimmed();   // the send asks for the batch after it
    } else if (!resto.trimmed().isEmpty()) {
        r.xmlDestinatario = cortarXMLProcessado(resto, aba == AbaRetorno::CTe);
    }

    // The word is compared in upper case and replaced by its letter; a word with no match stays as
    // received.
    const QString palavra = r.situacao.toUpper();
    const QString motivo = r.descricaoRetorno.toUpper();
    if (palavra == QLatin1String("ENCERRADA"))
        r.situacao = QStringLiteral("E");
    else if (palavra == QLatin1String("AUTORIZADA"))
        r.situacao = QStringLiteral("A");
    else if (palavra == QLatin1String("CANCELADA"))
        r.situacao = QStringLiteral("C");
    else if (palavra == QLatin1String("DENEGADA"))
        r.situacao = QStringLiteral("G");
    else if (palavra == QLatin1String("REJEITADA") || palavra == QLatin1String("INUTILIZADA")) {
        // A refusal is final (D) only if the reason does not mention AUTORIZADO and the document
        // is not EPEC. Otherwise REJEITADA becomes P, while INUTILIZADA keeps its word.
        if (!motivo.contains(QLatin1String("AUTORIZADO")) && !r.EPEC)
            r.situacao = QStringLiteral("D");
        else if (palavra == QLatin1String("REJEITADA"))
            r.situacao = QStringLiteral("P");
    }
    // Runs after the mapping because it overrides any letter: REJEITADA with a reason containing
    // "Duplicidade" is first set to D and ends as P.
    for (const char* pendente : {"INDEVIDO", "EXISTE CT-E JA AUTORIZADO", "LOTE EM PROCESSAMENTO", "DUPLICIDADE"})
        if (motivo.contains(QLatin1String(pendente)))
            r.situacao = QStringLiteral("P");

    // Checked after the override, so only documents that remain authorised need a readable date,
    // such as "05/03/2024 14:07:00".
    if (r.situacao == QLatin1String("A")
        && !QDateTime::fromString(r.dataAutorizacao, QStringLiteral("dd/MM/yyyy HH:mm:ss")).isValid())
        throw ErroManager(ErroManager::Tipo::Excecao,
                          kProblemasDocumento + QStringLiteral("Data de autorização ilegível: \"%1\"").arg(r.dataAutorizacao));
    // NFS-e uses the situation itself as the description and so needs no database query; the other
    // tabs look the letter up.
    if (!r.situacao.isEmpty())
        r.descricaoSituacao = aba == AbaRetorno::NFSe ? r.situacao : descricaoSituacao(r.situacao);
}

bool registroContingencia(const QString& modo, const QString& resposta)
{
    // The reply is compared in upper case, but modo has to match exactly. An unknown mode counts
    // as not registered.
    const QString r = resposta.toUpper();
    if (modo == QLatin1String("FS-DA"))
        return r.contains(QLatin1String("REGISTRADA")) && r.contains(QLatin1String("999"));
    if (modo == QLatin1String("CONTINGENCIA"))
        return r.contains(QLatin1String("REGISTRADA"));
    if (modo == QLatin1String("DPEC"))
        return r.contains(QLatin1String("DPEC")) && r.contains(QLatin1String("124")) && r.contains(QLatin1String("RECEBIDO"));
    if (modo == QLatin1String("EPEC"))
        return r.contains(QLatin1String("EPEC")) && r.contains(QLatin1String("124"))
               && (r.contains(QLatin1String("RECEBIDO")) || r.contains(QLatin1String("ENVIAD")));
    return false;
}

void aplicaRegistroContingencia(TRetornoManager& r, const QString& modo, bool registrou)
{
    // This addition lasts only when nothing was registered, since a registration replaces
    // descricaoRetorno below.
    if (r.EPEC && r.codigoRetorno == QLatin1String("468"))
        r.descricaoRetorno += QStringLiteral("\rPor Favor Aguarde o Compartilhamento do Evento EPEC pela Sefaz Nacional e Realize a "
                                             "Trasmissão da NFe Novamente.");
    if (!registrou)
        return;
    const bool mdfe = modo == QLatin1String("CONTINGENCIA");
    r.codigoRetorno = mdfe || modo == QLatin1String("FS-DA") ? QStringLiteral("999") : QStringLiteral("124");
    r.situacao = QStringLiteral("P");
    r.descricaoSituacao = QStringLiteral("Processamento");
    // The mode is appended to the NF-e text only, because + binds tighter than the conditional.
    r.descricaoRetorno = mdfe ? QStringLiteral("MDFe emitido em Contingência") : QStringLiteral("NFe emitida em Contingência ") + modo;
    r.descricaoFormaEmissao = modo;
}

QString cortarXMLProcessado(const QString& texto, bool cte)
{
    // The first nine characters are dropped unseen, so a text of nine or fewer gives an empty
    // result. Without the closing tag, everything after them is returned; with it, the cut falls
    // just behind the tag.
    const QString x = texto.mid(9);
    const QString tag = cte ? QStringLiteral("</cteProc>") : QStringLiteral("</nfeProc>");
    const qsizetype p = x.indexOf(tag);
    return p < 0 ? x : x.left(p + tag.size());
}

QString avisoCertificadoVencido(const QString& retorno)
{
    // The search ignores case but the text is copied as received. The marker takes 22 of the 43
    // characters, leaving 21 for what follows it.
    const qsizetype p = retorno.toUpper().indexOf(QLatin1String("CERTIFICADO VENCIDO EM"));
    return p < 0 ? QString() : QStringLiteral("Atenção! ") + retorno.mid(p, 43);
}

StatusManager lerStatusManager(const QString& retorno)
{
    QString s = QString(retorno).replace(QStringLiteral("\r\n"), QStringLiteral(" ")).trimmed();
    // All markers are verified before any cutting, because corta does not test whether its own
    // marker was found.
    for (const char* marca : {"AMBIENTE=", "MODOATUAL=", "SCAN=", "NORMAL="})
        if (!s.contains(QLatin1String(marca)))
            throw ErroManager(ErroManager::Tipo::Excecao,
                              QStringLiteral("Resposta de status do Manager eDoc sem o marcador \"%1\": %2")
                                  .arg(QLatin1String(marca), s.left(120)));
    // Each value runs from its marker to the next one; SCAN and NORMAL skip the status code
    // and its separator that follow their markers.
    auto corta = [&](const QString& marca, int pula, const QString& fim) {
        // Shortens the shared s, so the calls below must follow the order of the markers. In
        // "SCAN=107|Em Operacao NORMAL=", a pula of 4 also removes "107|" and the value is "Em
        // Operacao". The end marker stays in s for the next call; if it is missing, the value runs
        // to the end.
        s.remove(0, s.indexOf(marca) + marca.size() + pula);
        const qsizetype f = s.indexOf(fim);
        return semSeparadores(f < 0 ? s : s.left(f));
    };
    StatusManager st;
    st.ambiente = corta(QStringLiteral("AMBIENTE="), 0, QStringLiteral("MODOATUAL"));
    st.modo = corta(QStringLiteral("MODOATUAL="), 0, QStringLiteral("SCAN="));
    st.scan = corta(QStringLiteral("SCAN="), 4, QStringLiteral("NORMAL="));
    st.normal = corta(QStringLiteral("NORMAL="), 4, QStringLiteral("[Estatística]"));
    return st;
}

QString modoDoStatus(const QString& m)
{
    // Matching is case-sensitive and an unknown word gives an empty string. FS and FSDA both
    // become FS-DA, which palavraServidor turns back into FSDA only.
    if (m == QLatin1String("Normal"))
        return QStringLiteral("Normal");
    if (m == QLatin1String("FSDA") || m == QLatin1String("FS"))
        return QStringLiteral("FS-DA");
    if (m == QLatin1String("SVCAN"))
        return QStringLiteral("SVC-AN");
    if (m == QLatin1String("SVCRS"))
        return QStringLiteral("SVC-RS");
    if (m == QLatin1String("EPEC"))
        return QStringLiteral("EPEC");
    return {};
}

QString palavraServidor(const QString& modo)
{
    if (modo == QLatin1String("FS-DA"))
        return QStringLiteral("FSDA");
    if (modo == QLatin1String("SVC-AN"))
        return QStringLiteral("SVCAN");
    if (modo == QLatin1String("SVC-RS"))
        return QStringLiteral("SVCRS");
    // Modes spelled alike on both sides, such as Normal and EPEC, pass unchanged, as does any
    // unknown text.
    return modo;
}

// ---- status replies

namespace {

QString limpoStatus(const QString& t)
{
    QString r = t;
    r.replace(u'|', u' ').replace(u';', u' ');
    return r.trimmed();
}

// Delphi's Pos: a missing marker is position 0, so a deletion up to it removes its length
// (plus the extra characters) from the start and a copy before it is empty.
void apagaAte(QString& t, const QString& marca, int extra)
{
    const qsizetype p = t.indexOf(marca);
    // With "NORMAL=" missing and extra 4, the first 11 characters are removed.
    t.remove(0, (p < 0 ? 0 : p) + marca.size() + extra);
}

QString antes(const QString& t, const QString& marca)
{
    // Leaves t as it is, so the end marker is still there for the next apagaAte.
    const qsizetype p = t.indexOf(marca);
    return p < 0 ? QString() : limpoStatus(t.left(p));
}

} // namespace

TStatusNFCe lerStatusNFCe(const QString& retorno)
{
    // Unlike lerStatusManager, a missing marker raises no error here; a value whose end marker is
    // absent comes back empty.
    TStatusNFCe s;
    QString t = retorno;
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    t = t.trimmed();
    apagaAte(t, QStringLiteral("AMBIENTE="), 0);
    s.Ambiente = antes(t, QStringLiteral("MODOATUAL"));
    apagaAte(t, QStringLiteral("MODOATUAL="), 0);
    const QString modo = antes(t, QStringLiteral("NORMAL="));
    // Case-sensitive; a text outside this list leaves Modo as TStatusNFCe initialises it.
    if (modo == u"Normal") s.Modo = 0;
    else if (modo == u"FSDA" || modo == u"FS") s.Modo = 1;
    else if (modo == u"DPEC") s.Modo = 2;
    else if (modo == u"SCAN") s.Modo = 3;
    apagaAte(t, QStringLiteral("SCAN="), 4);
    s.SitScan = antes(t, QStringLiteral("NORMAL="));
    apagaAte(t, QStringLiteral("NORMAL="), 4);
    s.SitSefaz = antes(t, QStringLiteral("[Estatística]"));
    return s;
}

TStatusNFCe lerStatusNFeParametros(const QString& retorno)
{
    TStatusNFCe s;
    QString t = retorno;
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    t = t.trimmed();
    apagaAte(t, QStringLiteral("AMBIENTE="), 0);
    s.Ambiente = antes(t, QStringLiteral("MODOATUAL"));
    apagaAte(t, QStringLiteral("MODOATUAL="), 0);
    // The mode ends at "SCAN=" here, not at "NORMAL=" as in lerStatusNFCe, and the list below also
    // knows the SVC and EPEC modes; SVCAN and EPEC share the value 4.
    const QString modo = antes(t, QStringLiteral("SCAN="));
    if (modo == u"Normal") s.Modo = 0;
    else if (modo == u"FSDA" || modo == u"FS") s.Modo = 1;
    else if (modo == u"DPEC") s.Modo = 2;
    else if (modo == u"SCAN") s.Modo = 3;
    else if (modo == u"SVCAN" || modo == u"EPEC") s.Modo = 4;
    else if (modo == u"SVCRS") s.Modo = 5;
    // Skips 13 characters behind the marker instead of 4, so 18 go in total for "SCAN=" and 20 for
    // "NORMAL=" below.
    apagaAte(t, QStringLiteral("SCAN="), 13);
    s.SitScan = antes(t, QStringLiteral("NORMAL="));
    apagaAte(t, QStringLiteral("NORMAL="), 13);
    s.SitSefaz = antes(t, QStringLiteral("[Estatística]"));
    return s;
}

} // namespace edoc
