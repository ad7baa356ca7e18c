// The point-of-sale operations of the fiscal-document manager: set-up and coupon log, send,
// consult, resolve, discard and resend of an NFC-e (or of the NF-e of a coupon), and the
// situations they write on the coupon.
#include "edoc/pdv/PontoDeVendaPrivate.h"

#include "edoc/pdv/U_SAT.h"
#include "edoc/gerenciador/Moldura.h"
#include "edoc/gerenciador/PaginaEDoc.h"
#include "edoc/gerenciador/U_eDoc.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Dialogs.h"
#include "shell/instalacao/Instalacao.h"
#include "shell/Rotinas.h"
#include "shell/U_KORVA.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

namespace edoc {

namespace db = platform::db;
namespace ui = platform::ui;
using platform::ui::ResultColor;

namespace {

// The order of these columns is a contract with interpretarRetornoNFCe, which reads the reply by
// position: nprotenvio becomes protocolo, chave becomes chaveAcesso, cstat becomes codigoRetorno,
// and so on. A column added, removed or moved here needs the same change there. The XML stays last
// because the parser gives it whatever is left of the reply, delimiters included.
const QString kCamposConsultaPdv = QStringLiteral(
    "nprotenvio,chave,cstat,xmotivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,nnf,serie,nprotcanc,xmldestinatario");

QString textoErroPdv(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

} // namespace

// ---- Private

db::Database& OperacoesPDV::Private::banco() const
{
    // A blank alias and an alias that byAlias does not find end in the same error, so callers need
    // not tell them apart.
    const QString alias = dono->conexaoPDV.trimmed();
    db::Database* b = alias.isEmpty() ? nullptr : db::Database::byAlias(alias);
    if (!b)
        throw db::Error(QStringLiteral("A conexão do ponto de venda não foi informada."));
    return *b;
}

// Hands back a query with its SQL set but not yet opened: the caller binds the parameters by name
// and opens it. The unique_ptr leaves ownership with the caller.
std::unique_ptr<db::Query> OperacoesPDV::Private::consulta(const QString& sql) const
{
    banco();   // fails clearly without a connection
    auto q = std::make_unique<db::Query>();
    q->setDatabaseName(dono->conexaoPDV.trimmed());
    q->setSql(sql);
    return q;
}

QVariant OperacoesPDV::Private::valor(const QString& sql, const std::vector<QVariant>& valores) const
{
    return conexao().scalar(sql, valores);
}

void OperacoesPDV::Private::executa(const QString& sql, const std::vector<QVariant>& valores) const
{
    conexao().execute(sql, valores);
}

// Guard for operations that talk to the manager: it raises until setarParametrosEDocNFCe has
// configured the client.
void OperacoesPDV::Private::exigeCliente() const
{
    if (!cliente.configurado())
        throw db::Error(QStringLiteral("Atenção! Os parâmetros do Manager eDoc não foram carregados (setarParametrosEDocNFCe)."));
}

QString OperacoesPDV::Private::textoAmbiente()
{
    // A label set on the owner wins and saves the request. Without one the server is asked again
    // on each call, as the answer is not kept, and an empty answer becomes "P".
    if (!dono->ambienteRotulo.trimmed().isEmpty())
        return dono->ambienteRotulo.trimmed();
    const QString a = OperacoesPDV::ValidarStatusNFCe(get(QStringLiteral("/ManagerAPIWeb/nfce/status"))).Ambiente;
    return a.isEmpty() ? QStringLiteral("P") : a;
}

QString OperacoesPDV::Private::letraAmbiente()
{
    // First letter of the environment text, in capitals: a label of " homologação " gives "H".
    return textoAmbiente().left(1).toUpper();
}

QString OperacoesPDV::Private::situacaoCupom(double id) const
{
    return valor(QStringLiteral("SELECT SITUACAO FROM KORVA_PDV.CUPOM WHERE ID_CUPOM = :1"), {id}).toString();
}

QString OperacoesPDV::Private::chaveCupom(double id) const
{
    return valor(QStringLiteral("SELECT CHAVE_ACESSO FROM KORVA_PDV.CUPOM WHERE ID_CUPOM = :1"), {id}).toString().trimmed();
}

QString OperacoesPDV::Private::baixaPdf(const QString& endereco, const QString& chave)
{
    // The address comes from the manager's reply, so it is checked before being fetched: it must
    // be http or https and its host must be the configured server's, compared without regard to
    // case.
    const QUrl url(endereco.trimmed());
    const QUrl servidor(cliente.ServerURL());
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https")
        || url.host().compare(servidor.host(), Qt::CaseInsensitive) != 0)
        throw db::Error(QStringLiteral("O endereço do PDF informado pelo Manager eDoc não pertence ao servidor configurado: %1")
                            .arg(endereco.trimmed().left(200)));
    // The key becomes the file name below, so an empty one, or one that SomenteNumeros would
    // alter, is refused before anything is downloaded.
    if (chave.isEmpty() || SomenteNumeros(chave) != chave)
        throw db::Error(QStringLiteral("Chave de acesso inválida: %1").arg(chave));
    platform::net::HttpRequest r;
    r.url = url.toString();
    platform::net::HttpReply resposta = platform::net::send(r);
    // A server can answer 200 with an error page, so the body must also begin with the PDF
    // signature before it is written to disk.
    if (resposta.status < 200 || resposta.status >= 300 || !resposta.body.startsWith("%PDF-"))
        throw db::Error(QStringLiteral("O arquivo informado pelo Manager eDoc não é um PDF."));
    // The folder chosen by the owner comes first, and the manager's temporary folder is used when
    // none was set. A second download of the same key overwrites the first, since the name is the
    // key and the file is opened with Truncate.
    const QString pasta = dono->pastaTemporaria.isEmpty() ? TF_eDoc::GetNomeDiretorioTemp() : dono->pastaTemporaria;
    const QString arquivo = QDir(pasta).filePath(chave + QStringLiteral(".pdf"));
    QFile f(arquivo);
    // A short write counts as a failure too: the number of bytes written must equal the size of
    // the body.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(resposta.body) != resposta.body.size())
        throw db::Error(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(arquivo));
    // Closed first, so that the buffered bytes are on disk before the file is protected and its
    // path is handed to the caller.
    f.close();
    ProtegeArquivoPrivado(arquivo);
    return arquivo;
}

// ---- set-up and log

OperacoesPDV::OperacoesPDV() : d(std::make_unique<Private>())
{
    // Private keeps a plain pointer back to its owner and reads the connection alias, the
    // temporary folder and the environment label through it at each use, so changes the owner
    // makes later are seen.
    d->dono = this;
    // Default reactions, each a replaceable function: the dialogs of the platform for messages and
    // questions, and the usual routines for printing and opening files. A caller that must not
    // show windows can assign its own.
    aviso = [](const QString& t) { ui::dialogs().warning(t); };
    erro = [](const QString& t) { ui::dialogs().error(t); };
    informacao = [](const QString& t) { ui::dialogs().information(t); };
    pergunta = [](const QString& t) { return ui::dialogs().confirm(t) == ui::ModalResult::Yes; };
    imprimirArquivo = [](const QString& a) { return ImprimeArquivo(a); };
    abrirArquivo = [](const QString& a) { return AbreArquivo(a); };
}

// Defined here and not in the class because the unique_ptr needs the complete Private type to
// destroy it.
OperacoesPDV::~OperacoesPDV() = default;

// Before the client is configured this and delimitador answer an empty string instead of raising;
// interpretarRetornoNFCe relies on that to refuse a reply when there is no delimiter.
QString OperacoesPDV::ServerURL() const { return d->cliente.configurado() ? d->cliente.ServerURL() : QString(); }
QString OperacoesPDV::delimitador() const { return d->cliente.configurado() ? d->cliente.delimitador() : QString(); }
TTipoConexao OperacoesPDV::tipoConexao() const { return d->tipoConexao; }
// Keys are stored in capitals, so the column name may be given in any case. An unknown column
// reads as an empty string, the same as a null one.
QString OperacoesPDV::parametro(const QString& coluna) const { return d->parametros.value(coluna.toUpper()); }

// Loads the company's manager settings from one of two sources, configures the HTTP client and
// keeps the columns for parametro(). With tcBDE they come from LeParametrosManager, otherwise from
// the point-of-sale database. It must succeed before any operation that contacts the manager. The
// parameters and the log origin are replaced at the very end, after the checks have passed.
void OperacoesPDV::setarParametrosEDocNFCe(int empresa, TTipoConexao tipoConexao, double Sequencial_PDV, TOrigemEnvio_Log Origem_Envio_log)
{
    d->tipoConexao = tipoConexao;
    ParametrosManager p;
    QMap<QString, QString> linha;
    bool achou = false;
    if (tipoConexao == TTipoConexao::tcBDE) {
        p = LeParametrosManager(empresa);
        // A record with host, port, user and group all blank counts as not found; one of them
        // filled in is enough to go on to the check for missing settings.
        achou = p.empresa > 0 && !(p.host.isEmpty() && p.porta.isEmpty() && p.usuario.isEmpty() && p.grupo.isEmpty());
    } else {
        // Sequencial_PDV 0 accepts any point of sale of the company, and the ordering then makes
        // the first row the one with the lowest SEQUENCIAL_PDV. A null or zero contingency
        // emission type is read as 9, and a null contingency reason gets a default text.
        auto q = d->consulta(QStringLiteral(
            "SELECT P.EDOC_USUARIO, P.EDOC_HOST, P.EDOC_PORTA, P.EDOC_GRUPO, P.EDOC_SENHA, P.EDOC_SERIE_SCAN,"
            " P.EDOC_MOTIVOS_CONTINGENCIA, P.EDOC_DELIMITADOR, P.VERSAO_XML_NFCE, P.VERSAO_XML, KORVA_PDV.SO_NUMERO(E.CGC) CNPJ,"
            " P.IMPRESSORAS_EDOC, PDV.NFCE_IMPRESSORA, PDV.FORMA_IMPRESSAO, PDV.SERIE_NOTA, VE.SERIE SERIE_NFE,"
            " PDV.CONTINGENCIA_FORMA, CASE WHEN NVL(PDV.TIPO_EMISSAO_CONTINGENCIA, 0) = 0 THEN 9 ELSE PDV.TIPO_EMISSAO_CONTINGENCIA END"
            " TIPO_EMISSAO_CONTINGENCIA, NVL(PDV.CONTINGENCIA_MOTIVO, 'Contingência OFFLINE configurada automaticamente pelo sistema')"
            " CONTINGENCIA_MOTIVO, PDV.SEQUENCIAL_PDV"
            "  FROM KORVA_PDV.PARAMETROS P"
            "  JOIN KORVA_PDV.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA"
            "  JOIN KORVA_PDV.PDV PDV ON PDV.CODIGO_EMPRESA = P.CODIGO_EMPRESA"
            "  LEFT JOIN KORVA_PDV.PARAMETROS_VENDA VE ON VE.CODIGO_EMPRESA = P.CODIGO_EMPRESA"
            " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA AND (PDV.SEQUENCIAL_PDV = :SEQUENCIAL_PDV OR :SEQUENCIAL_PDV = 0)"
            " ORDER BY PDV.SEQUENCIAL_PDV"));
        q->paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(empresa);
        q->paramByName(QStringLiteral("SEQUENCIAL_PDV")).setAsFloat(Sequencial_PDV);
        q->open();
        achou = !q->isEmpty();
        if (achou) {
            // Each column is kept under its name in capitals, with null turned into an empty
            // string, so parametro() can answer for any column of the SELECT without a change
            // here.
            for (int i = 0; i < q->fieldCount(); ++i)
                linha.insert(q->field(i).fieldName().toUpper(), q->field(i).isNull() ? QString() : q->field(i).asString());
            p.empresa = empresa;
            p.host = linha.value(QStringLiteral("EDOC_HOST")).trimmed();
            p.porta = linha.value(QStringLiteral("EDOC_PORTA")).trimmed();
            p.grupo = linha.value(QStringLiteral("EDOC_GRUPO")).trimmed();
            p.usuario = linha.value(QStringLiteral("EDOC_USUARIO")).trimmed();
            // The column names the installation setting that holds the password.
            const QString nomeSenha = linha.value(QStringLiteral("EDOC_SENHA")).trimmed();
            // With no setting named, the password stays empty and the installation settings are
            // not consulted.
            p.senha = nomeSenha.isEmpty() ? QString() : ConfiguracaoInstalacao(nomeSenha).trimmed();
            p.delimitador = linha.value(QStringLiteral("EDOC_DELIMITADOR")).trimmed();
            p.cnpj = linha.value(QStringLiteral("CNPJ"));
            p.motivosContingencia = linha.value(QStringLiteral("EDOC_MOTIVOS_CONTINGENCIA"));
        }
    }
    if (!achou) {
        // No settings for this company: nothing of the previous company may be used.
        d->cliente = ClienteManager();
        d->parametros.clear();
        throw db::Error(QStringLiteral("Atenção! Parâmetros do Manager eDoc não encontrados para a empresa %1!").arg(empresa));
    }
    // Just the first missing setting is reported, so a user with several gaps sees them one at a
    // time.
    const QStringList faltam = ConfiguracoesAusentes(p);
    if (!faltam.isEmpty())
        throw db::Error(faltam.first());
    d->cliente.configura(p, Autenticacao::Cookie);
    // LeParametrosManager gives no row of columns, so the few that parametro() must answer are
    // filled in by hand, with both XML versions fixed at 4.00. Other columns, such as
    // NFCE_IMPRESSORA, read as empty with this connection type.
    if (tipoConexao == TTipoConexao::tcBDE) {
        linha.insert(QStringLiteral("CNPJ"), p.cnpj);
        linha.insert(QStringLiteral("EDOC_GRUPO"), p.grupo);
        linha.insert(QStringLiteral("EDOC_MOTIVOS_CONTINGENCIA"), p.motivosContingencia);
        linha.insert(QStringLiteral("VERSAO_XML_NFCE"), QStringLiteral("4.00"));
        linha.insert(QStringLiteral("VERSAO_XML"), QStringLiteral("4.00"));
    }
    d->parametros = linha;
    d->origem = Origem_Envio_log;
}

void OperacoesPDV::RegistrarLogNFCe(const QString& Ocorrencia, FitaCupom* mmFita, double idCupom)
{
    // "Gravar" is a command and not a message: it asks for the whole tape to be saved on the
    // coupon whatever the origin, and the word itself is not added to the tape.
    const bool gravar = Ocorrencia == u"Gravar";
    // With neither a tape nor a coupon there is nowhere to write, so the call does nothing.
    if (!mmFita && idCupom <= 0)
        return;
    // The point of sale and the sending thread save at each call; from other origins the coupon is
    // touched just for "Gravar". An id of zero or less is never saved, which lets a caller write
    // to the tape alone.
    const bool grava = d->origem == TOrigemEnvio_Log::oePDV || d->origem == TOrigemEnvio_Log::oeThreadEnvio || gravar;
    if (grava && idCupom > 0) {
        try {
            // Two columns are in play: with a tape its full HTML goes to LOG_OPERACAO_VENDA, and
            // without one the plain message replaces LOG_OPERACAO_ENVIO.
            if (mmFita) {
                QString conteudo = mmFita->toHtml();
                // From the manager window the tape holds just the current operation, so it is
                // added after the log already stored instead of replacing it. The join goes
                // through a QTextDocument because toHtml yields a complete HTML document, and two
                // of them glued as text would not form one.
                if (d->origem == TOrigemEnvio_Log::oeGerenciadoreDOC && gravar) {
                    QTextDocument anterior;
                    anterior.setHtml(d->valor(QStringLiteral("SELECT LOG_OPERACAO_VENDA FROM KORVA_PDV.CUPOM WHERE ID_CUPOM = :1"),
                                              {idCupom})
                                         .toString());
                    QTextCursor fim(&anterior);
                    fim.movePosition(QTextCursor::End);
                    fim.insertHtml(conteudo);
                    conteudo = anterior.toHtml();
                }
                d->executa(QStringLiteral("UPDATE KORVA_PDV.CUPOM SET LOG_OPERACAO_VENDA = :1 WHERE ID_CUPOM = :2"), {conteudo, idCupom});
            } else {
                d->executa(QStringLiteral("UPDATE KORVA_PDV.CUPOM SET LOG_OPERACAO_ENVIO = :1 WHERE ID_CUPOM = :2"), {Ocorrencia, idCupom});
            }
        } catch (const std::exception& e) {
            throw db::Error(QStringLiteral("Ocorreu o seguinte erro ao tentar gerar o log no banco de dados: ") + textoErroPdv(e));
        }
    }
    // The line takes the colour and weight currently held in Private, which is why senders set the
    // colours before writing and put them back to black afterwards.
    if (mmFita && !gravar)
        mmFita->appendLine(QStringLiteral("   ") + Ocorrencia, d->cor, d->negrito);
}

// ---- situations

void OperacoesPDV::setarSituacaoNFCeProcessamento(double idCupom)
{
    // The situation is written whatever the previous one was; callers decide whether the change is
    // allowed. The carriage return in the message separates the heading from the database's own
    // text.
    try {
        d->executa(QStringLiteral("UPDATE KORVA_PDV.CUPOM SET SITUACAO = 'P' WHERE ID_CUPOM = :1"), {idCupom});
    } catch (const std::exception& e) {
        throw db::Error(QStringLiteral("Problemas ao setar a situação da NFCe para Em Processamento!\r") + textoErroPdv(e));
    }
}

void OperacoesPDV::setarSituacaoNFCeDigitacao(double idCupom)
{
    try {
        d->executa(QStringLiteral("UPDATE KORVA_PDV.CUPOM SET SITUACAO = 'D' WHERE ID_CUPOM = :1"), {idCupom});
    } catch (const std::exception& e) {
        throw db::Error(QStringLiteral("Problemas ao setar a situação da NFCe para Digitação\r") + textoErroPdv(e));
    }
}

namespace {

// Reads the authorisation date in whichever of the five layouts the manager used. The text must
// match a layout in full, so the order of the list creates no ambiguity.
QDateTime dataAutorizacaoPdv(const QString& texto)
{
    for (const char* f : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm:ss", "dd/MM/yyyy"}) {
        // Cutting at 19 characters drops a time zone or fraction: "2024-05-10T14:30:00-03:00" is
        // read as 2024-05-10T14:30:00 and matches the third layout. A date alone gives midnight.
        const QDateTime d = QDateTime::fromString(texto.trimmed().left(19), QString::fromLatin1(f));
        if (d.isValid())
            return d;
    }
    // An empty or unreadable date becomes the current time, so an authorised coupon still gets a
    // DATA_AUTORIZACAO, the column EnviarNFCe tests before moving the emission date.
    return QDateTime::currentDateTime();
}

} // namespace

// Turns the situation read from the manager into the one stored on the coupon. It expects the
// letters produced by interpretarRetornoNFCe and the coupon id in id_documento. A database or
// discard failure is raised to the caller, and then situacaoGravada is not called.
void OperacoesPDV::aplicarRetornoNFCe(const TRetornoManager& r, FitaCupom* mmFita, TTipoEnvioNFCe TipoEnvio)
{
    const QString s = r.situacao;
    const double id = r.id_documento;
    // Authorised and denied documents share this update because both carry a protocol, a date and
    // a key; the denied one then has its 'A' replaced by 'G'.
    if (s == u"A" || s == u"G") {
        try {
            d->executa(QStringLiteral("UPDATE KORVA_PDV.CUPOM SET SITUACAO = 'A', NUMERO_PROTOCOLO = :1, DATA_AUTORIZACAO = :2,"
                                      " CHAVE_ACESSO = :3 WHERE ID_CUPOM = :4"),
                       {r.protocolo, dataAutorizacaoPdv(r.dataAutorizacao), r.chaveAcesso, id});
        } catch (const std::exception& e) {
            throw db::Error(QStringLiteral("Ocorreu o seguinte erro ao atualizar a NFCe com autorizada: ") + textoErroPdv(e));
        }
        if (s == u"G") {
            try {
                d->executa(QStringLiteral("UPDATE KORVA_PDV.CUPOM SET SITUACAO = 'G' WHERE ID_CUPOM = :1"), {id});
            } catch (const std::exception& e) {
                throw db::Error(QStringLiteral("Problemas ao setar a situação da NFCe para Denegada!\r") + textoErroPdv(e));
            }
        }
    } else if (s == u"P") {
        setarSituacaoNFCeProcessamento(id);
    } else if (s == u"D") {
        // The discard comes first and raises on failure, so a coupon goes back to typing only
        // after the manager has accepted the discard. In the opposite order it could be edited
        // while the manager still held the rejected document.
        DescartarNFCe(id, r.chaveAcesso, mmFita, TipoEnvio);
        // Going back to 'D' is what allows a new send, since EnviarNFCe refuses other situations.
        setarSituacaoNFCeDigitacao(id);
    } else if (s == u"R" || s == u"ENVIADA" || s == u"RECEBIDA" || s == u"REGISTRADA" || s.isEmpty()) {
        // A situation that is registered, sent, received or empty also puts the coupon in typing,
        // but without a discard, so the document stays at the manager.
        setarSituacaoNFCeDigitacao(id);
    } else {
        // Situations not listed, 'C' among them, change nothing and notify nobody. Callers that
        // meet a cancelled document write it themselves.
        return;
    }
    // Listeners are told after the write, so reading the coupon from the callback finds the new
    // situation.
    if (situacaoGravada)
        situacaoGravada(id);
}

// ---- replies

TRetornoManager OperacoesPDV::interpretarRetornoNFCe(const QString& retorno, double idCupom)
{
    // Splits the delimited reply into fields, then reduces the situation to the coupon's letters.
    // With a delimiter "|", the reply "135|3524|100|Autorizado|AUTORIZADA" gives protocol 135, key
    // 3524 with check digit 4, code 100 and situation "A"; the fields after it stay empty.
    const QString dl = delimitador();
    QString resto = retorno;
    while (resto.endsWith(u'\n') || resto.endsWith(u'\r'))
        resto.chop(1);
    // The empty delimiter is tested on its own because any text contains an empty string: it would
    // pass the second test and every field would come out empty.
    if (dl.isEmpty() || !resto.contains(dl))
        throw db::Error(QStringLiteral("O retorno do Manager eDoc não contém o delimitador configurado (%1): %2").arg(dl, retorno.left(200)));
    // Takes the next field and removes it from resto. Once no delimiter is left it returns the
    // remainder, and after that empty strings, so a short reply leaves the last fields empty
    // instead of failing. The calls below must keep the order of kCamposConsultaPdv.
    auto campo = [&]() {
        const qsizetype p = resto.indexOf(dl);
        QString c;
        if (p < 0) {
            c = resto;
            resto.clear();
        } else {
            c = resto.left(p);
            resto = resto.mid(p + dl.size());
        }
        return c;
    };
    TRetornoManager r;
    r.id_documento = idCupom;
    r.protocolo = campo();
    r.chaveAcesso = campo().trimmed();
    r.digitoChaveAcesso = r.chaveAcesso.right(1);
    r.codigoRetorno = campo().trimmed();
    r.descricaoRetorno = campo();
    r.situacao = campo().trimmed();
    r.eMailEnviado = campo();
    r.destinatariosEmail = campo();
    r.dataCancelamento = campo();
    r.dataAutorizacao = campo();
    r.numero_documento = campo();
    r.serie_documento = campo();
    r.protocoloCancelamento = campo();
    // Whatever remains is the XML, not cut at further delimiters, because its content may contain
    // them.
    if (!resto.trimmed().isEmpty())
        r.xmlDestinatario = resto;
    r.retorno_completo = retorno;
    // Raises just the letters a to z and leaves accented ones as they are. The phrases searched
    // below pass through the same function, so "EXISTE NFe JA AUTORIZADO" is compared as "EXISTE
    // NFE JA AUTORIZADO".
    auto maiusculas = [](QString t) {
        for (QChar& c : t)
            if (c >= u'a' && c <= u'z')
                c = QChar(c.unicode() - 32);
        return t;
    };
    // Rejected and voided numbers both become 'D'. Words without a letter here, such as ENVIADA,
    // RECEBIDA and REGISTRADA, are kept as received, and the callers compare them in that form.
    const QString sit = maiusculas(r.situacao);
    if (sit == u"AUTORIZADA") r.situacao = QStringLiteral("A");
    else if (sit == u"CANCELADA") r.situacao = QStringLiteral("C");
    else if (sit == u"DENEGADA") r.situacao = QStringLiteral("G");
    else if (sit == u"REJEITADA" || sit == u"INUTILIZADA") r.situacao = QStringLiteral("D");
    const QString motivo = maiusculas(r.descricaoRetorno);
    // Reasons that mean the outcome is not settled. Finding one overrides the situation above with
    // 'P': a REJEITADA whose reason mentions "Duplicidade" goes from 'D' to 'P', so
    // aplicarRetornoNFCe leaves it to be resolved instead of discarding it at the manager.
    static const char* const processamento[] = {"INDEVIDO", "EXISTE NFe JA AUTORIZADO", "LOTE EM PROCESSAMENTO", "DUPLICIDADE",
                                                "INVALIDCONTENTTYPE", "OPERATION TIMED OUT", "NAO CONSTA NA BASE DE DADOS DA SEFAZ",
                                                "NÃO CONSTA NA BASE DE DADOS DA SEFAZ", "ENVIADA", "ENVIADO"};
    bool emProcessamento = false;
    for (const char* t : processamento)
        if (motivo.contains(maiusculas(QString::fromUtf8(t))))
            emProcessamento = true;
    // A reason containing "null" says nothing about the outcome, so it counts as processing unless
    // the situation is already authorised, cancelled or denied.
    if (!emProcessamento && motivo.contains(QLatin1String("NULL")) && !r.situacao.startsWith(u'A') && !r.situacao.startsWith(u'C')
        && !r.situacao.startsWith(u'G'))
        emProcessamento = true;
    if (emProcessamento)
        r.situacao = QStringLiteral("P");
    if (!r.situacao.isEmpty()) {
        // The description is for display, so a failed lookup warns and the reply is still
        // returned. It runs after the overrides in order to describe the final letter.
        try {
            r.descricaoSituacao = d->valor(QStringLiteral("SELECT SUBSTR(KORVA_PDV.DESCRICAO_SITUACAO(:1),1,100) DESCRICAO_SITUACAO\n  FROM DUAL"),
                                           {r.situacao})
                                      .toString();
        } catch (const std::exception& e) {
            aviso(QStringLiteral("Ocorreu o seguinte erro ao buscar a situação da NFCe:") + textoErroPdv(e));
        }
    }
    return r;
}

// Reads a send's reply as interpretarRetornoNFCe does, then adjusts it when the emission form is a
// contingency one and the document was registered. The form is compared exactly, capitals
// included, and a name not listed leaves the reply untouched.
TRetornoManager OperacoesPDV::interpretarRetornoContingenciaNFCe(const QString& chave, const QString& retorno, const QString& formaEmissao,
                                                                 TTipoEnvioNFCe TipoEnvio, double idCupom)
{
    Q_UNUSED(chave);
    try {
        const QString u = retorno.toUpper();
        const QString f = formaEmissao;
        // What proves the registration depends on the form: FS-DA needs both REGISTRADA and 999
        // somewhere in the reply, DPEC needs its name, 124 and RECEBIDO, and OFFLINE needs
        // REGISTRADA. The last two forms accept any reply.
        bool registrada = false;
        if (f == u"FS-DA") registrada = u.contains(QLatin1String("REGISTRADA")) && u.contains(QLatin1String("999"));
        else if (f == u"DPEC") registrada = u.contains(QLatin1String("DPEC")) && u.contains(QLatin1String("124")) && u.contains(QLatin1String("RECEBIDO"));
        else if (f == u"OFFLINE") registrada = u.contains(QLatin1String("REGISTRADA"));
        else if (f == u"FSDA" || f == u"Contingencia Offline") registrada = true;
        TRetornoManager r = interpretarRetornoNFCe(retorno, idCupom);
        if (registrada) {
            if (f == u"FS-DA") r.codigoRetorno = QStringLiteral("999");
            else if (f == u"DPEC") r.codigoRetorno = QStringLiteral("124");
            else if (f == u"OFFLINE") {
                // 'R' makes aplicarRetornoNFCe return the coupon to typing, which is what the
                // description says, while EnviarNFCe still recognises it as registered and prints
                // it.
                r.situacao = QStringLiteral("R");
                r.descricaoSituacao = QStringLiteral("Em Digitação");
            } else if (r.situacao != u"REGISTRADA") {
                // For FSDA and "Contingencia Offline" a situation other than REGISTRADA becomes
                // 'P', so the coupon waits in processing to be resolved.
                r.situacao = QStringLiteral("P");
                r.descricaoSituacao = QStringLiteral("Processamento");
            }
            // Replaces the manager's reason with a text naming the form, for example "NFCe emitida
            // em Contingência OFFLINE".
            r.descricaoRetorno = (TipoEnvio == TTipoEnvioNFCe::TeNFE ? QStringLiteral("NFe emitida em Contingência ")
                                                                    : QStringLiteral("NFCe emitida em Contingência "))
                                 + f;
            r.descricaoFormaEmissao = f;
        }
        return r;
    } catch (const std::exception& e) {
        throw db::Error(QStringLiteral("Atenção! O Manager eDoc encontrou problemas com esta NFCe! Verifique! \r") + textoErroPdv(e));
    }
}

// Asks the manager for one document by its key and returns it interpreted. Nothing is written on
// the coupon here; the caller decides whether to pass the result to aplicarRetornoNFCe.
TRetornoManager OperacoesPDV::consultarDocumentoPorChave(const QString& chave, double idCupom, TTipoEnvioNFCe TipoEnvio)
{
    const QString seg = d->segmento(TipoEnvio);
    const QString visao = TipoEnvio == TTipoEnvioNFCe::TeNFE ? QStringLiteral("TspdNFe") : QStringLiteral("TspdNFCe");
    const QString resposta = d->get(QStringLiteral("/ManagerAPIWeb/%1/consulta?limite=1&Campos=%2&Visao=%3&Filtro=chave=%4")
                                        .arg(seg, kCamposConsultaPdv, visao, QString::fromLatin1(CodificaValor(chave))));
    // An error reply is an error, never a document's situation.
    validaException(resposta, delimitador());
    TRetornoManager r = interpretarRetornoNFCe(resposta, idCupom);
    // Codes 100 and 150 are both authorisations, 150 being the one granted after the deadline. The
    // reason may hold the bare number instead of a sentence, so it is tested too and replaced by
    // readable text.
    if (r.descricaoRetorno == u"100" || r.codigoRetorno == u"100" || r.codigoRetorno == u"150") {
        if (TipoEnvio == TTipoEnvioNFCe::TeNFE)
            r.descricaoRetorno = QStringLiteral("Autorizado o uso da NFe");
        else
            r.descricaoRetorno = r.codigoRetorno == u"150" ? QStringLiteral("Autorizado o uso da NFCe, Autorização Fora Do Prazo")
                                                           : QStringLiteral("Autorizado o uso da NFCe");
    }
    return r;
}

QString OperacoesPDV::limparCDataXml(QString texto)
{
    // The marker is looked for without regard to case and is expected at the start of the text:
    // nine characters are removed, the length of the CDATA opening, and the bracket that begins
    // the XML stays.
    if (texto.toUpper().contains(QLatin1String("<![CDATA[<")))
        texto.remove(0, 9);
    // The longer ending must go first. It is 17 characters long and finishes with the same three
    // as the plain CDATA ending, so removing that one first would leave the word linedelimiter
    // behind in the XML.
    const qsizetype l = texto.indexOf(QLatin1String("\\linedelimiter]]>"));
    if (l >= 0)
        texto.remove(l, 17);
    const qsizetype f = texto.indexOf(QLatin1String("]]>"));
    if (f >= 0)
        texto.remove(f, 3);
    return texto;
}

void OperacoesPDV::GravarXMLRetornoSefaz(const QString& xml, const QString& retorno, double idCupom)
{
    try {
        // Empty texts are stored as null, so a reply without XML clears what an earlier send left
        // on the coupon instead of keeping it beside the new reply.
        d->executa(QStringLiteral("UPDATE KORVA_PDV.CUPOM SET XML_SEFAZ = :1, RETORNO_SEFAZ = :2 WHERE ID_CUPOM = :3"),
                   {xml.isEmpty() ? QVariant() : QVariant(limparCDataXml(xml)), retorno.isEmpty() ? QVariant() : QVariant(retorno), idCupom});
    } catch (const std::exception& e) {
        throw db::Error(QStringLiteral("Ocorreu o seguinte erro ao gravar o XML de retorno: ") + textoErroPdv(e));
    }
}

// ---- send

namespace {

// Finds the value of NumeroAutomatico in a reply made of name=value lines. Trimming also removes
// the carriage return left by the split, so "NumeroAutomatico = 1" with a CRLF ending gives "1".
// The first match wins, and no match gives an empty string.
QString numeroAutomaticoPdv(const QString& resposta)
{
    for (const QString& l : resposta.split(u'\n'))
        if (l.section(u'=', 0, 0).trimmed().compare(QLatin1String("NumeroAutomatico"), Qt::CaseInsensitive) == 0)
            return l.section(u'=', 1).trimmed();
    return {};
}

} // namespace

// Sends a coupon in typing and returns whether it may be treated as issued. In order: checks, text
// build, situation 'P', post, consult by key, reply applied, print. Errors raised inside the send
// are written to the tape and turned into the return value; a missing coupon or a database error
// before that point is raised to the caller.
bool OperacoesPDV::EnviarNFCe(double idCupom, FitaCupom* mmFita, const TFormaEmissao& forma, TTipoEnvioNFCe TipoEnvio)
{
    auto q = d->consulta(QStringLiteral("SELECT SITUACAO, CHAVE_ACESSO, NUMERO_CUPOM, CRIACAO_USER, TIPO_EMISSAO_NFCE FROM KORVA_PDV.CUPOM"
                                        " WHERE ID_CUPOM = :P_ID_CUPOM"));
    q->paramByName(QStringLiteral("P_ID_CUPOM")).setAsFloat(idCupom);
    q->open();
    if (q->isEmpty())
        throw db::Error(QStringLiteral("Cupom %1 não encontrado.").arg(idCupom, 0, 'f', 0));
    // The emission type is corrected just while the coupon has not been transmitted, that is,
    // while ID_TRANSMITIDO is null or zero.
    if (q->fieldByName(QStringLiteral("TIPO_EMISSAO_NFCE")).asInteger() != forma.codigo)
        d->executa(QStringLiteral("UPDATE KORVA_PDV.CUPOM SET TIPO_EMISSAO_NFCE = :1 WHERE ID_CUPOM = :2 AND NVL(ID_TRANSMITIDO, 0) = 0"),
                   {int(forma.codigo), idCupom});
    // The emission date follows the send while the coupon is of this month and not authorised.
    d->executa(QStringLiteral("UPDATE KORVA_PDV.CUPOM SET DATA_EMISSAO = SYSDATE WHERE ID_CUPOM = :1 AND DATA_AUTORIZACAO IS NULL"
                              " AND TO_CHAR(DATA_EMISSAO, 'MMYYYY') = TO_CHAR(SYSDATE, 'MMYYYY')"),
               {idCupom});
    QString recusa;
    // Situation 'D' is required so that a coupon already at the manager is not sent twice. Form 1
    // is the normal emission; the others are contingency and must carry a reason.
    if (q->fieldByName(QStringLiteral("SITUACAO")).asString() != u"D")
        recusa = QStringLiteral("Atenção! Somente é permitido enviar NFCe em Digitação!\rUtilize o botão resolver caso tenha NFCe em Processamento.");
    else if (forma.codigo != 1 && forma.MotivoContingencia.trimmed().isEmpty())
        recusa = QStringLiteral("Atenção! Informe o motivo da Contingência para prosseguir! ");
    if (!recusa.isEmpty()) {
        aviso(recusa);
        d->cores(mmFita, ResultColor::Red, true);
        d->linha(QString(recusa).replace(u'\r', u' '), mmFita, 0);
        d->cores(mmFita, ResultColor::Black, false);
        return false;
    }
    if (TipoEnvio == TTipoEnvioNFCe::TeCFE)
        return false;

    const bool nfe = TipoEnvio == TTipoEnvioNFCe::TeNFE;
    // The NF-e of a point of sale starts on a clean progress panel.
    if (nfe && limparLog)
        limparLog();
    const QString sigla = d->sigla(TipoEnvio);
    // Kept so that the catch below can put the coupon back if the send fails halfway.
    const QString situacaoAntes = d->situacaoCupom(idCupom);
    TRetornoManager r;
    // These flags mark the stretch in which a failure must be undone: processamento is set once
    // this send has written 'P', and aplicado once the manager's answer has replaced it.
    bool processamento = false, aplicado = false;
    try {
        // With automatic numbering on, the manager would number the document itself, so the send
        // stops here, before a lot number is taken or the text is built.
        if (numeroAutomaticoPdv(d->get(QStringLiteral("/ManagerAPIWeb/%1/modo?GetConfig=1").arg(d->segmento(TipoEnvio)))) == u"1")
            throw db::Error(QStringLiteral("Atenção! Operação não permitida!\r    O ducumento %1 está com numeração\r      automática ativa no ManagerEdoc.")
                                .arg(nfe ? QStringLiteral("NF-e") : QStringLiteral("NFC-e")));
        QStringList texto{QStringLiteral("Formato=tx2"), QStringLiteral("NumLote=") + QString::number(GerarNFCeNumeroLote(TipoEnvio), 'f', 0)};
        d->linha(QString(), mmFita, idCupom);
        d->separador(mmFita, idCupom);
        d->linha(QStringLiteral("Início do Envio da %1 a SEFAZ").arg(sigla), mmFita, idCupom);
        d->linha(QStringLiteral(" "), mmFita, idCupom);
        // The text is built before the coupon goes to processing, so that a failed build
        // leaves it in typing.
        TNFCe nfce;
        nfce.id_NFCe = idCupom;
        nfce.TipoEnvio = TipoEnvio;
        gerarNFCe(nfce, mmFita);
        setarSituacaoNFCeProcessamento(idCupom);
        processamento = true;
        texto << nfce.NFCe;
        // Read after the build, so a key stored on the coupon during it is the one used in the
        // consult.
        const QString chave = d->chaveCupom(idCupom);
        // In the 44-digit access key the 35th digit, index 34, is the emission type, and 9 is the
        // offline contingency of the NFC-e. A key issued offline and now sent under another form
        // therefore asks the manager to ignore its current mode. The size test protects the index.
        if (!nfe && chave.size() >= 35 && chave.at(34) == u'9' && forma.codigo != 9)
            texto << QStringLiteral("ignorarmodo=true");
        TNFCe tudo;
        tudo.id_NFCe = idCupom;
        tudo.NFCe = texto;
        // The complete text, header lines included, is stored before the post, so what was sent is
        // on record even if no reply arrives.
        gravarTX2Cupom(tudo);
        d->linha(QStringLiteral("   Enviando arquivo..."), mmFita, idCupom);
        d->linha(QStringLiteral("   Aguardando retorno da SEFAZ..."), mmFita, idCupom);
        const QString resposta = d->post(QStringLiteral("/ManagerAPIWeb/%1/envia").arg(d->segmento(TipoEnvio)),
                                         {{QStringLiteral("arquivo"), texto.join(QStringLiteral("\r\n"))}});
        // The outcome is read from this consult, not from the send reply, which is used just for
        // its errors. The four texts go in a single arg call, which fills the lowest markers, %1
        // to %4, and leaves %20 as the encoded space before desc. A fifth text would overwrite it.
        const QString consulta = d->get(QStringLiteral("/ManagerAPIWeb/%1/consulta?&Campos=%2&Visao=%3&Filtro=chave=%4&Ordem=handle%20desc")
                                            .arg(d->segmento(TipoEnvio), kCamposConsultaPdv,
                                                 nfe ? QStringLiteral("TspdNFe") : QStringLiteral("TspdNFCe"),
                                                 QString::fromLatin1(CodificaValor(chave))));
        validaException(consulta, delimitador());
        // The key is the second column of kCamposConsultaPdv, hence section 1.
        const QString chaveDocumento = consulta.section(delimitador(), 1, 1).trimmed();
        d->linha(QStringLiteral("   Processando retorno da SEFAZ..."), mmFita, idCupom);
        r = interpretarRetornoContingenciaNFCe(chaveDocumento, consulta, forma.descricao, TipoEnvio, idCupom);
        // The raw reply is stored before it is applied, so it can still be examined if applying it
        // fails.
        GravarXMLRetornoSefaz(r.xmlDestinatario, consulta, idCupom);
        aplicarRetornoNFCe(r, mmFita, TipoEnvio);
        // From here on an error no longer restores the old situation, because the coupon already
        // holds the manager's answer.
        aplicado = true;
        // A document not authorised carries the manager's error: the NFC-e's in the send reply,
        // the NF-e's in the consulted reason followed by the send reply.
        if (r.situacao != u"A")
            validaException(nfe ? r.descricaoRetorno + resposta : resposta, delimitador());
        const bool contingencia = forma.codigo != 1;
        const bool registrada = r.situacao == u"R" || r.situacao == u"ENVIADA" || r.situacao == u"REGISTRADA";
        auto imprime = [&]() {
            // A print that fails after the authorisation is reported as a print failure;
            // the coupon stays as the manager answered.
            try {
                ImprimirNFe_NFCeManagerEdoc(QString::number(idCupom, 'f', 0), chaveDocumento, TipoEnvio, QStringLiteral("I"));
            } catch (const std::exception& e) {
                d->cores(mmFita, ResultColor::Red, true);
                d->linha(QStringLiteral("   Falha na impressão da %1: %2").arg(sigla, textoErroPdv(e)), mmFita, idCupom);
                // The PDF is there: opened for the user to print or keep, as the other prints.
                if (!d->pdfNaoImpresso.isEmpty()) {
                    // abrirArquivo may have been left empty by the owner; the tape then gives the
                    // path of the PDF instead of saying it was opened.
                    const bool aberto = abrirArquivo && abrirArquivo(d->pdfNaoImpresso);
                    d->linha((aberto ? QStringLiteral("   O PDF da %1 foi aberto para impressão: %2")
                                     : QStringLiteral("   O PDF da %1 está em: %2"))
                                 .arg(sigla, d->pdfNaoImpresso),
                             mmFita, idCupom);
                }
            }
        };
        if (r.situacao == u"A") {
            d->cores(mmFita, ResultColor::Green, true);
            d->linha(QStringLiteral("   Autorizado o uso da %1").arg(sigla), mmFita, idCupom);
            imprime();
        } else if (contingencia && registrada) {
            d->cores(mmFita, ResultColor::Green, true);
            d->linha(QStringLiteral("   ") + r.descricaoRetorno, mmFita, idCupom);
            imprime();
        } else {
            d->cores(mmFita, ResultColor::Red, true);
            d->linha(QStringLiteral("   ") + r.descricaoRetorno, mmFita, idCupom);
        }
    } catch (const AbortoSilencioso&) {
        // A silent abort shows no message. The word Exception in the text is needed: the test
        // after the send looks for it and returns false.
        r.descricaoRetorno = QStringLiteral("Exception: envio interrompido");
    } catch (const std::exception& e) {
        const QString texto = textoErroPdv(e);
        d->cores(mmFita, ResultColor::Red, true);
        // Writing the tape may itself fail, for instance when the log cannot be saved. That is
        // swallowed so the steps below, the restored situation among them, still run.
        try {
            d->linha(QStringLiteral("   ") + texto, mmFita, idCupom);
        } catch (const std::exception&) {
        }
        // For the NFC-e the flag tells the caller that the manager is in stand-by; it is set again
        // at each error, so an older one does not linger. For the NF-e the half-filled reply is
        // thrown away.
        if (!nfe)
            exceptionStandBy = texto.contains(QLatin1String("EspdManNFCeStandByException"), Qt::CaseInsensitive);
        else
            r = TRetornoManager{};
        r.descricaoRetorno = texto;
        // A reply that could not be read leaves the coupon as it was before the send.
        if (processamento && !aplicado) {
            try {
                // A failure to restore is ignored so that the first error stays the one reported.
                d->executa(QStringLiteral("UPDATE KORVA_PDV.CUPOM SET SITUACAO = :1 WHERE ID_CUPOM = :2"), {situacaoAntes, idCupom});
            } catch (const std::exception&) {
            }
        }
    }
    d->cores(mmFita, ResultColor::Black, false);
    d->linha(QStringLiteral(" "), mmFita, idCupom);
    d->linha(QStringLiteral("Término do Envio da %1 a SEFAZ").arg(sigla), mmFita, idCupom);
    d->separador(mmFita, idCupom);

    // The comparison is case-sensitive and is made on the final reason, which holds the error text
    // when the send raised one.
    if (r.descricaoRetorno.contains(QLatin1String("Exception")))
        return false;
    // Success is judged by what is stored on the coupon, read afresh. 'A' and 'G' are both final
    // answers of the tax authority, so a denied document also returns true. Otherwise a
    // contingency form returns true and the normal form false.
    const QString s = d->situacaoCupom(idCupom);
    if (s == u"A" || s == u"G")
        return true;
    return forma.codigo != 1;
}

// ---- consult, discard, resolve, resend

TRetornoManager OperacoesPDV::ConsultarNFCe(double id_Cupom, const QString& chave_Acesso, FitaCupom* mmFita, TTipoEnvioNFCe TipoEnvio)
{
    d->separador(mmFita, 0);
    d->linha(QStringLiteral("Consultando %1...").arg(d->sigla(TipoEnvio)), mmFita, 0);
    d->linha(QStringLiteral("   Aguardando retorno da SEFAZ..."), mmFita, 0);
    // This is a plain query: the coupon's situation is left alone, and an error from the manager
    // goes straight to the caller.
    const TRetornoManager r = consultarDocumentoPorChave(chave_Acesso, id_Cupom, TipoEnvio);
    d->linha(QStringLiteral("   ") + r.descricaoRetorno, mmFita, 0);
    d->linha(QStringLiteral("Término da Consulta."), mmFita, 0);
    d->separador(mmFita, 0);
    return r;
}

void OperacoesPDV::DescartarNFCe(double id_cupom, const QString& chave_Acesso, FitaCupom* mmFita, TTipoEnvioNFCe TipoEnvio)
{
    d->separador(mmFita, id_cupom);
    d->linha(QStringLiteral("   Descartando %1...").arg(d->sigla(TipoEnvio)), mmFita, id_cupom);
    QString resposta;
    try {
        // The discard acts on the manager alone. Both a failed post and an error inside the reply
        // are raised, which stops aplicarRetornoNFCe before it returns the coupon to typing.
        resposta = d->post(QStringLiteral("/ManagerAPIWeb/%1/descarta").arg(d->segmento(TipoEnvio)), {{QStringLiteral("chaveNota"), chave_Acesso}});
        validaException(resposta, delimitador());
    } catch (const std::exception& e) {
        throw db::Error(QStringLiteral("Problemas ao descartar no Manager e-Doc! ") + textoErroPdv(e));
    }
    d->linha(QStringLiteral("   ") + resposta, mmFita, id_cupom);
    d->separador(mmFita, id_cupom);
}

QString OperacoesPDV::ResolverNFCe(double id_cupom, const QString& chave_Acesso, FitaCupom* mmFita, TTipoEnvioNFCe TipoEnvio)
{
    d->separador(mmFita, 0);
    d->linha(QStringLiteral("Consultando a %1...").arg(d->sigla(TipoEnvio)), mmFita, 0);
    // Outside the try below, so a failure of this first consult is raised to the caller with the
    // coupon untouched.
    TRetornoManager r = consultarDocumentoPorChave(chave_Acesso, id_cupom, TipoEnvio);
    QString retorno;
    const QString s = r.situacao;
    // Final situations have nothing left to resolve: the tape says so and the empty return tells
    // the caller that no resolve was attempted.
    if (s != u"P" && s != u"REGISTRADA" && s != u"ENVIADA" && s != u"RECEBIDA" && s != u"REJEITADA") {
        d->linha(QStringLiteral("Somente os Cupons com a situação em: Processamento, Registrado, Enviado ou Recebido podem ser resolvidos!"),
                 mmFita, 0);
        d->separador(mmFita, 0);
        return retorno;
    }
    try {
        d->linha(QStringLiteral("Resolvendo..."), mmFita, 0);
        const QString resposta =
            d->post(QStringLiteral("/ManagerAPIWeb/%1/resolve").arg(d->segmento(TipoEnvio)), {{QStringLiteral("chaveNota"), chave_Acesso}});
        // Filled before the check that may raise, so the caller receives the manager's text even
        // when it is an error; ReenviarNFCe passes it to TratarRejeicaoManagerNFCe.
        retorno = ReplaceCaracteres(resposta);
        validaException(resposta, delimitador());
        // The resolve reply is not read as a situation, so the document is consulted again and
        // that result is applied.
        r = consultarDocumentoPorChave(chave_Acesso, id_cupom, TipoEnvio);
        aplicarRetornoNFCe(r, mmFita, TipoEnvio);
        d->linha(QStringLiteral("   ") + r.descricaoRetorno, mmFita, 0);
    } catch (const std::exception& e) {
        const QString texto = textoErroPdv(e);
        d->linha(QStringLiteral("   ") + texto, mmFita, 0);
        exceptionStandBy = texto.contains(QLatin1String("EspdManNFCeStandByException"), Qt::CaseInsensitive);
        if (texto.contains(QLatin1String("EspdManNFCeHandleNotFoundException"), Qt::CaseInsensitive)) {
            // The manager holds no such document: it goes back to typing, nothing to discard.
            setarSituacaoNFCeDigitacao(id_cupom);
        } else {
            // The tax authority may have answered meanwhile: the coupon takes the situation
            // the manager now reports, and stays in processing when that is not known.
            try {
                const TRetornoManager agora = consultarDocumentoPorChave(chave_Acesso, id_cupom, TipoEnvio);
                // Just the settled answers are applied here. Passing on a registered, sent or
                // empty situation would return the coupon to typing while its outcome is still
                // open.
                if (agora.situacao == u"A" || agora.situacao == u"G" || agora.situacao == u"D") {
                    aplicarRetornoNFCe(agora, mmFita, TipoEnvio);
                    d->linha(QStringLiteral("   ") + agora.descricaoRetorno, mmFita, 0);
                } else if (agora.situacao == u"C") {
                    // Written directly because aplicarRetornoNFCe ignores 'C'.
                    d->executa(QStringLiteral("UPDATE KORVA_PDV.CUPOM SET SITUACAO = 'C' WHERE ID_CUPOM = :1"), {id_cupom});
                }
            } catch (const std::exception& e2) {
                // If this consult fails too, the error goes to the tape and the coupon keeps its
                // situation for a later attempt.
                d->linha(QStringLiteral("   ") + textoErroPdv(e2), mmFita, 0);
            }
        }
    }
    d->separador(mmFita, 0);
    return retorno;
}

void OperacoesPDV::TratarRejeicaoManagerNFCe(const QString& retorno, double idCupom)
{
    // The reply is raised to capitals to match the two phrases, which are written without accents;
    // an accented "EMISSÃO" would not match. The update touches just a coupon whose flag is 1, so
    // repeating it does no harm.
    const QString u = retorno.toUpper();
    if (u.contains(QLatin1String("DATA-HORA DE EMISSAO ATRASADA")) || u.contains(QLatin1String("ESPDMANNFCESTANDBYEXCEPTION")))
        d->executa(QStringLiteral("UPDATE KORVA_PDV.CUPOM SET RESOLVER_CONTINGENCIA_OFFLINE = 0 WHERE ID_CUPOM = :1"
                                  " AND RESOLVER_CONTINGENCIA_OFFLINE = 1"),
                   {idCupom});
}

// Brings the coupon into line with what the manager reports and sends it again only when the
// manager has no situation for it. A coupon without a key returns false at once, as there is
// nothing to consult by.
bool OperacoesPDV::ReenviarNFCe(double idCupom, FitaCupom* mmFita, const TFormaEmissao& forma, const QString& UserName,
                                TTipoEnvioNFCe TipoEnvio, int docPendente)
{
    const QString chave = d->chaveCupom(idCupom);
    if (chave.isEmpty())
        return false;
    const QString situacao = d->situacaoCupom(idCupom);
    TRetornoManager r;
    try {
        r = consultarDocumentoPorChave(chave, idCupom, TipoEnvio);
    } catch (const ErroManager& e) {
        // A key the manager does not hold reads as an empty situation.
        if (!e.mensagem().contains(QLatin1String("HandleNotFound"), Qt::CaseInsensitive))
            throw;
        r = TRetornoManager{};
        r.id_documento = idCupom;
    }
    const QString s = r.situacao;
    if (s == u"A") {
        // An authorised coupon already marked 'A' is left alone, so its protocol and date are not
        // rewritten, and the call still returns true.
        if (situacao != u"A") {
            d->linha(QStringLiteral("O Cupom está AUTORIZADO na SEFAZ e no sistema não. Será feita a atualização da situação no sistema."),
                     mmFita, idCupom);
            aplicarRetornoNFCe(r, mmFita, TipoEnvio);
            d->linha(QStringLiteral("Atualização realizada!"), mmFita, idCupom);
            d->linha(r.descricaoRetorno, mmFita, idCupom);
        }
        return true;
    }
    if (s == u"C") {
        d->linha(QStringLiteral("O Cupom está CANCELADO na SEFAZ e no sistema não. Será feita a atualização da situação no sistema."), mmFita,
                 idCupom);
        if (situacao != u"C") {
            // The cancellation is recorded with the manager's date and the given user. The return
            // is false in both cases, because a cancelled coupon was not issued.
            setarSituacaoNFCeCancelada(r.dataCancelamento, QStringLiteral("Cancelamento da NFCe"), UserName, idCupom);
            d->linha(QStringLiteral("Atualização realizada!"), mmFita, idCupom);
            d->linha(r.descricaoRetorno, mmFita, idCupom);
        }
        return false;
    }
    if (s == u"RECEBIDA" || s == u"ENVIADA" || s == u"REGISTRADA" || s == u"P") {
        // The document is already at the manager, so it is resolved and not sent again. The
        // consult that follows decides the return: true for 'A' and false for the rest, even if
        // the resolve itself reported no error.
        const QString resolve = ResolverNFCe(idCupom, chave, mmFita, TipoEnvio);
        if (docPendente == 1)
            TratarRejeicaoManagerNFCe(resolve, idCupom);
        r = consultarDocumentoPorChave(chave, idCupom, TipoEnvio);
        aplicarRetornoNFCe(r, mmFita, TipoEnvio);
        return r.situacao == u"A";
    }
    // Remaining situations, such as 'D' or 'G', are just reported on the tape; the coupon is not
    // changed, and the result is true unless the reason contains the word exception.
    if (!s.isEmpty()) {
        r = consultarDocumentoPorChave(chave, idCupom, TipoEnvio);
        d->linha(r.descricaoRetorno, mmFita, idCupom);
        return !r.descricaoRetorno.contains(QLatin1String("EXCEPTION"), Qt::CaseInsensitive);
    }
    // The manager does not have the document, so a coupon left in processing goes back to typing
    // first; EnviarNFCe would refuse it otherwise.
    if (situacao == u"P")
        setarSituacaoNFCeDigitacao(idCupom);
    return EnviarNFCe(idCupom, mmFita, forma, TipoEnvio);
}

} // namespace edoc

namespace edoc {

namespace {

// The point of sale's page of a manager window: its operations, writing to the window's log.
class PaginaPDV final : public PaginaSemLista {
public:
    explicit PaginaPDV(TF_eDoc& gerenciador) : PaginaSemLista(gerenciador)
    {
        // Both functions hold the window's frame by reference, so the operations must not be used
        // after the frame is gone.
        Moldura& m = moldura();
        operacoes.exibirLog = [&m](const QString& texto, ui::ResultColor cor) { m.exibirLog(texto, cor); };
        operacoes.limparLog = [&m] { m.limpaLog(); };
    }
    OperacoesPDV operacoes;
};

} // namespace

void RegistraPontoDeVenda()
{
    // Registers how to build the page and not the page itself: the function given here creates one
    // PaginaPDV for the window it receives.
    RegistraPaginaEDoc(QStringLiteral("pdv"), [](TF_eDoc& f) { return std::make_unique<PaginaPDV>(f); });
}

OperacoesPDV& pdv(TF_eDoc& gerenciador)
{
    // Registered on each access, so callers need no separate set-up before asking for the
    // operations.
    RegistraPontoDeVenda();
    // The cast is not checked at run time: the name "pdv" must stay registered to PaginaPDV. The
    // reference points inside the page and is valid for as long as that page exists.
    return static_cast<PaginaPDV*>(gerenciador.pagina(QStringLiteral("pdv")))->operacoes;
}

} // namespace edoc
