/*
 * Loads a company's manager settings and speaks HTTP with that server. LeParametrosManager fills
 * the settings, ConfiguracoesAusentes reports the empty ones, and ClienteManager::configura must
 * copy them in before a request is sent. post, get and postCorpo all end in envia, which adds the
 * credentials and turns transport failures, HTTP errors and blank replies into ErroManager.
 * Exception replies pass through envia as ordinary text; the caller detects them with
 * EhRespostaExcecao or validaException.
 */
#include "edoc/ManagerAPIWeb.h"

#include "shell/instalacao/Instalacao.h"
#include "shell/Rotinas.h"
#include "shell/U_KORVA.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/net/HttpClient.h"

#include <QRegularExpression>

namespace edoc {

namespace {

// NULL and a column of blanks both become empty, so the isEmpty tests of ConfiguracoesAusentes
// catch either.
QString valor(platform::db::Query& q, const char* campo)
{
    const platform::db::Field& f = q.fieldByName(QString::fromLatin1(campo));
    return f.isNull() ? QString() : f.asString().trimmed();
}

// The readable part of an error page: its text without tags, blanks folded, cut at 200.
QString TextoPagina(const QByteArray& corpo)
{
    QString t = QString::fromUtf8(corpo);
    // Scripts and styles go first, together with their content; removing only the tags would leave
    // their code in the message. The lazy match stops at the first closing tag of the same name,
    // and the dot also spans line breaks.
    t.remove(QRegularExpression(QStringLiteral("<(script|style)[^>]*>.*?</\\1>"),
                                QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption));
    // A blank replaces each tag so that neighbouring words do not fuse: "<td>A</td><td>B</td>"
    // ends as "A B" once simplified.
    t.replace(QRegularExpression(QStringLiteral("<[^>]*>")), QStringLiteral(" "));
    t = t.simplified();
    return t.left(200);
}

} // namespace

ParametrosManager LeParametrosManager(double empresa)
{
    platform::db::Query q;
    // The LEFT JOINs keep the company's row even when it has no parameters or state record; the
    // columns from there are then NULL, or the NVL default.
    q.setSql(QStringLiteral(
        "SELECT P.XML_USUARIO, LOWER(P.XML_HOST) XML_HOST, P.XML_PORTA, P.XML_GRUPO, P.XML_SENHA, P.EDOC_SERIE_SCAN,"
        "       P.EDOC_MOTIVOS_CONTINGENCIA, P.EDOC_DELIMITADOR, P.IDENTIFICACAO_AMBIENTE_NFE,"
        "       KORVA.SO_NUMERO(E.CGC) CNPJ, E.UF, ES.FUSO_HORARIO, E.CODIGO_EMPRESA, E.CIDADE,"
        "       CASE WHEN E.UF IN ('AC', 'AL', 'AP', 'DF', 'ES', 'MG', 'PB', 'RJ', 'RN', 'RO', 'RR', 'RS', 'SC', 'SE', 'SP', 'TO')"
        "            THEN 'SVC-AN' ELSE 'SVC-RS' END SVC,"
        "       NVL(P.QTD_DIAS_NOTIFICACAO, 50) QTD_DIAS_NOTIFICACAO, P.IMPRESSORAS_EDOC, P.VERSAO_CTE_MODAL,"
        "       P.ID_CSRT_RESP_TECNICO, NVL(P.ENVIA_HASH_RESP_TECNICO, 0) ENVIA_HASH_RESP_TECNICO,"
        "       NVL(P.ATIVA_CONTROLE_EPEC, 0) ATIVA_CONTROLE_EPEC, NVL(P.CONTROLE_EPEC_INTERVALO, 0) CONTROLE_EPEC_INTERVALO,"
        "       NVL(FP.ENVIAR_EMAIL_BOLETO, 0) ENVIAR_EMAIL_BOLETO"
        "  FROM KORVA_FIS.EMPRESA E"
        "  LEFT JOIN KORVA_NFE.PARAMETROS P ON P.CODIGO_EMPRESA = E.CODIGO_EMPRESA"
        "  LEFT JOIN KORVA_FIN.PARAMETROS FP ON FP.CODIGO_EMPRESA = E.CODIGO_EMPRESA"
        "  LEFT JOIN KORVA_MAT.ESTADO ES ON ES.UF = E.UF"
        " WHERE E.CODIGO_EMPRESA = :CODIGO_EMPRESA"));
    // Zero and negative numbers both select the session company.
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(empresa > 0 ? empresa : EmpresaAtual().toDouble());
    q.open();
    ParametrosManager p;
    // An unknown company returns the defaults: empresa stays 0 and the six connection settings are
    // empty, so ConfiguracoesAusentes lists them all.
    if (q.isEmpty())
        return p;
    p.empresa = q.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat();
    p.host = valor(q, "XML_HOST");
    p.porta = valor(q, "XML_PORTA");
    p.grupo = valor(q, "XML_GRUPO");
    p.usuario = valor(q, "XML_USUARIO");
    // The column holds the name of the installation setting with the password.
    const QString nomeSenha = valor(q, "XML_SENHA");
    p.senha = nomeSenha.isEmpty() ? QString() : ConfiguracaoInstalacao(nomeSenha);
    // Read without valor(), whose trim would empty a delimiter made of white space, such as a tab.
    p.delimitador = q.fieldByName(QStringLiteral("EDOC_DELIMITADOR")).isNull()
                        ? QString()
                        : q.fieldByName(QStringLiteral("EDOC_DELIMITADOR")).asString();
    p.serieScan = valor(q, "EDOC_SERIE_SCAN");
    p.motivosContingencia = valor(q, "EDOC_MOTIVOS_CONTINGENCIA");
    p.ambiente = int(q.fieldByName(QStringLiteral("IDENTIFICACAO_AMBIENTE_NFE")).asInteger());
    p.cnpj = SomenteNumeros(valor(q, "CNPJ"));
    p.uf = valor(q, "UF");
    p.fusoHorario = valor(q, "FUSO_HORARIO");
    p.cidade = valor(q, "CIDADE");
    p.svc = valor(q, "SVC");
    p.qtdDiasNotificacao = int(q.fieldByName(QStringLiteral("QTD_DIAS_NOTIFICACAO")).asInteger());
    p.impressorasEdoc = valor(q, "IMPRESSORAS_EDOC");
    p.versaoCteModal = valor(q, "VERSAO_CTE_MODAL");
    p.idCsrtRespTecnico = valor(q, "ID_CSRT_RESP_TECNICO");
    p.enviaHashRespTecnico = int(q.fieldByName(QStringLiteral("ENVIA_HASH_RESP_TECNICO")).asInteger());
    p.ativaControleEpec = int(q.fieldByName(QStringLiteral("ATIVA_CONTROLE_EPEC")).asInteger());
    p.controleEpecIntervalo = int(q.fieldByName(QStringLiteral("CONTROLE_EPEC_INTERVALO")).asInteger());
    p.enviarEmailBoleto = int(q.fieldByName(QStringLiteral("ENVIAR_EMAIL_BOLETO")).asInteger());
    return p;
}

QStringList ConfiguracoesAusentes(const ParametrosManager& p)
{
    // The order of this table is the order of the messages. It holds pointers into p, used only
    // during the call.
    const std::pair<const QString*, const char*> itens[] = {
        {&p.host, "Atenção! Host não configurado!"},       {&p.porta, "Atenção! Porta não configurada!"},
        {&p.grupo, "Atenção! Grupo não configurado!"},     {&p.usuario, "Atenção! Usuario não configurado!"},
        {&p.senha, "Atenção! Senha não configurada!"},     {&p.delimitador, "Atenção! Delimitador não configurado!"},
    };
    QStringList r;
    for (const auto& [campo, mensagem] : itens)
        if (campo->isEmpty())
            r << QString::fromUtf8(mensagem);
    return r;
}

QString EnderecoServidor(const QString& host, const QString& porta)
{
    const QString h = host.trimmed();
    const bool comEsquema = h.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
                            || h.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    QString base = (comEsquema ? h : QStringLiteral("http://") + h) + u':' + porta.trimmed();
    while (base.endsWith(u'/'))
        base.chop(1);
    return base;
}

QByteArray CodificaValor(const QString& valor)
{
    static const QByteArray mantidos = "!$'()*-._@";
    QByteArray r;
    for (const char c : valor.toUtf8()) {
        // char may be signed, so bytes from 0x80 up are read as unsigned before the range tests
        // and the hex conversion. For example "ç" is the bytes C3 A7 and becomes "%C3%A7"; a line
        // feed is padded to "%0A".
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || mantidos.contains(c))
            r += c;
        else if (b == ' ')
            r += '+';
        else
            r += '%' + QByteArray::number(b, 16).toUpper().rightJustified(2, '0');
    }
    return r;
}

QByteArray CookieManager(const QString& cnpj, const QString& grupo, const QString& usuario, const QString& senha)
{
    // The "=" and "&" between the fields are written raw and only the values are encoded: a
    // password "a;b&c" travels as "a%3Bb%26c".
    return "ManagerAPIWeb=cnpj=" + CodificaValor(cnpj) + "&grupo=" + CodificaValor(grupo) + "&usuario="
           + CodificaValor(usuario) + "&senha=" + CodificaValor(senha) + ";";
}

bool EhRespostaExcecao(const QString& retorno)
{
    return retorno.contains(QLatin1String("EXCEPTION"), Qt::CaseInsensitive);
}

// Only the first two delimiters split the reply: with "|", "EXCEPTION|A|B|C" gives "A B|C".
// "EXCEPTION|B" has no name and gives " B", with the leading blank.
QString MensagemExcecao(const QString& retorno, const QString& delimitador)
{
    // The marker field, then the exception's name, then the server's text: the message is the
    // name, a blank and the text. Without a delimiter there is no name to take and the text
    // is the whole reply.
    QString resto = retorno;
    QString nome;
    const qsizetype primeiro = delimitador.isEmpty() ? -1 : resto.indexOf(delimitador);
    if (primeiro >= 0) {
        resto = resto.mid(primeiro + delimitador.size());
        const qsizetype segundo = resto.indexOf(delimitador);
        if (segundo >= 0) {
            nome = resto.left(segundo);
            resto = resto.mid(segundo + delimitador.size());
        }
    }
    return nome + u' ' + resto;
}

// what() holds the message as UTF-8, which mensagem() relies on when it converts it back.
ErroManager::ErroManager(Tipo tipo, const QString& mensagem) : std::runtime_error(mensagem.toStdString()), m_tipo(tipo) {}

// Any other reply passes without effect, so this can be called on each reply before it is read.
// The delimiter should be the one the server uses, as the client's delimitador() returns it.
void validaException(const QString& retorno, const QString& delimitador)
{
    if (EhRespostaExcecao(retorno))
        throw ErroManager(ErroManager::Tipo::Excecao, MensagemExcecao(retorno, delimitador));
}

// The settings are copied, so a later change to p reaches the client only through another call,
// which replaces address, credentials and mode together.
void ClienteManager::configura(const ParametrosManager& p, Autenticacao autenticacao)
{
    // configurado() tests this address, which is not empty even for an empty host: it shows that
    // configura ran, not that the settings are complete.
    m_serverUrl = EnderecoServidor(p.host, p.porta);
    m_delimitador = p.delimitador.isEmpty() ? QStringLiteral("|") : p.delimitador;
    m_autenticacao = autenticacao;
    m_cnpj = p.cnpj;
    m_grupo = p.grupo;
    m_usuario = p.usuario;
    m_senha = p.senha;
}

// Names are sent as given and only values are encoded: {"arquivo", "Documento=dfe"} becomes
// "arquivo=Documento%3Ddfe". A value of blanks is not empty and is sent as "+".
QString ClienteManager::post(const QString& caminho, const QList<QPair<QString, QString>>& campos)
{
    QByteArrayList linhas;
    for (const auto& [nome, v] : campos)
        if (!v.isEmpty())
            linhas << nome.toUtf8() + '=' + CodificaValor(v);
    return envia("POST", caminho, linhas.join('&'));
}

// The path is appended unchanged, so the caller encodes the values in its query, for instance with
// CodificaValor.
QString ClienteManager::get(const QString& caminho)
{
    return envia("GET", caminho, {});
}

QString ClienteManager::postCorpo(const QString& caminho, const QByteArray& corpo, const QByteArray& tipoConteudo)
{
    return envia("POST", caminho, corpo, tipoConteudo);
}

// The common path of all requests. The checks run in order: configuration, transport, HTTP status,
// then content, so a returned text comes from a 2xx reply and is not blank.
QString ClienteManager::envia(const QByteArray& metodo, const QString& caminho, const QByteArray& corpo, const QByteArray& tipoConteudo)
{
    if (!configurado())
        throw ErroManager(ErroManager::Tipo::Transporte, QStringLiteral("O cliente do Manager eDoc não foi configurado."));
    platform::net::HttpRequest r;
    r.method = metodo;
    r.url = m_serverUrl + caminho;
    r.body = corpo;
    r.timeoutMs = timeoutMs;
    r.headers.append(platform::net::Header("Accept", "text/html, */*"));
    r.headers.append(platform::net::Header("Content-Language", "pt-br"));
    if (metodo == "POST")
        r.headers.append(platform::net::Header("Content-Type", tipoConteudo));
    // Both modes identify the same company, group and user. Here cnpj and grupo travel as plain
    // UTF-8 headers and only user and password form the Basic token; the cookie carries all four
    // in encoded form.
    if (m_autenticacao == Autenticacao::Basica) {
        r.headers.append(platform::net::Header("encode", "true"));
        r.headers.append(platform::net::Header("cnpj", m_cnpj.toUtf8()));
        r.headers.append(platform::net::Header("grupo", m_grupo.toUtf8()));
        r.headers.append(platform::net::Header("Authorization", "Basic " + (m_usuario + u':' + m_senha).toUtf8().toBase64()));
    } else {
        r.headers.append(platform::net::Header("Cookie", CookieManager(m_cnpj, m_grupo, m_usuario, m_senha)));
    }
    platform::net::HttpReply resposta;
    try {
        resposta = platform::net::send(r);   // from a window: progress and "Cancelar" of the HTTP layer
    } catch (const platform::net::Error& e) {
        // Cortada is kept apart so that a caller can tell a reply that began and broke off from
        // one that never came.
        throw ErroManager(e.kind() == platform::net::Error::Kind::Truncated ? ErroManager::Tipo::Cortada
                                                                             : ErroManager::Tipo::Transporte,
                          e.message());
    }
    // Only 2xx counts as success; a redirect status that reaches this point is an error too.
    if (resposta.status < 200 || resposta.status >= 300) {
        const QString texto = TextoPagina(resposta.body);
        // The status is filled in first and the page's text last, so a "%1" inside the page is not
        // taken for a placeholder. The colon appears only when the page has readable text.
        throw ErroManager(ErroManager::Tipo::PaginaErro,
                          QStringLiteral("O Manager eDoc respondeu com o erro HTTP %1%2")
                              .arg(resposta.status)
                              .arg(texto.isEmpty() ? QString() : QStringLiteral(": ") + texto));
    }
    const QString texto = QString::fromUtf8(resposta.body);
    // Trimmed only for the test; the caller receives the text with its blanks and line breaks,
    // which may belong to the fields.
    if (texto.trimmed().isEmpty())
        throw ErroManager(ErroManager::Tipo::Vazia, QStringLiteral("O Manager eDoc não enviou resposta."));
    return texto;
}

} // namespace edoc
