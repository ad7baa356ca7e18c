#pragma once
// Client of the fiscal-document manager server ("/ManagerAPIWeb/..."): the company's
// settings, the connection (base address, credentials as HTTP basic authentication or as
// the manager cookie), the form of requests and replies, and the exception replies.
//
//     edoc::ParametrosManager p = edoc::LeParametrosManager(empresa);
//     if (const QStringList faltam = edoc::ConfiguracoesAusentes(p); !faltam.isEmpty()) ...
//     edoc::ClienteManager cliente;
//     cliente.configura(p, edoc::Autenticacao::Cookie);
//     const QString r = cliente.post(edoc::CaminhoNFeEnvia, {{"arquivo", "Documento=dfe"}});
//     if (edoc::EhRespostaExcecao(r)) ...
//
// Requests block, but run on a worker thread while the calling (user-interface) thread
// keeps painting; user input waits, so a second click cannot start the operation again.
// Replies that are empty, cut short or an HTTP error page raise ErroManager with the
// reason; an exception reply ("EXCEPTION" anywhere) comes back as text for the caller
// to classify (EhRespostaExcecao, validaException).
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

namespace edoc {

inline const QString CaminhoNFeImporta = QStringLiteral("/ManagerAPIWeb/nfe/importa");
inline const QString CaminhoNFeEnvia = QStringLiteral("/ManagerAPIWeb/nfe/envia");

// The company's manager settings (korva_nfe.parametros with the company and its state).
// The password column names the installation setting that holds the password
// (shell/Instalacao.h), so that the password is never written in the database or a log.
struct ParametrosManager {
    double empresa = 0;
    QString host, porta, grupo, usuario, senha, delimitador;
    QString cnpj;                 // the company's CNPJ, digits only
    QString uf, fusoHorario;      // the company's state and its time zone ("-04:00")
    QString serieScan, motivosContingencia;
    int ambiente = 0;             // identificacao_ambiente_nfe
    // The document manager's settings.
    QString cidade;               // the company's city (NFS-e requests)
    QString svc;                  // "SVC-AN" for AC, AL, AP, DF, ES, MG, PB, RJ, RN, RO, RR, RS, SC, SE, SP, TO; else "SVC-RS"
    int qtdDiasNotificacao = 50;  // days before the certificate's expiry that warn
    QString impressorasEdoc, versaoCteModal;
    QString idCsrtRespTecnico;    // technical responsible's CSRT identifier
    int enviaHashRespTecnico = 0;
    int ativaControleEpec = 0, controleEpecIntervalo = 0;   // EPEC control and its minutes
    int enviarEmailBoleto = 0;    // korva_fin.parametros
};

// Reads the settings of a company (0: the session company).
ParametrosManager LeParametrosManager(double empresa);

// The messages of the missing settings, in the order host, port, group, user, password,
// delimiter ("Atenção! Host não configurado!", ...); empty when all are set.
QStringList ConfiguracoesAusentes(const ParametrosManager& p);

// "http://" + host + ":" + port, unless the host setting already starts with a scheme
// ("http" or "https"), which is kept. No trailing slash.
QString EnderecoServidor(const QString& host, const QString& porta);

// Form encoding of the manager: ASCII letters, digits, ! $ ' ( ) * - . _ and @ stay, a
// blank is "+", every other character is "%XX" of its UTF-8 bytes (upper-case hex).
QByteArray CodificaValor(const QString& valor);

// The cookie line's value: ManagerAPIWeb=cnpj=..&grupo=..&usuario=..&senha=..; with each
// value encoded, so that a ";", "&" or "=" inside a value cannot add or end a field.
QByteArray CookieManager(const QString& cnpj, const QString& grupo, const QString& usuario, const QString& senha);

// True when the reply is an exception reply: "EXCEPTION" anywhere, in any letter case.
bool EhRespostaExcecao(const QString& retorno);
// The message of an exception reply "EXCEPTION|name|text": the name, a blank and the text
// ("EspdManNFeHandleNotFoundException Nota não encontrada"); a reply without a second
// delimiter has no name and gives a blank and what follows the first one (the whole reply
// when there is no delimiter at all).
QString MensagemExcecao(const QString& retorno, const QString& delimitador);

// A failure of a request: no reply (Transporte), a reply cut short (Cortada), an empty one,
// an HTTP error page,
// or (validaException) was an exception reply.
class ErroManager : public std::runtime_error {
public:
    enum class Tipo { Transporte, Cortada, Vazia, PaginaErro, Excecao };
    ErroManager(Tipo tipo, const QString& mensagem);
    Tipo tipo() const { return m_tipo; }
    QString mensagem() const { return QString::fromUtf8(what()); }

private:
    Tipo m_tipo;
};

// Raises ErroManager (Excecao) with MensagemExcecao when the reply is an exception reply.
void validaException(const QString& retorno, const QString& delimitador);

enum class Autenticacao {
    Basica,   // basic authentication with the headers encode, cnpj and grupo (the list window)
    Cookie,   // only the cookie line, no basic authentication (the editor, the document manager)
};

class ClienteManager {
public:
    // Prepares the client from complete settings (see ConfiguracoesAusentes).
    void configura(const ParametrosManager& p, Autenticacao autenticacao);
    bool configurado() const { return !m_serverUrl.isEmpty(); }

    QString ServerURL() const { return m_serverUrl; }
    QString delimitador() const { return m_delimitador; }   // "|" when the setting is empty

    // POST of a form: name=value lines joined with "&", each value encoded here.
    // Fields with an empty value are not sent. Returns the reply text.
    QString post(const QString& caminho, const QList<QPair<QString, QString>>& campos);
    // GET of ServerURL + path (the query as the caller wrote it). Returns the reply text.
    QString get(const QString& caminho);
    // POST of a body the caller encoded whole, with its content type (the SAT's service
    // takes the encoded TX2 text without a field name, as "text/html").
    QString postCorpo(const QString& caminho, const QByteArray& corpo, const QByteArray& tipoConteudo);

    int timeoutMs = 120000;   // synchronisations at the tax authority take long

private:
    QString envia(const QByteArray& metodo, const QString& caminho, const QByteArray& corpo,
                  const QByteArray& tipoConteudo = "application/x-www-form-urlencoded");

    QString m_serverUrl, m_delimitador = QStringLiteral("|");
    Autenticacao m_autenticacao = Autenticacao::Cookie;
    QString m_cnpj, m_grupo, m_usuario, m_senha;
};

} // namespace edoc
