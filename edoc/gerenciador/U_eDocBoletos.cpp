// The boletos of the receivable titles after an NF-e send. The remittance type of the titles'
// account chooses the road: SM (or none) the local boleto window (boletos/U_EdocImpressaoBoleto.h),
// which generates, stores, prints and mails them; PM and PA the registration platform
// (boletos/PlugBoleto.h), which registers them, reports their situation and renders their PDF.
// While a run lasts the manager is the boleto window's document manager (its log and tabs).
#include "edoc/gerenciador/U_eDocPrivate.h"

#include "boletos/PlugBoleto.h"
#include "boletos/U_EdocImpressaoBoleto.h"

#include "shell/C_Comum.h"
#include "shell/U_KORVA.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QEventLoop>
#include <QSet>
#include <QTimer>

using namespace edoc::janela;
using platform::ui::ResultColor;

namespace {

// The outgoing invoices of the NF-e under key 7, with DUPLICATA 'S' when the collection species
// of their order or their own is a card species ("CA"): those get no boleto.
const QString kSqlDocumentosFinanceirosBoleto = QStringLiteral(
    "SELECT NS.SEQUENCIAL_NOTA_SAIDA, NS.CODIGO_EMPRESA, NS.SEQUENCIAL_ROMANEIO, NS.ID_NOTA_FISCAL,"
    "       CASE WHEN EP.TIPO = 'CA' OR EN.TIPO = 'CA' THEN 'S' ELSE 'N' END DUPLICATA"
    "  FROM KORVA_MAT.NOTA_SAIDA NS"
    "  LEFT JOIN KORVA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO"
    "  LEFT JOIN KORVA_FIN.ESPECIE_COBRANCA EP ON EP.ID_ESPECIE_COBRANCA = P.ID_ESPECIE_COBRANCA"
    "  LEFT JOIN KORVA_FIN.ESPECIE_COBRANCA EN ON EN.ID_ESPECIE_COBRANCA = NS.ID_ESPECIE_COBRANCA"
    " WHERE NS.ID_NOTA_FISCAL IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 7)"
    " ORDER BY NS.SEQUENCIAL_NOTA_SAIDA");

// The receivable titles of the outgoing invoices of the NF-e under key 7 grouped by collection
// species, account (the own account's correspondent, else the own account, else the bank's
// default) and card authorisation.
const QString kSqlContasBoleto = QStringLiteral(
    "SELECT G.ID_ESPECIE_COBRANCA, G.SEQUENCIAL_CONTA, G.CODIGO_AUTORIZACAO_CARTAO,"
    "       MAX(CC.NUMERO_CONTA || '-' || CC.DIGITO) CONTA"
    "  FROM (SELECT DISTINCT T.SEQUENCIAL_TITULO_RECEBER, T.ID_ESPECIE_COBRANCA, T.CODIGO_AUTORIZACAO_CARTAO,"
    "               NVL(CP.SEQ_CONTA_CORRESPONDENTE, NVL(T.SEQUENCIAL_CONTA_CORRENTE, B.SEQUENCIAL_CONTA_CORRENTE)) SEQUENCIAL_CONTA"
    "          FROM KORVA_FIN.TITULO_RECEBER T"
    "          JOIN KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R ON R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER"
    "          JOIN KORVA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA"
    "          LEFT JOIN KORVA_FIN.BANCO B ON B.CODIGO_BANCO = T.CODIGO_BANCO"
    "          LEFT JOIN KORVA_FIN.CONTA_CORRENTE CP ON CP.SEQUENCIAL_CONTA_CORRENTE = T.SEQUENCIAL_CONTA_CORRENTE"
    "         WHERE NS.ID_NOTA_FISCAL IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 7)) G"
    "  LEFT JOIN KORVA_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = G.SEQUENCIAL_CONTA"
    " GROUP BY G.ID_ESPECIE_COBRANCA, G.SEQUENCIAL_CONTA, G.CODIGO_AUTORIZACAO_CARTAO"
    " ORDER BY G.ID_ESPECIE_COBRANCA, G.SEQUENCIAL_CONTA");

// The outgoing invoices of the load lists under key 13, or of their master load list.
const QString kSqlNotasPlugBoleto = QStringLiteral(
    "SELECT NS.ID_NOTA_FISCAL, NS.SEQUENCIAL_NOTA_SAIDA"
    "  FROM KORVA_MAT.NOTA_SAIDA NS JOIN KORVA_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = NS.SEQUENCIAL_ROMANEIO"
    " WHERE R.SEQUENCIAL_ROMANEIO IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 13)"
    "    OR R.SEQUENCIAL_ROMANEIO_MESTRE IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 13)"
    " ORDER BY NS.SEQUENCIAL_NOTA_SAIDA");

// The receivable titles of the NF-e's outgoing invoice.
const QString kSqlNotaSaidaPlugBoleto = QStringLiteral(
    "SELECT DISTINCT T.SEQUENCIAL_TITULO_RECEBER"
    "  FROM KORVA_FIN.TITULO_RECEBER T"
    "  JOIN KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R ON R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER"
    "  JOIN KORVA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA"
    " WHERE NS.ID_NOTA_FISCAL = :ID_NOTA_FISCAL"
    " ORDER BY T.SEQUENCIAL_TITULO_RECEBER");

// The titles sent to the platform (key 12), whose situation and PDF are asked.
const QString kSqlSolicitaPlugBoleto = QStringLiteral(
    "SELECT SEQUENCIAL_TITULO_RECEBER, VALOR, ID_INTEGRACAO_PLUGBOLETO FROM KORVA_FIN.TITULO_RECEBER"
    " WHERE SEQUENCIAL_TITULO_RECEBER IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 12)"
    " ORDER BY SEQUENCIAL_TITULO_RECEBER");

// The boleto observation of the account when it uses its own, else the bank's.
const QString kSqlObsBancosPlugBoleto = QStringLiteral(
    "SELECT CC.OBSERVACAO_BOLETO FROM KORVA_FIN.CONTA_CORRENTE CC"
    " WHERE CC.SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL_CONTA_CORRENTE AND NVL(CC.UTILIZA_OBSERVACAO_BOLETO, 0) = 1"
    " UNION ALL"
    " SELECT B.OBSERVACAO_BOLETO FROM KORVA_FIN.BANCO B"
    " WHERE B.CODIGO_BANCO = :BANCO AND NOT EXISTS (SELECT 1 FROM KORVA_FIN.CONTA_CORRENTE CC"
    "   WHERE CC.SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL_CONTA_CORRENTE AND NVL(CC.UTILIZA_OBSERVACAO_BOLETO, 0) = 1)");

const QString kOrdemPlugBoleto = QStringLiteral(" ORDER BY T.NOTA_SAIDA, T.SEQUENCIAL_TITULO_RECEBER ");

QColor corBoletoEdoc(ResultColor c)
{
    return platform::ui::toColor(c);
}

ResultColor corDoBoleto(const QColor& c)
{
    if (c == QColor(Qt::red) || c == QColor(Qt::darkRed))
        return ResultColor::Red;
    if (c == QColor(Qt::green) || c == QColor(Qt::darkGreen) || c == corBoletoEdoc(ResultColor::Green))
        return ResultColor::Green;
    if (c == QColor(Qt::blue) || c == corBoletoEdoc(ResultColor::Blue))
        return ResultColor::Blue;
    return ResultColor::Black;
}

// The manager as the boleto window sees it, registered for one run and the previous one put
// back afterwards.
class GerenciadorBoletosEdoc : public boleto::GerenciadorDocumentos {
public:
    GerenciadorBoletosEdoc(std::function<bool()> mostra, std::function<bool()> nfe, std::function<bool()> nfse,
                           std::function<void(const QString&, ResultColor)> log)
        : m_mostra(std::move(mostra)), m_nfe(std::move(nfe)), m_nfse(std::move(nfse)), m_log(std::move(log)),
          m_anterior(boleto::gerenciador())
    {
        boleto::defineGerenciador(this);
    }
    ~GerenciadorBoletosEdoc() override { boleto::defineGerenciador(m_anterior); }
    bool Showing() const override { return m_mostra(); }
    bool TabSheetNFeVisible() const override { return m_nfe(); }
    bool TabSheetNFSeVisible() const override { return m_nfse(); }
    void exibirLog(const QString& texto, const QColor& cor) override { m_log(texto, corDoBoleto(cor)); }

private:
    std::function<bool()> m_mostra, m_nfe, m_nfse;
    std::function<void(const QString&, ResultColor)> m_log;
    boleto::GerenciadorDocumentos* m_anterior;
};

// Clears the key-table keys of a run when it ends, also by an error.
struct LimpaChavesBoleto {
    std::initializer_list<int> chaves;
    ~LimpaChavesBoleto()
    {
        for (int c : chaves) {
            try {
                LimpaClausulaIn(c);
            } catch (const std::exception&) {
            }
        }
    }
};

} // namespace

// The state of one platform run: the queries of the window's road.
struct TF_eDoc::RoteiroPlugBoleto {
    db::Query Q_NotasPlugBoleto{kSqlNotasPlugBoleto};
    db::Query Q_NotaSaidaPlugBoleto{kSqlNotaSaidaPlugBoleto};
    db::Query Q_ParametrosPlugBoleto;
    db::Query Q_SolicitaPlugBoleto{kSqlSolicitaPlugBoleto};
    db::Query Q_Obs_Bancos{kSqlObsBancosPlugBoleto};
    const QString FSQLPlugBoleto = boleto::SqlParametrosPlugBoleto();
    QSet<qint64> semNossoNumero;   // titles whose own number could not be made: not sent
    RoteiroPlugBoleto()
    {
        // The observation of the current title's account or bank.
        Q_Obs_Bancos.beforeOpen = [this](db::Dataset&) {
            Q_Obs_Bancos.paramByName(QStringLiteral("BANCO")).setValue(Q_ParametrosPlugBoleto.fieldByName(QStringLiteral("CODIGO_BANCO")).value());
            Q_Obs_Bancos.paramByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE"))
                .setValue(Q_ParametrosPlugBoleto.fieldByName(QStringLiteral("SEQ_CONTA_CORRENTE_DEFAULT")).value());
        };
    }
};

std::unique_ptr<boleto::GerenciadorDocumentos> TF_eDoc::registrarGerenciadorBoletos()
{
    Private* p = d.get();
    return std::make_unique<GerenciadorBoletosEdoc>(
        [this] { return isVisible(); }, [p] { return p->TabSheetNFe->tabVisible(); }, [this] { return abaDoTipoExibida(*this, QStringLiteral("nfse")); },
        [this](const QString& t, ResultColor c) { exibirLog(t, c); });
}

void TF_eDoc::gerarBoletosNFe(db::Query& selecao)
{
    const auto registro = registrarGerenciadorBoletos();
    selecao.close();
    selecao.open();
    selecao.first();
    const QString tipo = retornaTipoRemessa();
    if (tipo == QLatin1String("SM")) {
        const bool linhaDigitada = !selecao.isEmpty() && !selecao.fieldByName(QStringLiteral("LINHA_DIGITAVEL")).asString().trimmed().isEmpty();
        enviarBoletosNFe(selecao, linhaDigitada ? TOperacaoBoleto::opReenviar : TOperacaoBoleto::opEnviar);
    } else if (tipo == QLatin1String("PM") || tipo == QLatin1String("PA")) {
        gerenciarBoletosPlugBoleto();
    }
}

void TF_eDoc::enviarBoletosNFe(db::Query& selecao, TOperacaoBoleto operacao)
{
    const auto registro = registrarGerenciadorBoletos();
    LimpaChavesBoleto limpa{{7, 9}};
    try {
        // Read before the keys of the run are filled: the lookup clears its own.
        if (retornaTipoRemessa() != QLatin1String("SM"))
            return;
        LimpaClausulaIn(7);
        for (selecao.first(); !selecao.eof(); selecao.next())
            if (selecao.fieldByName(QStringLiteral("SITUACAO")).asString().startsWith(u'A'))
                InsereClausulaIn(7, selecao.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asFloat());
        db::Query documentos(kSqlDocumentosFinanceirosBoleto);
        documentos.open();
        LimpaClausulaIn(9);
        int comBoleto = 0;
        for (documentos.first(); !documentos.eof(); documentos.next()) {
            if (documentos.fieldByName(QStringLiteral("DUPLICATA")).asString() == QLatin1String("S"))
                continue;
            InsereClausulaIn(9, documentos.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA")).asFloat());
            ++comBoleto;
        }
        if (comBoleto == 0) {
            // Asked by the user ("Reenvia Email"): say why nothing goes.
            if (operacao == TOperacaoBoleto::opReenviar)
                exibirLog(QStringLiteral("Nenhum boleto a reenviar: as notas selecionadas não estão autorizadas ou são cobradas em carteira."));
            return;
        }
        documentos.first();
        TF_eDocImpressaoBoleto boletos(nullptr);
        boletos.setEmpresa(documentos.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat());
        boletos.SetEnviaBoletoApenasSeNaoExistir(1);
        exibirLog(QString(), ResultColor::Black);
        if (verificaContasBoleto()) {
            exibirLog(QStringLiteral("Iniciando geração e envio dos Boletos..."));
            const bool gerados = gerarBoletosJanela ? gerarBoletosJanela(boletos, operacao)
                                                    : boletos.GerenciarGeracaoBoleto(operacao, true, false);
            if (gerados)
                exibirLog(QStringLiteral("Geração dos Boletos Concluída..."), ResultColor::Green);
            else if (!boletos.PdfNaoImpresso().isEmpty() || !boletos.FalhaImpressao().isEmpty())
                // Stored and sent: only the print (or the view) failed.
                exibirLog(QStringLiteral("Boletos gerados, mas a impressão falhou. ")
                              + (boletos.PdfNaoImpresso().isEmpty() ? boletos.FalhaImpressao()
                                                                  : QStringLiteral("O PDF dos boletos está em: ") + boletos.PdfNaoImpresso()),
                          ResultColor::Red);
            else
                exibirLog(QStringLiteral("Falha no Envio dos Boletos!"), ResultColor::Red);
        }
    } catch (const db::Abort&) {
        // The boleto window has shown its refusal; the send goes on.
        exibirLog(QStringLiteral("Falha no Envio dos Boletos!"), ResultColor::Red);
    } catch (const std::exception& e) {
        exibirLog(QString::fromUtf8(e.what()), ResultColor::Red);
    }
}

bool TF_eDoc::verificaContasBoleto()
{
    db::Query contas(kSqlContasBoleto);
    contas.open();
    bool algum = false;
    for (contas.first(); !contas.eof(); contas.next()) {
        algum = true;
        if (!contas.fieldByName(QStringLiteral("CODIGO_AUTORIZACAO_CARTAO")).asString().trimmed().isEmpty())
            continue;
        if (!BoletoHomologado(contas.fieldByName(QStringLiteral("CONTA")).asString(),
                              contas.fieldByName(QStringLiteral("SEQUENCIAL_CONTA")).asFloat(),
                              contas.fieldByName(QStringLiteral("ID_ESPECIE_COBRANCA")).asFloat()))
            return false;
    }
    return algum;
}

// ---- the registration platform's road

void TF_eDoc::reabrirNotasPlugBoleto(RoteiroPlugBoleto& r)
{
    Private& p = *d;
    if (p.TabSheetRomaneio->tabVisible()) {
        LimpaClausulaIn(13);
        db::Query& romaneios = p.Q_Romaneio;
        if (romaneios.active())
            for (romaneios.first(); !romaneios.eof(); romaneios.next())
                InsereClausulaIn(13, double(romaneios.fieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).asInteger()));
        r.Q_NotasPlugBoleto.close();
        r.Q_NotasPlugBoleto.open();
    } else if (p.TabSheetNFe->tabVisible() || abaDoTipoExibida(*this, QStringLiteral("nfse"))) {
        // The NFS-e page's service invoice stands where the NF-e page's invoice does: without
        // it the boleto data would hold every open title of the database.
        db::Query& lista = p.TabSheetNFe->tabVisible() ? p.Q_NFe : *listaDoTipo(*this, QStringLiteral("nfse")).dados;
        r.Q_NotaSaidaPlugBoleto.close();
        r.Q_NotaSaidaPlugBoleto.paramByName(QStringLiteral("ID_NOTA_FISCAL"))
            .setAsFloat(lista.active() && !lista.isEmpty() ? lista.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asFloat() : 0);
        r.Q_NotaSaidaPlugBoleto.open();
    }
}

void TF_eDoc::reabrirParametrosPlugBoleto(RoteiroPlugBoleto& r)
{
    Private& p = *d;
    db::Query& q = r.Q_ParametrosPlugBoleto;
    q.close();
    // The text is loaded anew each time: the order below is appended to it.
    q.setSql(r.FSQLPlugBoleto);
    if (p.TabSheetRomaneio->tabVisible()) {
        LimpaClausulaIn(9);
        if (r.Q_NotasPlugBoleto.active())
            for (r.Q_NotasPlugBoleto.first(); !r.Q_NotasPlugBoleto.eof(); r.Q_NotasPlugBoleto.next())
                InsereClausulaIn(9, r.Q_NotasPlugBoleto.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA")).asFloat());
        AlternaTrechoSQL(q, {QStringLiteral("CRITERIO-00"), QStringLiteral("CRITERIO-01")}, false);
        AlternaTrechoSQL(q, {QStringLiteral("CRITERIO-01")}, true);
    } else if (p.TabSheetNFe->tabVisible() || abaDoTipoExibida(*this, QStringLiteral("nfse"))) {
        LimpaClausulaIn(10);
        if (r.Q_NotaSaidaPlugBoleto.active())
            for (r.Q_NotaSaidaPlugBoleto.first(); !r.Q_NotaSaidaPlugBoleto.eof(); r.Q_NotaSaidaPlugBoleto.next())
                InsereClausulaIn(10, r.Q_NotaSaidaPlugBoleto.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).asFloat());
        AlternaTrechoSQL(q, {QStringLiteral("CRITERIO-00"), QStringLiteral("CRITERIO-01")}, false);
        AlternaTrechoSQL(q, {QStringLiteral("CRITERIO-00")}, true);
    }
    q.sql().add(kOrdemPlugBoleto);
    q.paramByName(QStringLiteral("OPCAO_VALOR")).setAsInteger(0);
    q.paramByName(QStringLiteral("DATA_BASE")).setAsDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
    q.open();
    if (!r.semNossoNumero.isEmpty()) {
        const QSet<qint64> fora = r.semNossoNumero;
        q.setFilter([fora](db::Dataset& t) {
            return !fora.contains(qint64(t.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).asFloat()));
        });
        q.setFiltered(true);
    }
    q.first();
}

QString TF_eDoc::retornaTipoRemessa()
{
    LimpaChavesBoleto limpa{{9, 10, 13}};
    RoteiroPlugBoleto r;
    reabrirNotasPlugBoleto(r);
    reabrirParametrosPlugBoleto(r);
    QString tipo;
    if (!r.Q_ParametrosPlugBoleto.isEmpty()) {
        db::Query conta(QStringLiteral("SELECT TIPO_REMESSA FROM KORVA_FIN.CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = :conta"));
        conta.paramByName(QStringLiteral("conta"))
            .setAsInteger(r.Q_ParametrosPlugBoleto.fieldByName(QStringLiteral("SEQ_CONTA_CORRENTE_DEFAULT")).asInteger());
        conta.open();
        if (!conta.isEmpty())
            tipo = conta.fieldByName(QStringLiteral("TIPO_REMESSA")).asString().trimmed();
    }
    return tipo.isEmpty() ? QStringLiteral("SM") : tipo;
}

bool TF_eDoc::gerarNossoNumero(double sequencial_titulo_receber, QString* erro)
{
    try {
        db::Database& banco = *db::Database::byAlias(QStringLiteral("Data_Base"));
        db::TransactionIfNone tx(banco);
        db::Query q(QStringLiteral("BEGIN korva_fin.pkg_titulo_receber.geranossonumero(:p_sequencial_titulo_receber); END;"));
        q.paramByName(QStringLiteral("p_sequencial_titulo_receber")).setAsFloat(sequencial_titulo_receber);
        q.execSQL();
        tx.commit();
        return true;
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception& e) {
        if (erro)
            *erro = TraduzErroPacote(QString::fromUtf8(e.what()));
        return false;
    }
}

void TF_eDoc::gerenciarBoletosPlugBoleto()
{
    const auto registro = registrarGerenciadorBoletos();
    LimpaChavesBoleto limpa{{9, 10, 12, 13}};
    RoteiroPlugBoleto r;
    reabrirNotasPlugBoleto(r);
    reabrirParametrosPlugBoleto(r);
    db::Query& titulos = r.Q_ParametrosPlugBoleto;

    // Own numbers only for the titles that have none; a title whose number cannot be made is
    // named in red and not sent.
    QList<double> semNumero;
    for (titulos.first(); !titulos.eof(); titulos.next()) {
        const QString numero = titulos.fieldByName(QStringLiteral("NUMERO_TITULO_BANCO")).asString().trimmed();
        if (numero.isEmpty() || numero == QLatin1String("."))
            semNumero << titulos.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).asFloat();
    }
    if (!semNumero.isEmpty()) {
        for (double titulo : semNumero) {
            QString erro;
            if (!gerarNossoNumero(titulo, &erro)) {
                r.semNossoNumero.insert(qint64(titulo));
                exibirLog(QStringLiteral("Não foi possível gerar o nosso número do título %1: ").arg(qint64(titulo)) + erro
                              + QStringLiteral(" O boleto não foi enviado ao PlugBoleto."),
                          ResultColor::Red);
            }
        }
        reabrirParametrosPlugBoleto(r);
    }

    exibirLog(QStringLiteral("Incluindo Boletos no PlugBoleto. Por Favor, Aguarde..."));
    {
        CursorEspera espera;
        plugboleto::EnviaBoletosPlugBoleto(this, titulos, r.Q_Obs_Bancos, d->RichProgresso);
        QEventLoop loop;
        QTimer::singleShot(150, &loop, &QEventLoop::quit);
        loop.exec();
    }

    // The situation and the PDF of the titles sent.
    LimpaClausulaIn(12);
    for (titulos.first(); !titulos.eof(); titulos.next())
        InsereClausulaIn(12, titulos.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).asFloat());
    r.Q_SolicitaPlugBoleto.close();
    r.Q_SolicitaPlugBoleto.open();
    if (!r.Q_SolicitaPlugBoleto.isEmpty()) {
        plugboleto::ConsultaSituacaoBoleto(this, r.Q_SolicitaPlugBoleto, QStringLiteral("GESTAO_VENDAS"), QString(), QStringLiteral("E-DOC"));
        plugboleto::BaixaPdfBoleto(this, r.Q_SolicitaPlugBoleto, QStringLiteral("Print"), QString(), nullptr);
    }
}
