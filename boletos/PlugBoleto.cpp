/*
 * Registers the titles of a dataset with the PlugBoleto platform, then fetches the PDFs it
 * renders, to store, open or print. Sending builds the whole JSON array first, posts one title per
 * request and writes the returned integration id to the title. The other two entry points start
 * from those ids: they query the situation, ask for a print job, wait, and download by the job's
 * protocol. Addresses and headers come from one configuration shared by the process. The dataset
 * cursor is shared state too: the helpers read the current row, so callers must position it first.
 * Transport failures raise, while HTTP statuses are judged by each caller.
 */
#include "boletos/PlugBoleto.h"

#include "boletos/DeDadosParaJSON.h"
#include "boletos/FMXUtils.h"
#include "boletos/InstrucoesBoleto.h"
#include "boletos/U_EdocImpressaoBoleto.h"

#include "platform/db/Dataset.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/files/PartialFile.h"
#include "platform/net/HttpClient.h"
#include "platform/text/Format.h"
#include "platform/ui/Dialogs.h"
#include "shell/instalacao/Instalacao.h"
#include "shell/U_KORVA.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTextEdit>
#include <QThread>

#include <optional>

using nlohmann::ordered_json;

namespace plugboleto {

namespace {

QString texto(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
// A JSON string gives its content without quotes; another value gives its JSON text, so the number
// 123 becomes "123". Ids and protocols can therefore arrive as either type.
QString texto(const ordered_json& j) { return j.is_string() ? texto(j.get<std::string>()) : texto(j.dump()); }
std::string utf8(const QString& s) { return s.toUtf8().toStdString(); }

// The value is trimmed before the test, so a setting made only of spaces counts as missing. The
// error carries the setting's name.
QString exigida(const char* nome)
{
    const QString v = ConfiguracaoInstalacao(QString::fromLatin1(nome)).trimmed();
    if (v.isEmpty())
        throw std::runtime_error(std::string("A configuração ") + nome + " do PlugBoleto não foi informada.");
    return v;
}

// An empty optional means the configuration has not been loaded yet; configuracao() and
// defineConfiguracao() fill it.
std::optional<Configuracao>& atual()
{
    static std::optional<Configuracao> c;
    return c;
}

// A request to the platform with its headers.
platform::net::HttpRequest CriaClienteHttpBoleto(const QByteArray& metodo, const QString& url, const QByteArray& corpo = {})
{
    // A missing setting raises here, before the request is sent.
    const Configuracao& c = configuracao();
    platform::net::HttpRequest r;
    r.method = metodo;
    r.url = url;
    r.headers.append(platform::net::Header("Content-Type", "application/json"));
    r.headers.append(platform::net::Header("cnpj-sh", c.CnpjSoftwareHouse.toUtf8()));
    r.headers.append(platform::net::Header("token-sh", c.TokenSoftwareHouse.toUtf8()));
    r.headers.append(platform::net::Header("cnpj-cedente", c.CnpjCedente.toUtf8()));
    r.body = corpo;
    return r;
}

// One request with the platform's headers. Only transport failures raise; every status comes back.
platform::net::HttpReply envia(const QByteArray& metodo, const QString& url, const QByteArray& corpo = {})
{
    return platform::net::send(CriaClienteHttpBoleto(metodo, url, corpo));
}

// Parses the body by its explicit length. An empty or non-JSON body becomes a runtime_error that
// names the address but does not quote the body, so callers need not know the JSON library's
// exceptions.
ordered_json leJson(const platform::net::HttpReply& r)
{
    try {
        return ordered_json::parse(r.body.constData(), r.body.constData() + r.body.size());
    } catch (const nlohmann::json::exception&) {
        throw std::runtime_error(utf8(QStringLiteral("Resposta inválida do PlugBoleto (%1): não é um JSON.")
                                          .arg(platform::net::displayUrl(r.url))));
    }
}

// Returns nullptr both for an absent key and for a value that is not an object, which lets callers
// walk an unexpected reply without exceptions. The pointer refers into `j`, so `j` must outlive
// it. A member holding JSON null is still found.
const ordered_json* membro(const ordered_json& j, const char* nome)
{
    if (!j.is_object()) return nullptr;
    auto it = j.find(nome);
    return it == j.end() ? nullptr : &*it;
}

bool erroHttp(int status) { return status >= 400; }

// Waits without freezing the window: the event loop keeps running (repaints, the log) while
// the platform renders the PDF.
void esperaSemTravar(int ms, QTextEdit* log, const QString& aviso)
{
    // A wait of zero or less in the configuration skips both the pause and its notice.
    if (ms <= 0) return;
    // Without a log panel the notice goes to the document manager, if there is one.
    if (log) ExibeLogBoleto(log, aviso, Qt::black);
    else if (boleto::GerenciadorDocumentos* g = boleto::gerenciador()) g->exibirLog(aviso, Qt::black);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        // processEvents returns as soon as no event is pending, so the short sleep after it keeps
        // this loop from occupying a processor core. The last turn can run slightly past `ms`.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
}

// A column absent from the query gives an empty text instead of an error, so this suits optional
// columns; required ones are read with fieldByName.
QString campoTexto(platform::db::Dataset& d, const char* nome)
{
    platform::db::Field* f = d.findField(QString::fromLatin1(nome));
    return f ? f->asString() : QString();
}

// An absent column counts as 0, which the callers' "greater than zero" tests treat as no value.
double campoNumero(platform::db::Dataset& d, const char* nome)
{
    platform::db::Field* f = d.findField(QString::fromLatin1(nome));
    return f ? f->asFloat() : 0.0;
}

// An account that is not found gives an empty type.
QString TipoRemessaConta(const QVariant& conta)
{
    platform::db::Query q;
    q.sql().add(QStringLiteral("SELECT tipo_remessa FROM korva_fin.conta_corrente WHERE sequencial_conta_corrente = :conta"));
    q.paramByName(QStringLiteral("conta")).setValue(conta);
    q.open();
    return q.isEmpty() ? QString() : q.field(0).asString();
}

// Works on the current row of `t`, which must be the title just sent. The id and the account's
// remittance type are written in one UPDATE, so the title records the type in force when it was
// registered.
void GravaIntegracaoTitulo(platform::db::Dataset& t, const QString& id)
{
    platform::db::Query q;
    q.sql().add(QStringLiteral("UPDATE korva_fin.titulo_receber SET id_integracao_plugboleto = :id, tipo_remessa = :tipo"
                               " WHERE sequencial_titulo_receber = :titulo"));
    q.paramByName(QStringLiteral("id")).setAsString(id);
    q.paramByName(QStringLiteral("tipo")).setAsString(TipoRemessaConta(t.fieldByName(QStringLiteral("SEQ_CONTA_CORRENTE_DEFAULT")).value()));
    q.paramByName(QStringLiteral("titulo")).setValue(t.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).value());
    q.execSQL();
}

bool TituloSemBoleto(const QVariant& titulo)
{
    platform::db::Query q;
    q.sql().add(QStringLiteral("SELECT COUNT(*) FROM korva_fin.titulo_receber_boleto WHERE sequencial_titulo_receber = :titulo"));
    q.paramByName(QStringLiteral("titulo")).setValue(titulo);
    q.open();
    return q.field(0).asInteger() == 0;
}

// What is stored for one boleto.
struct TDadosBoleto {
    QVariant sequencialTitulo;
    double valorBoleto = 0;
    QString nomeArquivo;
    QString origem;
    QString justificativa;
    QByteArray arquivoBoleto;   // the PDF
};

// Stores the PDF as a new row. A database error is shown and not raised again, so a caller looping
// over titles goes on to the next one.
void GravaBoletoTitulo(const TDadosBoleto& dados, const QString& origem, const QString& justificativa)
{
    // "FINANCEIRO" is stored as "M" and "GESTAO_VENDAS" as "A"; another origin is stored empty.
    const QString o = origem == QLatin1String("FINANCEIRO") ? QStringLiteral("M")
                      : origem == QLatin1String("GESTAO_VENDAS") ? QStringLiteral("A") : QString();
    try {
        platform::db::Query q;
        q.sql().add(QStringLiteral(
            "INSERT INTO korva_fin.titulo_receber_boleto (id_titulo_receber_boleto, sequencial_titulo_receber, nome_arquivo,"
            " boleto_impresso, usuario_criacao, data_criacao, origem, valor_boleto, justificativa)"
            " VALUES (korva_fin.sq_titulo_receber_boleto.NEXTVAL, :titulo, :nome, :pdf, USER, SYSDATE, :origem, :valor, :justificativa)"));
        q.paramByName(QStringLiteral("titulo")).setValue(dados.sequencialTitulo);
        q.paramByName(QStringLiteral("nome")).setAsString(dados.nomeArquivo);
        q.paramByName(QStringLiteral("pdf")).setAsBlob(dados.arquivoBoleto);
        q.paramByName(QStringLiteral("origem")).setAsString(o);
        q.paramByName(QStringLiteral("valor")).setAsFloat(dados.valorBoleto);
        // The justification is kept only with a recognised origin; otherwise it is stored empty.
        q.paramByName(QStringLiteral("justificativa")).setAsString(o.isEmpty() ? QString() : justificativa);
        q.execSQL();
    } catch (const platform::db::Error& e) {
        platform::ui::dialogs().information(e.message());
    }
}

// Three results matter to the caller: an empty text when the platform lists no such boleto, "?"
// when it is listed without a situation, and otherwise the situation itself. Since "?" passes
// SituacaoImprimivel, such a boleto is still requested for printing.
QString situacaoDe(const QString& id)
{
    const platform::net::HttpReply r = envia("GET", configuracao().UrlConsultaBoletos + QStringLiteral("?IdIntegracao=") + id);
    if (erroHttp(r.status))
        throw std::runtime_error(utf8(QStringLiteral("O PlugBoleto recusou a consulta do boleto %1 (HTTP %2).").arg(id).arg(r.status)));
    const ordered_json j = leJson(r);
    const ordered_json* dados = membro(j, "_dados");
    if (!dados || !dados->is_array() || dados->empty())
        return {};
    const ordered_json* s = membro((*dados)[0], "situacao");
    return s ? texto(*s) : QStringLiteral("?");
}

} // namespace

// Settings are read in this order, so the first one missing is the one reported. The two waiting
// times are not read here and keep the defaults of the struct.
Configuracao Configuracao::daInstalacao()
{
    Configuracao c;
    c.UrlConsultaBoletos = exigida("PLUGBOLETO_URL_CONSULTA");
    c.UrlLoteBoletos = exigida("PLUGBOLETO_URL_LOTE");
    c.UrlSolicitaImpressao = exigida("PLUGBOLETO_URL_SOLICITA_IMPRESSAO");
    c.UrlBaixaImpressao = exigida("PLUGBOLETO_URL_BAIXA_IMPRESSAO");
    c.CnpjSoftwareHouse = exigida("PLUGBOLETO_CNPJ_SH");
    c.TokenSoftwareHouse = exigida("PLUGBOLETO_TOKEN_SH");
    c.CnpjCedente = exigida("PLUGBOLETO_CNPJ_CEDENTE");
    return c;
}

// If loading raises, the optional stays empty and the next call tries again. The reference is to
// the shared object, so a change made through it affects later requests.
Configuracao& configuracao()
{
    if (!atual())
        atual() = Configuracao::daInstalacao();
    return *atual();
}

// Calling this before the first use means the installation's settings are not read at all.
void defineConfiguracao(const Configuracao& c) { atual() = c; }

bool SituacaoImprimivel(const QString& situacao)
{
    // Spaces and case are ignored, so " salvo " is refused like "SALVO". Situations are excluded
    // by name, which makes an unknown one printable; an empty one is not.
    const QString s = situacao.trimmed().toUpper();
    return !s.isEmpty() && s != QLatin1String("SALVO") && s != QLatin1String("FALHA") && s != QLatin1String("REJEITADO");
}

void ExibeLogBoleto(QTextEdit* Log, const QString& Texto, const QColor& Cor)
{
    if (!Log) return;
    QTextCharFormat f;
    f.setForeground(Cor);
    f.setFontWeight(Cor == QColor(Qt::black) ? QFont::Normal : QFont::Bold);
    // The format is set before the append so that the new line takes the colour and weight.
    Log->setCurrentCharFormat(f);
    Log->append(Texto);
    // Focus is taken only when the panel can receive it.
    if (Log->isVisible() && Log->isEnabled())
        Log->setFocus();
    // The repaint and the event processing make the line visible while the caller is still busy on
    // the window's thread.
    Log->repaint();
    QCoreApplication::processEvents();
}

// Objects follow the row order, on which EnviaBoletosPlugBoleto relies to pair each one with its
// title. The cursor of Titulos is left past the last row.
ordered_json MontaJsonBoletos(platform::db::Dataset& Titulos, platform::db::Dataset& Observacoes)
{
    ordered_json lista = ordered_json::array();
    for (Titulos.first(); !Titulos.eof(); Titulos.next()) {
        ordered_json obj = ordered_json::object();
        AdicionaMembros(CamposBoleto(), Titulos, obj);
        // Reopening runs the observation query again while Titulos stands on this row, instead of
        // reusing what was fetched for the previous title.
        Observacoes.close();
        Observacoes.open();
        QString t = Observacoes.isEmpty() ? QString() : Observacoes.fieldByName(QStringLiteral("OBSERVACAO_BOLETO")).asString();
        t = boleto::SubstituiBuscas(t, Titulos.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).value());
        const double abatimento = campoNumero(Titulos, "DESCONTO_ABATIMENTO");
        // The replacements are made here rather than through SubstituiVariaveis. With no rebate,
        // the placeholder disappears from the text.
        t.replace(QStringLiteral("<valor abatimento>"),
                  abatimento > 0 ? QStringLiteral(" Conceder Abatimento de R$") + platform::text::FormatFloat(QStringLiteral(",0.00"), abatimento)
                                       + QStringLiteral(" sobre o Valor do Título")
                                 : QString());
        t.replace(QStringLiteral("<valor_multa>"), platform::text::FormatFloat(QStringLiteral("####0.00"), campoNumero(Titulos, "VALOR_MULTA")));
        const double dias = campoNumero(Titulos, "DIAS_PROTESTO");
        // A value of 5 gives "Sujeito a Protesto após 5 dias do Vencimento"; zero or less removes
        // the placeholder.
        t.replace(QStringLiteral("<dias protesto>"), dias > 0 ? QStringLiteral("Sujeito a Protesto após ") + QString::number(dias)
                                                                    + QStringLiteral(" dias do Vencimento")
                                                              : QString());
        if (!t.trimmed().isEmpty()) {
            const QStringList linhas = boleto::FrasesObservacao(t, 8);
            // The member number comes from the position in the list, so an empty sentence leaves a
            // gap: with the second of three empty, only TituloMensagem01 and TituloMensagem03 are
            // written. The limit of 8 keeps the number to one digit after the fixed zero.
            for (int k = 0; k < linhas.size(); ++k) {
                const QString linha = TFMXUtils::RemoveAcento(linhas[k]);
                if (!linha.isEmpty())
                    obj[utf8(QStringLiteral("TituloMensagem0%1").arg(k + 1))] = utf8(linha);
            }
        }
        lista.push_back(std::move(obj));
    }
    return lista;
}

// The mapped fields come from the current row of Titulos, so the caller must leave the cursor on a
// row. The ids are sent as an array of strings even when there is only one.
ordered_json MontaJsonImpressao(platform::db::Dataset& Titulos, const QStringList& ids)
{
    ordered_json obj = ordered_json::object();
    AdicionaMembros(CamposImpressao(), Titulos, obj);
    ordered_json boletos = ordered_json::array();
    for (const QString& id : ids)
        boletos.push_back(utf8(id));
    obj["Boletos"] = std::move(boletos);
    return obj;
}

void EnviaBoletosPlugBoleto(QWidget*, platform::db::Dataset& Titulos, platform::db::Dataset& Observacoes, QTextEdit* Log)
{
    // The whole batch is built before the first request, so an error while reading the titles
    // stops the run with nothing sent.
    const ordered_json corpo = MontaJsonBoletos(Titulos, Observacoes);
    QStringList sucessos, erros;
    // Errors are shown first in red, then successes in green; an empty list adds no line.
    const auto mostraLog = [&] {
        if (Log && !erros.isEmpty())
            ExibeLogBoleto(Log, erros.join(QLatin1Char('\n')), Qt::red);
        if (Log && !sucessos.isEmpty())
            ExibeLogBoleto(Log, sucessos.join(QLatin1Char('\n')), Qt::darkGreen);
    };
    // Building the array moved the cursor to the end. From here it advances in step with `corpo`,
    // so each path that continues the loop must reach Titulos.next(), or an id would be saved to
    // the wrong title.
    Titulos.first();
    for (const ordered_json& elemento : corpo) {
        const QString nosso = campoTexto(Titulos, "NUMERO_TITULO_BANCO");
        // Each object goes out as an array of one, {"A":1} becoming [{"A":1}], so a reply concerns
        // a single title.
        const QByteArray envio = QByteArray("[") + QByteArray::fromStdString(elemento.dump(-1, ' ', false)) + "]";
        platform::net::HttpReply r;
        ordered_json j;
        try {
            r = envia("POST", configuracao().UrlLoteBoletos, envio);
            // Only a 200 reply is parsed; the other statuses are handled without requiring a JSON
            // body.
            if (r.status == 200) j = leJson(r);
        } catch (const std::exception& e) {
            // The batch ends here and the failure reaches the caller; the log still says which
            // titles were registered, and that the one being sent may exist at the platform
            // without its id here.
            const auto* rede = dynamic_cast<const platform::net::Error*>(&e);
            // Only a cancelled transfer is worded as the user's choice. Other exceptions,
            // including an unreadable reply, are reported as an interruption with their message.
            const bool cancelado = rede && rede->kind() == platform::net::Error::Kind::Cancelled;
            QString motivo = QString::fromUtf8(e.what()).trimmed();
            // The final period is dropped because the sentence built below adds its own.
            if (motivo.endsWith(u'.')) motivo.chop(1);
            erros << QStringLiteral("O envio do boleto com título nosso número ") + nosso
                         + (cancelado ? QStringLiteral(" foi cancelado pelo usuário") : QStringLiteral(" foi interrompido: ") + motivo)
                         + QStringLiteral(". O PlugBoleto pode tê-lo registrado: consulte-o antes de enviá-lo de novo.");
            mostraLog();
            // The bare throw keeps the original exception type for the caller. Titles handled in
            // earlier turns already have their ids saved.
            throw;
        }
        if (r.status == 200) {
            const ordered_json* dados = membro(j, "_dados");
            const ordered_json* sucesso = dados ? membro(*dados, "_sucesso") : nullptr;
            // Status 200 alone does not mean registration: the first "_sucesso" entry must also
            // carry an id, otherwise the reasons are looked up under "_falha".
            if (sucesso && sucesso->is_array() && !sucesso->empty() && membro((*sucesso)[0], "idintegracao")) {
                const QString id = texto(*membro((*sucesso)[0], "idintegracao"));
                sucessos << QStringLiteral("Boleto com título nosso número ") + nosso + QStringLiteral(" foi incluído.");
                // Saved at once rather than after the loop, so a failure on a later title does not
                // lose this id.
                GravaIntegracaoTitulo(Titulos, id);
            } else {
                QString erro;
                const ordered_json* falha = dados ? membro(*dados, "_falha") : nullptr;
                if (falha && falha->is_array() && !falha->empty()) {
                    const ordered_json* e = membro((*falha)[0], "_erro");
                    const ordered_json* lista = e ? membro(*e, "erros") : nullptr;
                    if (lista) erro = texto(lista->dump(-1, ' ', false));
                }
                // The errors are kept as JSON text without braces: {"Campo":"invalido"} is logged
                // as "Campo":"invalido".
                erro.remove(u'{').remove(u'}');
                erros << QStringLiteral("Ocorreu um erro:") + erro;
            }
        } else if (r.status == 400) {
            if (Log) {
                erros << QStringLiteral("Boleto com o título nosso número ") + nosso + QStringLiteral(" não foi incluído. ")
                      << QStringLiteral("Verifique os campos Cedente Conta Número, Cedente Código Banco e/ou Cedente Convenio Número. Campos Obrigatórios. ");
            } else {
                platform::ui::dialogs().information(QString::fromUtf8(r.body));
            }
            // This warning appears with or without a log panel, unlike the 403 case, which uses
            // either the log or a dialog.
            platform::ui::dialogs().warning(QStringLiteral(" Boleto ") + nosso + QStringLiteral(" não Gerado, Verifique os campos Cedente Conta Número, ")
                                            + QStringLiteral("Cedente Código Banco e/ou Cedente Convenio Número. Campos Obrigatórios."));
        } else if (r.status == 403) {
            if (Log)
                erros << QStringLiteral("Boleto com título nosso número ") + nosso + QStringLiteral(" não foi incluído.")
                      << QStringLiteral("Número do Banco, Conta e/ou Dígito Verificador Inválidos. ");
            else
                platform::ui::dialogs().warning(QStringLiteral(" Boleto ") + nosso
                                                + QStringLiteral(" não Gerado, Número do Banco, Conta e/ou Dígito Verificador Inválidos. "));
        }
        Titulos.next();
    }
    mostraLog();
}

void ConsultaSituacaoBoleto(QWidget*, platform::db::Dataset& Titulos, const QString& Origem, const QString& Justificativa,
                            const QString& ChamadorNome)
{
    Titulos.first();
    for (; !Titulos.eof(); Titulos.next()) {
        platform::db::Field& idCampo = Titulos.fieldByName(QStringLiteral("ID_INTEGRACAO_PLUGBOLETO"));
        // A title without an integration id has nothing to query at the platform, so it is passed
        // over.
        if (idCampo.isNull())
            continue;
        const QString id = idCampo.asString();
        const QString situacao = situacaoDe(id);
        // A boleto in failure is asked for too: the platform refuses it with "FALHA" and the
        // user is told why, instead of the title silently getting no boleto.
        const bool emFalha = situacao.trimmed().compare(QLatin1String("FALHA"), Qt::CaseInsensitive) == 0;
        if (situacao.isEmpty() || !(SituacaoImprimivel(situacao) || emFalha))
            continue;
        const platform::net::HttpReply pedido = envia("POST", configuracao().UrlSolicitaImpressao,
                                                      QByteArray::fromStdString(MontaJsonImpressao(Titulos, {id}).dump(-1, ' ', false)));
        // Tested before the HTTP status, so that a refusal mentioning "FALHA" leads to the reason
        // being queried even when it comes with an error status.
        if (pedido.body.contains("FALHA")) {
            const platform::net::HttpReply motivo = envia("GET", configuracao().UrlConsultaBoletos + QStringLiteral("?idIntegracao=") + id);
            QString texto_;
            if (!erroHttp(motivo.status)) {
                const ordered_json j = leJson(motivo);
                const ordered_json* dados = membro(j, "_dados");
                const ordered_json* m = dados && dados->is_array() && !dados->empty() ? membro((*dados)[0], "motivo") : nullptr;
                texto_ = m ? texto(*m) : QString();
            }
            platform::ui::dialogs().warning(QStringLiteral("Atenção! Boleto em situação de Falha, por favor, verifique os dados do título."));
            platform::ui::dialogs().error(texto_);
            // Ends the whole run after the user has been told: the remaining titles are not
            // processed, while PDFs stored for earlier ones stay.
            throw platform::db::Abort();
        }
        if (erroHttp(pedido.status))
            throw std::runtime_error(utf8(QStringLiteral("O PlugBoleto recusou o pedido de impressão do boleto %1 (HTTP %2).")
                                              .arg(id).arg(pedido.status)));
        const ordered_json jp = leJson(pedido);
        const ordered_json* dados = membro(jp, "_dados");
        // The protocol identifies the print job and completes the download address, so nothing can
        // be fetched without it.
        const ordered_json* protocolo = dados ? membro(*dados, "protocolo") : nullptr;
        if (!protocolo)
            throw std::runtime_error("Resposta do PlugBoleto sem o protocolo de impressão.");
        // The platform renders after accepting the request, hence the pause before the download.
        esperaSemTravar(configuracao().esperaConsultaMs, nullptr, QStringLiteral("Aguardando o PlugBoleto gerar o boleto ") + id + QStringLiteral("..."));
        const platform::net::HttpReply pdf = envia("GET", configuracao().UrlBaixaImpressao + texto(*protocolo));
        if (erroHttp(pdf.status))
            throw std::runtime_error(utf8(QStringLiteral("O PlugBoleto não entregou o PDF do boleto %1 (HTTP %2).").arg(id).arg(pdf.status)));
        const QVariant titulo = Titulos.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).value();
        // "E-DOC" stores the PDF only if the title has no stored boleto yet, "TITULOS_RECEBER"
        // stores one on each run, and another caller stores nothing.
        const bool grava = ChamadorNome == QLatin1String("E-DOC") ? TituloSemBoleto(titulo) : ChamadorNome == QLatin1String("TITULOS_RECEBER");
        if (grava) {
            const QString nome = NomeArquivoValido(QStringLiteral("pb_%1_%2.pdf").arg(QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy")), id))
                                     .remove(u'/');
            TDadosBoleto dados;
            dados.sequencialTitulo = titulo;
            dados.valorBoleto = campoNumero(Titulos, "VALOR");
            dados.nomeArquivo = nome;
            dados.arquivoBoleto = pdf.body;
            GravaBoletoTitulo(dados, Origem, Justificativa);
        }
    }
}

void BaixaPdfBoleto(QWidget*, platform::db::Dataset& Titulos, const QString& Acao, const QString& Pasta, QTextEdit* Log)
{
    // The file name is appended directly, so a given Pasta must end with its separator.
    const QString alvo = Pasta.isEmpty() ? ArquivoPrivado(QStringLiteral("BRIVANTOPlugBoleto.pdf"))
                                         : Pasta + QStringLiteral("BRIVANTOPlugBoleto.pdf");
    // Reopening the query picks up ids written to the titles since it was first opened, such as
    // those saved by EnviaBoletosPlugBoleto.
    Titulos.close();
    Titulos.open();
    QStringList ids;
    for (Titulos.first(); !Titulos.eof(); Titulos.next()) {
        platform::db::Field& f = Titulos.fieldByName(QStringLiteral("ID_INTEGRACAO_PLUGBOLETO"));
        // Quotation marks are stripped so that an id stored as "123" with its quotes goes into the
        // address as plain 123.
        if (!f.isNull()) ids << f.asString().remove(u'"');
    }
    // The loop ended past the last row; this puts the cursor back on a title for
    // MontaJsonImpressao to read.
    Titulos.last();
    // Each call ends in Abort, so the code after a status check runs only with a status below 400.
    // The warning is limited to the four listed statuses.
    const auto falhaHttp = [](int status) {
        if (status == 400 || status == 401 || status == 403 || status == 404)
            platform::ui::dialogs().warning(QStringLiteral("Ocorreu algum Erro ao Solicitar o Processo de Geração de Boletos. "));
        throw platform::db::Abort();
    };
    // All ids go in one query, separated by commas.
    const platform::net::HttpReply consulta = envia("GET", configuracao().UrlConsultaBoletos + QStringLiteral("?IdIntegracao=") + ids.join(u','));
    if (erroHttp(consulta.status)) falhaHttp(consulta.status);
    const ordered_json j = leJson(consulta);
    const ordered_json* dados = membro(j, "_dados");
    if (Log && (!dados || (dados->is_array() && dados->empty())))
        ExibeLogBoleto(Log, QStringLiteral("Não foi possível solicitar os Boletos"), Qt::red);
    QStringList imprimir;
    if (dados && dados->is_array())
        for (const ordered_json& e : *dados) {
            const ordered_json* s = membro(e, "situacao");
            const ordered_json* id = membro(e, "idintegracao");
            // The ids to print are taken from the reply, leaving out boletos whose situation does
            // not allow printing.
            if (s && id && SituacaoImprimivel(texto(*s))) imprimir << texto(*id);
        }
    const platform::net::HttpReply pedido = envia("POST", configuracao().UrlSolicitaImpressao,
                                                  QByteArray::fromStdString(MontaJsonImpressao(Titulos, imprimir).dump(-1, ' ', false)));
    if (erroHttp(pedido.status)) falhaHttp(pedido.status);
    const ordered_json jp = leJson(pedido);
    const ordered_json* dp = membro(jp, "_dados");
    const ordered_json* protocolo = dp ? membro(*dp, "protocolo") : nullptr;
    if (!protocolo)
        throw std::runtime_error("Resposta do PlugBoleto sem o protocolo de impressão.");
    esperaSemTravar(configuracao().esperaLoteMs, Log, QStringLiteral("Aguardando o PlugBoleto gerar os boletos..."));
    const platform::net::HttpReply pdf = envia("GET", configuracao().UrlBaixaImpressao + texto(*protocolo));
    if (erroHttp(pdf.status)) falhaHttp(pdf.status);
    // The name is the same on each run, so the previous PDF is removed first; if the write fails,
    // an older batch cannot be taken for this one.
    QFile::remove(alvo);
    {
        platform::files::PartialFile arquivo(alvo);
        QFile f(arquivo.path());
        // A short write counts as a failure, and raising here skips the commit.
        if (!f.open(QIODevice::WriteOnly) || f.write(pdf.body) != pdf.body.size())
            throw std::runtime_error(utf8(QStringLiteral("Não foi possível gravar %1").arg(alvo)));
        // Closing flushes the data and releases the file before the commit puts it under its final
        // name.
        f.close();
        arquivo.commit();
    }
    // Done after the commit, when the file exists under its final name, and before it is handed to
    // a printer or viewer.
    ProtegeArquivoPrivado(alvo);
    // With an action other than "Print" or "Open" the PDF is just left in the folder.
    if (Acao == QLatin1String("Print"))
        boleto::acoesArquivo().imprime(alvo);
    else if (Acao == QLatin1String("Open"))
        boleto::acoesArquivo().abre(alvo);
}

} // namespace plugboleto
