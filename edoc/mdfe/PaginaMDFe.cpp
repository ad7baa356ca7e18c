// The MDF-e road of the manager: the MDF-e page with its list and ticks, the MDF-e service
// status and emission modes, the batch send with its consults and verdicts, resolve,
// discard, the XML kept on the manifest and the situation writers; then the events of an
// authorised manifest (cancellation, closing, a further driver), the observations, the
// e-mail to the parties of its documents, the XML export and the DAMDFE preview.
#include "edoc/mdfe/PaginaMDFe.h"

#include "edoc/gerenciador/Moldura.h"
#include "edoc/gerenciador/PaginaEDocApoio.h"
#include "edoc/gerenciador/U_eDocObservacao.h"

#include "edoc/ManagerAPIWeb.h"

#include "edoc/TX2CTe.h"
#include "edoc/TX2MDFe.h"

#include "shell/instalacao/Instalacao.h"
#include "shell/C_PesquisaGlobal5.h"
#include "shell/U_KORVA.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/DataSource.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PageControl.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>
#include <QVBoxLayout>

using namespace edoc::janela;
namespace ui = platform::ui;
using platform::ui::ResultColor;

namespace edoc {

// The MDF-e page: its tab, list, grid and buttons, and what its road keeps.
struct PaginaMDFe::Private {
    ui::TabSheet* TabSheetMDFe = nullptr;   // added with the page
    // Its SQL changes with the way in: the list stored under key 16, or the manifests of one load
    // or trip. Ticks are the SEL column of its rows.
    db::Query Q_MDFe;                        // the page's list
    // One shared object: selecionar() refills it and returns a reference to it, so a second call
    // also changes the rows seen through a reference taken earlier.
    db::Query Q_MDFeSelecionado;             // its ticked manifests (key 1 of KORVA.CLAUSULA_IN)
    // Declared after Q_MDFe, so it is destroyed first and does not outlive the query it points to.
    db::DataSource DS_MDFe{&Q_MDFe};
    // Doubles as the sign that montaPagina() has run: null means that the page has only its empty
    // tab.
    ui::Grid* cxGridDBTVMDFe = nullptr;   // made with the page's first list
    ui::SpeedButton *btnInserirCondutor = nullptr, *btnObservacaoMDFe = nullptr;
    edoc::GeradorTX2MDFe gerador;
    // Motive of the last cancellation answer. It is cleared before each request and filled even
    // when the answer is a refusal.
    QString ultimaRespostaCancelamento;
};

namespace {

// Starts with a blank and has no comma at either end, because it is pasted both after "SELECT" and
// after "1 SEL,". Each count has its own NVL, since a single null would make the whole sum null. A
// null form of emission counts as 1, normal.
const QString kColunasListaMDFe = QStringLiteral(
    " V.ID_MDFE, V.CODIGO_EMPRESA, V.MODELO_CODIGO_DOCUMENTO, 'MDF' ESPECIE, V.SERIE, V.NUMERO_MDFE, V.SITUACAO_MDFE,"
    " NVL(V.FORMA_EMISSAO, 1) FORMA_EMISSAO, V.CHAVE_ACESSO, V.SEQUENCIAL_ROMANEIO, V.EMITENTE_CNPJ,"
    " SUBSTR(KORVA_FIS.PKG_MDFE.DESCRICAO_SITUACAO(V.SITUACAO_MDFE), 1, 100) DESCRICAO_SITUACAO,"
    " SUBSTR(KORVA_FIS.PKG_MDFE.DESCRICAO_FORMA_EMISSAO(NVL(V.FORMA_EMISSAO, 1)), 1, 100) MODO,"
    " SUBSTR(KORVA_FIS.PKG_MDFE.DESCRICAO_TIPO_EMITENTE(V.TIPO_EMITENTE), 1, 100) DESCRICAO_TIPO_EMITENTE,"
    " V.EMITENTE_ID_ENTIDADE, V.EMITENTE_NOME, V.VEICULO1_PLACA, V.DATA_EMISSAO, V.TOTAL_VALOR_MERCADORIA_TRANSP,"
    " V.USUARIO_CRIACAO, NVL(V.TOTAL_QUANTIDADE_CTE, 0) + NVL(V.TOTAL_QUANTIDADE_CT, 0) + NVL(V.TOTAL_QUANTIDADE_NFE, 0)"
    "   + NVL(V.TOTAL_QUANTIDADE_NF, 0) TOTAL_QUANTIDADE_DOC, V.USUARIO_CANCELAMENTO, V.DATA_CANCELAMENTO");

// The ticked manifests of the page's list (key 1).
const QString kSqlMDFeSelecionado = QStringLiteral("SELECT") + kColunasListaMDFe + QStringLiteral(
    ", V.NUMERO_PROTOCOLO, TO_CHAR(V.DATA_AUTORIZACAO, 'YYYY-MM-DD') || 'T' || TO_CHAR(V.DATA_AUTORIZACAO, 'HH24:MI:SS') DATA_HORA_EVENTO"
    " FROM KORVA_FIS.V_MDFE V WHERE V.ID_MDFE IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1)");

// The manifests of the master load of a load (the load itself when it has none) and of a
// trip CT-e closed for typing, as the page lists them beside the load's or the trip's tab.
const QString kSqlMDFeRomaneioViagem = QStringLiteral(
    "SELECT /*9038*/ 0 SEL, V.ID_MDFE, V.CODIGO_EMPRESA, V.MODELO_CODIGO_DOCUMENTO, 'MDF' ESPECIE, V.SERIE, V.NUMERO_MDFE, V.SITUACAO_MDFE,"
    " NVL(V.FORMA_EMISSAO, 1) FORMA_EMISSAO, V.CHAVE_ACESSO, V.SEQUENCIAL_ROMANEIO, V.EMITENTE_CNPJ, V.DATA_EMISSAO, V.USUARIO_CRIACAO,"
    " V.USUARIO_CANCELAMENTO, V.DATA_CANCELAMENTO, V.DATA_AUTORIZACAO, V.USUARIO_TRANSMISSAO, V.EMITENTE_ID_ENTIDADE,"
    " SUBSTR(KORVA_FIS.PKG_MDFE.DESCRICAO_SITUACAO(V.SITUACAO_MDFE), 1, 100) DESCRICAO_SITUACAO,"
    " SUBSTR(KORVA_FIS.PKG_MDFE.DESCRICAO_FORMA_EMISSAO(NVL(V.FORMA_EMISSAO, 1)), 1, 100) MODO,"
    " SUBSTR(KORVA_FIS.PKG_MDFE.DESCRICAO_TIPO_EMITENTE(V.TIPO_EMITENTE), 1, 100) DESCRICAO_TIPO_EMITENTE"
    " FROM KORVA_FIS.V_MDFE V WHERE V.SITUACAO_FECHAMENTO = 'F' AND V.ID_MDFE IN ("
    "   SELECT M.ID_MDFE FROM KORVA_FIS.MDFE M JOIN KORVA_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = :sequencial_romaneio"
    "    WHERE M.SEQUENCIAL_ROMANEIO = NVL(R.SEQUENCIAL_ROMANEIO_MESTRE, R.SEQUENCIAL_ROMANEIO)"
    "   UNION SELECT M.ID_MDFE FROM KORVA_FIS.MDFE M WHERE M.ID_CTE_VIAGEM = :id_cte_viagem)"
    " ORDER BY V.NUMERO_MDFE");

// The closed-for-typing manifests stored under key 16, every row ticked.
const QString kSqlMDFe = QStringLiteral("SELECT /*9038*/ 1 SEL,") + kColunasListaMDFe
                         + QStringLiteral(" FROM KORVA_FIS.V_MDFE V"
                                          " WHERE V.ID_MDFE IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 16)"
                                          "   AND V.SITUACAO_FECHAMENTO = 'F' ORDER BY V.NUMERO_MDFE");


// The load's own NF-e that are neither authorised, in a contingency nor cancelled, of every
// ticked manifest.
const QString kSqlNFeNaoAutorizadaRomaneio = QStringLiteral(
    "SELECT DISTINCT M.NUMERO_MDFE FROM KORVA_FIS.MDFE M"
    "  JOIN KORVA_MAT.NOTA_SAIDA S ON S.SEQUENCIAL_ROMANEIO = M.SEQUENCIAL_ROMANEIO"
    "  JOIN KORVA_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = S.ID_NOTA_FISCAL"
    " WHERE M.ID_MDFE IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1)"
    "   AND NVL(N.SITUACAO, ' ') NOT IN ('A', 'T', 'C') AND NOT (N.SITUACAO = 'D' AND N.FORMA_EMISSAO = 2)"
    " ORDER BY M.NUMERO_MDFE");

// The key has to stay in second place: enviarLoteMDFe takes the second field of each consult line
// to find the manifest. That method adds its extra field at the end, which leaves the positions
// alone.
const QString kCamposConsultaMDFe = QStringLiteral(
    "nprotenvio,chave,cstat,motivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,nmdf,serie,nprotcanc,dtEncerramento,nprotenc");

// The event time: the database's date and time with the issuer state's zone.
const QString kDataHoraEventoMDFe = QStringLiteral(
    "TO_CHAR(SYSDATE, 'YYYY-MM-DD') || 'T' || TO_CHAR(SYSDATE, 'HH24:MI:SS') || V.EMITENTE_FUSO_HORARIO DATA_HORA_EVENTO");

// Gives the situation as the database has it now, which cancelarMDFe checks, and the event time it
// sends. The time is the database's, not the workstation's.
const QString kSqlCancelamentoMDFe = QStringLiteral(
    "SELECT V.ID_MDFE, V.JUSTIFICATIVA_CANCELAMENTO, V.DATA_CANCELAMENTO, V.SITUACAO_MDFE, V.CHAVE_ACESSO, V.EMITENTE_CNPJ CNPJ,"
    " NVL(V.DATA_CANCELAMENTO, SYSDATE) DATA_CANCELAMENTO_MDFE, ") + kDataHoraEventoMDFe
    + QStringLiteral(" FROM KORVA_FIS.V_MDFE V WHERE V.ID_MDFE = :ID_MDFE");

// Serves two events, the closing and the inclusion of a driver. SEQUENCIA_CONDUTOR is the highest
// recorded sequence plus one: 1 when no driver event exists, 3 after 1 and 2. LPAD keeps the state
// code at two digits, and the closing date is the stored one or today's.
const QString kSqlEncerramentoMDFe = QStringLiteral(
    "SELECT V.ID_MDFE, V.DATA_ENCERRAMENTO, V.SITUACAO_MDFE, V.CHAVE_ACESSO, V.EMITENTE_CNPJ CNPJ, ") + kDataHoraEventoMDFe
    + QStringLiteral(", TO_CHAR(NVL(V.DATA_ENCERRAMENTO, SYSDATE), 'YYYY-MM-DD') DATA_ENCERRAMENTO_MDFE, V.NUMERO_PROTOCOLO,"
                     " LPAD(TO_CHAR(V.EMITENTE_UF_CODIGO_IBGE), 2, '0') EMITENTE_UF_CODIGO_IBGE, TO_CHAR(V.EMITENTE_MUNICIPIO_CODIGO) EMITENTE_MUNICIPIO_CODIGO,"
                     " (SELECT NVL(MAX(M.SEQUENCIA_EVENTO), 0) + 1 FROM KORVA_FIS.MDFE_MOTORISTA M WHERE M.ID_MDFE = V.ID_MDFE) SEQUENCIA_CONDUTOR"
                     " FROM KORVA_FIS.V_MDFE V WHERE V.ID_MDFE = :ID_MDFE");

// The code comes from the search form. No row means that the employee has no matching entity, and
// inserirCondutorMDFe then stops before any request.
const QString kSqlDadosCondutorMDFe = QStringLiteral(
    "SELECT F.ID_ENTIDADE, KORVA.SO_NUMERO(E.CPF_CNPJ) CPF_CNPJ, E.NOME FROM KORVA_RH.FUNCIONARIO F"
    "  JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = F.ID_ENTIDADE WHERE F.CODIGO_FUNCIONARIO = :CODIGO");

// The billing addresses of the parties of the manifest's documents and of its issuer.
const QString kSqlMDFeEmail = QStringLiteral(
    "SELECT DISTINCT EE.EMAIL FROM KORVA_VEN.ENTIDADE_EMAIL EE"
    " WHERE EE.TIPO_MAIL = 'FA' AND TRIM(EE.EMAIL) IS NOT NULL AND EE.ID_ENTIDADE IN ("
    "   SELECT C.ID_ENTIDADE_DESTINATARIO FROM KORVA_FIS.MDFE_DOCUMENTO D JOIN KORVA_FIS.CTE C ON C.ID_CTE = D.ID_CTE WHERE D.ID_MDFE = :ID_MDFE"
    "   UNION SELECT N.ID_ENTIDADE_DEST FROM KORVA_FIS.MDFE_DOCUMENTO D JOIN KORVA_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = D.ID_NOTA_FISCAL"
    "         WHERE D.ID_MDFE = :ID_MDFE"
    "   UNION SELECT D.ID_ENTIDADE_DESTINATARIO FROM KORVA_FIS.MDFE_DOCUMENTO D"
    "         WHERE D.ID_MDFE = :ID_MDFE AND D.ID_CTE IS NULL AND D.ID_NOTA_FISCAL IS NULL"
    "   UNION SELECT M.EMITENTE_ID_ENTIDADE FROM KORVA_FIS.MDFE M WHERE M.ID_MDFE = :ID_MDFE)"
    " ORDER BY EE.EMAIL");


// Accepts both line endings and drops blank lines, so a trailing line break makes no extra record.
// An empty reply gives an empty list; a caller that takes value(0) then gets an empty text. The
// reply is copied first because replace() changes its object.
QStringList linhasRespostaMDFe(const QString& r)
{
    QStringList linhas = QString(r).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
    linhas.removeIf([](const QString& l) { return l.trimmed().isEmpty(); });
    return linhas;
}

// Turns the encoded bytes into text one to one, ready to be pasted into a query address. Mode, key
// and printer name all go through here.
QString codificaMDFe(const QString& v)
{
    return QString::fromLatin1(edoc::CodificaValor(v));
}

// One statement on korva_fis.mdfe committed at once; an error carries its text and the database's.
void blocoMDFe(const QString& bloco, const std::vector<QVariant>& valores, const QString& erro)
{
    // The block brings its own COMMIT, so when this returns the change is final. Only database
    // errors get the caller's prefix; other exceptions pass as they are.
    try {
        db::mainConnection().execute(bloco, valores);
    } catch (const db::Error& e) {
        throw db::Error(erro + e.message());
    }
}

// Runs an update between the calls that switch replication mode on and off. Unlike blocoMDFe, the
// statement passed in must have no COMMIT of its own: the commit is issued here, while the mode is
// still on.
void blocoReplicacaoMDFe(const QString& atualizacao, const std::vector<QVariant>& valores, const QString& erro)
{
    db::Connection& c = db::mainConnection();
    try {
        c.execute(QStringLiteral("BEGIN korva.pkg_rpl.enable_replication_mode; END;"));
        c.execute(atualizacao, valores);
        c.execute(QStringLiteral("BEGIN COMMIT; END;"));
        c.execute(QStringLiteral("BEGIN korva.pkg_rpl.disable_replication_mode; END;"));
    } catch (const db::Error& e) {
        // The failure path switches the mode off as well, so that later statements on the
        // connection do not run in it. An error in that step is dropped, because the first error
        // is the one the user needs.
        try {
            c.execute(QStringLiteral("BEGIN korva.pkg_rpl.disable_replication_mode; END;"));
        } catch (const db::Error&) {
        }
        throw db::Error(erro + e.message());
    }
}

// Situations a resolve acts on: still at the server, verdict pending.
bool pendenteMDFe(const QString& s)
{
    // An empty situation counts as pending, so a consult that told nothing leads to a resolve
    // request and not to a final verdict.
    return s.isEmpty() || s == QLatin1String("P") || s == QLatin1String("REGISTRADA") || s == QLatin1String("ENVIADA")
           || s == QLatin1String("REJEITADA");
}

// Tells an access key from the other fields of a reply: exactly 44 characters, all digits. A
// shorter number such as a protocol fails on its length.
bool chave44MDFe(const QString& s)
{
    if (s.size() != 44)
        return false;
    for (QChar c : s)
        if (!c.isDigit())
            return false;
    return true;
}

// Collects the document numbers of the rows whose situation the test refuses. An empty set gives
// an empty list, the same as a set with nothing refused, so callers test for an empty selection
// separately.
QStringList numerosMDFe(db::Query& q, const std::function<bool(const QString& situacao)>& recusa)
{
    QStringList r;
    for (q.first(); !q.eof(); q.next())
        if (recusa(q.fieldByName(QStringLiteral("SITUACAO_MDFE")).asString()))
            r << q.fieldByName(QStringLiteral("NUMERO_MDFE")).asString();
    // Back to the first row after the scan: btnObservacaoMDFeClick reads the manifest id from the
    // current row right after this call.
    q.first();
    return r;
}

// Shows the warning and raises the abort. Callers count on not coming back, as they go on with the
// selection without an else. The catch arms for db::Abort pass it on, so no second message or red
// line follows.
void recusaMDFe(const QString& mensagem)
{
    ui::dialogs().warning(mensagem);
    db::abort();
}

} // namespace

// ---------------------------------------------------------------- page, list and ticks

void PaginaMDFe::montaPagina()
{
    // Every road into the page calls this method, so it must do its work once only; a second run
    // would add the buttons and the grid again.
    if (d->cxGridDBTVMDFe)
        return;
    Private& m = *d;
    auto* l = new QVBoxLayout(m.TabSheetMDFe);
    auto* botoes = new QHBoxLayout;
    m.btnObservacaoMDFe = new ui::SpeedButton(m.TabSheetMDFe, QStringLiteral("btnObservacaoMDFe"), QStringLiteral("Observações"));
    m.btnInserirCondutor = new ui::SpeedButton(m.TabSheetMDFe, QStringLiteral("btnInserirCondutor"), QStringLiteral("Incluir Condutor"));
    botoes->addWidget(m.btnObservacaoMDFe);
    botoes->addWidget(m.btnInserirCondutor);
    botoes->addStretch();
    l->addLayout(botoes);
    // The manager window is the context object, so the connection ends with it. The click runs
    // inside the firewall because the handlers let their exceptions out.
    QObject::connect(m.btnInserirCondutor, &QAbstractButton::clicked, &gerenciador(), [this] { ui::firewall([&] { btnInserirCondutorClick(); }); });
    QObject::connect(m.btnObservacaoMDFe, &QAbstractButton::clicked, &gerenciador(), [this] { ui::firewall([&] { btnObservacaoMDFeClick(); }); });
    moldura().ligaBotao(Moldura::Botao::Encerra, [this] { btnEncerraClick(); });
    auto* g = new ui::Grid(m.TabSheetMDFe, QStringLiteral("cxGridDBTVMDFe"));
    m.cxGridDBTVMDFe = g;
    g->setDataSource(&m.DS_MDFe);
    g->addColumn(QStringLiteral("SEL"), QStringLiteral("Sel."), ui::GridColumn::CheckBox);
    g->addColumn(QStringLiteral("MODELO_CODIGO_DOCUMENTO"), QStringLiteral("Mod"));
    g->addColumn(QStringLiteral("ESPECIE"), QStringLiteral("Esp"));
    g->addColumn(QStringLiteral("SERIE"), QStringLiteral("Série"));
    g->addColumn(QStringLiteral("NUMERO_MDFE"), QStringLiteral("Documento"));
    // A hidden column: the id is in the grid's set of columns without being shown to the user.
    g->addColumn(QStringLiteral("ID_MDFE"), QStringLiteral("ID_MDFE"))->visible = false;
    g->addColumn(QStringLiteral("DESCRICAO_SITUACAO"), QStringLiteral("Situação"));
    g->addColumn(QStringLiteral("MODO"), QStringLiteral("Modo"));
    g->addColumn(QStringLiteral("DESCRICAO_TIPO_EMITENTE"), QStringLiteral("Tipo MDFe"));
    g->addColumn(QStringLiteral("EMITENTE_ID_ENTIDADE"), QStringLiteral("EMITENTE_ID_ENTIDADE"))->visible = false;
    g->addColumn(QStringLiteral("EMITENTE_NOME"), QStringLiteral("Emitente"));
    g->addColumn(QStringLiteral("VEICULO1_PLACA"), QStringLiteral("Placa"));
    g->addColumn(QStringLiteral("DATA_EMISSAO"), QStringLiteral("Emissão"));
    g->addColumn(QStringLiteral("TOTAL_VALOR_MERCADORIA_TRANSP"), QStringLiteral("Valor Carga"))->displayFormat = QStringLiteral("#,0.00");
    g->addColumn(QStringLiteral("USUARIO_CRIACAO"), QStringLiteral("Usuário Criação"));
    g->addColumn(QStringLiteral("TOTAL_QUANTIDADE_DOC"), QStringLiteral("Qtd Doc."))->displayFormat = QStringLiteral("#,0");
    g->addColumn(QStringLiteral("USUARIO_CANCELAMENTO"), QStringLiteral("Usuário Cancelamento"));
    g->addColumn(QStringLiteral("DATA_CANCELAMENTO"), QStringLiteral("Data Cancelamento"));
    g->addColumn(QStringLiteral("CHAVE_ACESSO"), QStringLiteral("Chave Acesso"));
    // Called once, after the last column, so the grid takes the finished set.
    g->columnsChanged();
    l->addWidget(g);
    // The default list, set only at this first build. carregaListaRomaneio puts another text in
    // its place, and marcarTodosMDFe later reopens whichever one is there.
    d->Q_MDFe.setSql(kSqlMDFe);
    // Ticks live in memory only: nothing is written.
    d->Q_MDFe.setCachedUpdates(true);
}

// Runs the whole MDF-e session and returns when the window closes. The ids must already be under
// key 16, because the default list reads them from there.
void PaginaMDFe::gerenciarMDFe()
{
    Moldura& mo = moldura();
    montaPagina();
    mo.exibePaginaSozinha(d->TabSheetMDFe);
    mo.exibePainel(Moldura::Painel::Selecao, true);
    for (Moldura::Botao b : {Moldura::Botao::Encerra, Moldura::Botao::Preview, Moldura::Botao::Exporta})
        mo.exibeBotao(b, true);
    for (Moldura::Botao b : {Moldura::Botao::Comprovante, Moldura::Botao::Inutiliza, Moldura::Botao::Documentos, Moldura::Botao::TermoCompromisso,
                             Moldura::Botao::Certificados, Moldura::Botao::ExportaRomaneioExcel})
        mo.exibeBotao(b, false);
    mo.rotuloImpressao(QStringLiteral("DAMDFE"));
    mo.ordenaBotoesImpressao(true);
    // Closed and opened again so that the list is read anew, even if the query was open from an
    // earlier use.
    d->Q_MDFe.close();
    d->Q_MDFe.open();
    gerenciador().Q_MDFeAfterOpen(d->Q_MDFe);
    // With nothing to manage the window is not shown at all, and no parameter is loaded.
    if (d->Q_MDFe.isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Nenhum documento eletrônico (Próprio) a ser gerenciado"));
        return;
    }
    // Company and issuer of the first row decide the parameters for the whole list. They are
    // loaded before the certificate check and the contingency motives, which depend on them.
    d->Q_MDFe.first();
    mo.abreParametros(d->Q_MDFe.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat());
    mo.configurarParametrosEDoc(d->Q_MDFe.fieldByName(QStringLiteral("EMITENTE_CNPJ")).asString());
    mo.verificaVencimentoCertificado(QStringLiteral("mdfe"));
    mo.carregarMotivosContingencia(mo.parametros().motivosContingencia);
    carregarModosMDFe();
    mo.exibePainel(Moldura::Painel::Operacoes, true);
    mo.exibePainel(Moldura::Painel::Gerenciador, true);
    mo.exibePainel(Moldura::Painel::Impressao, false);
    mo.showModal();
}

// Gives the rows shown in the grid the same tick. The list is reopened first, so ticks made before
// are lost and situations are refreshed; a row the grid does not show keeps the value the query
// gives it.
void PaginaMDFe::marcarTodosMDFe(int valor)
{
    montaPagina();
    Private& m = *d;
    d->Q_MDFe.close();
    d->Q_MDFe.open();
    gerenciador().Q_MDFeAfterOpen(d->Q_MDFe);
    QList<QVariant> numeros;
    // Grid positions are translated into dataset rows, and a negative answer has no row behind it.
    // The numbers are gathered before any tick is written, because locate and edit move the
    // dataset under the grid.
    for (int i = 0; i < m.cxGridDBTVMDFe->shownRowCount(); ++i) {
        const int linha = m.cxGridDBTVMDFe->datasetRow(i);
        if (linha >= 0)
            numeros << d->Q_MDFe.valueAt(linha, d->Q_MDFe.fieldByName(QStringLiteral("NUMERO_MDFE")).index());
    }
    // Rows are found again by document number and not by position; a number that is no longer
    // there is skipped.
    for (const QVariant& n : numeros)
        if (d->Q_MDFe.locate(QStringLiteral("NUMERO_MDFE"), n)) {
            d->Q_MDFe.edit();
            d->Q_MDFe.fieldByName(QStringLiteral("SEL")).setAsInteger(valor);
            d->Q_MDFe.post();
        }
}

void PaginaMDFe::inverterSelecaoMDFe()
{
    montaPagina();
    Private& m = *d;
    // Unlike marcarTodosMDFe this does not reopen the list: reopening would wipe the very ticks
    // that are to be inverted. A list that was never opened has nothing to invert.
    if (!d->Q_MDFe.active())
        return;
    QList<QVariant> numeros;
    for (int i = 0; i < m.cxGridDBTVMDFe->shownRowCount(); ++i) {
        const int linha = m.cxGridDBTVMDFe->datasetRow(i);
        if (linha >= 0)
            numeros << d->Q_MDFe.valueAt(linha, d->Q_MDFe.fieldByName(QStringLiteral("NUMERO_MDFE")).index());
    }
    for (const QVariant& n : numeros)
        if (d->Q_MDFe.locate(QStringLiteral("NUMERO_MDFE"), n)) {
            d->Q_MDFe.edit();
            db::Field& sel = d->Q_MDFe.fieldByName(QStringLiteral("SEL"));
            // Only 1 counts as ticked; any other value becomes 1.
            sel.setAsInteger(sel.asInteger() == 1 ? 0 : 1);
            d->Q_MDFe.post();
        }
}

// Refreshes the list after an operation and puts the ticks back on the same manifests. Failures
// are only logged, so a refresh that goes wrong does not turn a finished send or cancellation into
// an error.
void PaginaMDFe::reselecionarMDFe(db::Dataset& conjunto)
{
    try {
        // The ids are copied out before anything is reopened. The scan leaves the given set at its
        // end.
        QList<QVariant> ids;
        for (conjunto.first(); !conjunto.eof(); conjunto.next())
            ids << conjunto.fieldByName(QStringLiteral("ID_MDFE")).value();
        db::Query& ativa = gerenciador().retornaQueryAtiva();
        ativa.close();
        ativa.open();
        gerenciador().Q_MDFeAfterOpen(ativa);
        // All ticks are taken off first, because the default list comes back from the database
        // with every row ticked. Without this step a selection of two manifests would grow to the
        // whole list.
        for (ativa.first(); !ativa.eof(); ativa.next()) {
            ativa.edit();
            ativa.fieldByName(QStringLiteral("SEL")).setAsInteger(0);
            ativa.post();
        }
        for (const QVariant& id : ids) {
            // A manifest that the reopened list no longer holds is passed over.
            if (!ativa.locate(QStringLiteral("ID_MDFE"), id))
                continue;
            ativa.edit();
            ativa.fieldByName(QStringLiteral("SEL")).setAsInteger(1);
            ativa.post();
        }
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception& e) {
        gerenciador().exibirLog(QString::fromUtf8(e.what()), ResultColor::Black);
    }
}

// ---------------------------------------------------------------- status and modes

void PaginaMDFe::carregarModosMDFe()
{
    // The order is a contract: position 0 is normal and position 1 is contingency, both in
    // formaEmissaoMDFe and in exibirStatusMDFe.
    moldura().preencheModos({QStringLiteral("Normal"), QStringLiteral("Contingência")});
}

TFormaEmissao PaginaMDFe::formaEmissaoMDFe()
{
    TFormaEmissao f;
    // Position 1 gives code 2; any other position, including none chosen, gives normal. The
    // description has no accent, and exibirRetornoMDFe compares against exactly this spelling.
    if (moldura().modoAtual() == 1) {
        f.codigo = 2;
        f.descricao = QStringLiteral("CONTINGENCIA");
    } else {
        f.codigo = 1;
        f.descricao = QStringLiteral("NORMAL");
    }
    return f;
}

// Asks the server for its status and shows environment, mode and service state on the window. The
// send, resolve, cancel and closing roads call it first, so a server that does not answer stops
// them before a manifest is touched.
void PaginaMDFe::consultarStatusMDFe()
{
    Moldura& mo = moldura();
    try {
        mo.consultaStatus([&] {
            mo.exibirLog(QStringLiteral("Consultando Status do Serviço..."));
            const QString r = mo.cliente().get(QStringLiteral("/ManagerAPIWeb/mdfe/status"));
            // After an expired certificate the button comes back after the cool-down too.
            if (!mo.verificaCertificadoVencido(r)) {
                // The reply is tested for an exception before it is taken apart. The log is
                // cleared only after a good answer, so on a failure the progress lines stay
                // readable.
                edoc::validaException(r, mo.delimitador());
                exibirStatusMDFe(r);
                mo.limpaLog();
            }
        });
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception& e) {
        // Other exceptions leave as db::Error with the same text, so callers get one type. An
        // abort goes out as it is and stays silent.
        throw db::Error(QString::fromUtf8(e.what()));
    }
}

void PaginaMDFe::exibirStatusMDFe(const QString& retorno)
{
    Moldura& mo = moldura();
    // Returns what follows the mark. A missing mark means that the reply is no status, and the
    // exception quotes its first 200 characters.
    auto depois = [&](const QString& texto, const QString& marca) -> QString {
        const qsizetype i = texto.indexOf(marca);
        if (i < 0)
            throw edoc::ErroManager(edoc::ErroManager::Tipo::Excecao, QStringLiteral("Resposta de status sem ") + marca + QStringLiteral(": ")
                                                                          + retorno.left(200));
        return texto.mid(i + marca.size());
    };
    auto limpo = [](QString t) { return t.replace(u'|', u' ').replace(u';', u' ').trimmed(); };
    QString resto = depois(retorno, QStringLiteral("AMBIENTE="));
    // From "AMBIENTE=2|MODOATUAL=NORMAL" the rest is "2|MODOATUAL=NORMAL", the mode starts at
    // position 2, and the cleaned left part is "2". Without a mode mark the whole rest would be
    // shown, but the next step then throws.
    const qsizetype fimAmbiente = resto.indexOf(QLatin1String("MODOATUAL"));
    mo.exibeAmbiente(limpo(fimAmbiente < 0 ? resto : resto.left(fimAmbiente)));
    resto = depois(resto, QStringLiteral("MODOATUAL="));
    // The two words differ in length: six characters for "Normal", twelve for "Contingência". A
    // word other than "Normal" is taken as contingency, which also brings up the motive field.
    const QString palavra = (resto.left(10).toUpper().contains(QLatin1String("NORMAL")) ? resto.left(6) : resto.left(12)).trimmed();
    // The manager may answer the word in capitals: the word counts, not its case.
    const int item = palavra.compare(QLatin1String("Normal"), Qt::CaseInsensitive) == 0 ? 0 : 1;
    mo.defineModoConfirmado(item);
    mo.exibeMotivoContingencia(item == 1);
    const qsizetype normal = resto.indexOf(QLatin1String("NORMAL="));
    if (normal >= 0) {
        // Skips eleven characters: the seven of "NORMAL=" and the four after them. The text then
        // runs to the statistics heading or, without one, to the end. When "NORMAL=" is absent the
        // service field keeps its former content.
        QString sefaz = resto.mid(normal + 11);
        const qsizetype fim = sefaz.indexOf(QStringLiteral("[Estatística]"));
        mo.exibeSefaz(limpo(fim < 0 ? sefaz : sefaz.left(fim)));
    }
}

void PaginaMDFe::alterarModoMDFe(const QString& modo)
{
    Moldura& mo = moldura();
    try {
        gerenciador().limpaLog();
        gerenciador().exibirLog(QStringLiteral("Solicitando alteração de modo ..."));
        const QString r = mo.cliente().get(QStringLiteral("/ManagerAPIWeb/mdfe/modo?Modo=") + codificaMDFe(modo));
        gerenciador().exibirLog(QStringLiteral("recuperando retorno ..."));
        // The mode is confirmed on the window only after the reply has passed both checks; until
        // then the former mode remains the confirmed one.
        edoc::validaException(r, mo.delimitador());
        mo.validarModo(r);
        mo.confirmaModo();
        if (modo.toUpper() != QLatin1String("NORMAL")) {
            mo.exibeMotivoContingencia(true);
            ui::dialogs().information(QStringLiteral("Modo de Emissão alterado com sucesso para Contingência \rInforme o Motivo da Contingência."));
        } else {
            mo.exibeMotivoContingencia(false);
            ui::dialogs().information(QStringLiteral("Modo de Emissão alterado com sucesso para Normal"));
        }
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception& e) {
        gerenciador().exibirLog(QString::fromUtf8(e.what()), ResultColor::Red);
        ui::dialogs().error(QStringLiteral("Problemas ao alterar Modo! Verifique a mensagem em vermelho no campo Progresso!\r")
                            + QString::fromUtf8(e.what()));
        // After a failure the status is asked again, so that the window shows the mode the server
        // really has. If that request fails too, its own error leaves this method.
        consultarStatusMDFe();
    }
}

// ---------------------------------------------------------------- send

bool PaginaMDFe::validaSelecaoMDFe(const QString& operacao)
{
    // Looks at the shared selection and not at a parameter, so selecionar() must have run just
    // before.
    db::Query& sel = d->Q_MDFeSelecionado;
    const bool envio = operacao == QLatin1String("E");
    // The checks do not stop at the first failure: each rule that is broken shows its own warning,
    // and the result is false if there was at least one.
    bool ok = true;
    if (!sel.active() || sel.isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Atenção! Selecione um MDFe para prosseguir! "));
        ok = false;
    }
    // A send accepts typing (D) only; an operation other than "E" is treated as a resolve and
    // accepts processing (P) only. One manifest in another situation refuses the whole selection.
    const QStringList fora = sel.active() ? numerosMDFe(sel, [&](const QString& s) { return s != (envio ? QLatin1String("D") : QLatin1String("P")); })
                                          : QStringList();
    if (!fora.isEmpty()) {
        ui::dialogs().warning(envio ? QStringLiteral("Atenção! Somente é permitido enviar MDFe em Digitação!\rUtilize o botão resolver caso tenha MDFe em Processamento.")
                                    : QStringLiteral("Atenção! Somente é permitido resolver MDFe em Processamento!\rUtilize o botão enviar caso tenha MDFe em Digitação."));
        ok = false;
    }
    if (envio && formaEmissaoMDFe().codigo == 2 && gerenciador().motivoContingenciaSelecionado().trimmed().isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Atenção! Informe o motivo da Contingência para prosseguir! "));
        ok = false;
    }
    return ok;
}

// Checks the invoices, then the selection, then the server, and only then sends. The set must come
// from selecionar(), because the invoice check reads the ids under key 1 and validaSelecaoMDFe
// reads the shared query.
void PaginaMDFe::enviarMDFe(db::Query& selecao)
{
    // Every ticked manifest's load: its NF-e must be authorised, in a contingency or cancelled.
    {
        db::Query nfe(kSqlNFeNaoAutorizadaRomaneio);
        nfe.open();
        QStringList numeros;
        for (nfe.first(); !nfe.eof(); nfe.next())
            numeros << nfe.fieldByName(QStringLiteral("NUMERO_MDFE")).asString();
        // One load with an invoice in another state holds back the whole batch, not just its own
        // manifest.
        if (!numeros.isEmpty()) {
            ui::dialogs().warning(QStringLiteral("Atenção! Não foi possível transmitir MDFe: Documento ") + numeros.join(QStringLiteral(", ")) + kCr
                                  + QStringLiteral("Possui nota(s) em que a situação não está Autorizada, Cancelada ou Contingência."));
            return;
        }
    }
    if (!validaSelecaoMDFe(QStringLiteral("E")))
        return;
    try {
        if (!selecao.isEmpty())
            consultarStatusMDFe();
        gerenciador().limpaLog();
        TRetornoManager retorno;
        enviarLoteMDFe(selecao, retorno);
        gerenciador().exibirLog(QString());
        reselecionarMDFe(selecao);
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception& e) {
        // The list is refreshed before the error is logged, so the red line comes last and the
        // rows already show what the database holds. Manifests may have gone to P before the
        // failure.
        reselecionarMDFe(selecao);
        gerenciador().exibirLog(QString::fromUtf8(e.what()), ResultColor::Red);
    }
}

// Stores the chosen form on the manifest at once and copies its description into the record;
// id_mdfe must already be set. The CASE has no ELSE, so in normal mode both the contingency date
// and the justification become null and nothing of an earlier contingency remains.
void PaginaMDFe::setarFormaEmissaoMDFe(TMDFe& mdfe)
{
    const TFormaEmissao f = formaEmissaoMDFe();
    mdfe.descricaoFormaEmissao = f.descricao;
    const bool contingencia = f.codigo == 2;
    blocoMDFe(QStringLiteral("BEGIN UPDATE korva_fis.mdfe SET forma_emissao = :1, contingencia_data = CASE WHEN :2 = 1 THEN SYSDATE END,"
                             " contingencia_justificativa = :3 WHERE id_mdfe = :4; COMMIT; END;"),
              {int(f.codigo), contingencia ? 1 : 0, contingencia ? QVariant(gerenciador().motivoContingenciaSelecionado()) : QVariant(), mdfe.id_mdfe},
              QStringLiteral("Problemas ao setar a forma de Emissão do MDFe! "));
}

// Works in phases: refuse automatic numbering, build all texts, mark all as processing, post one
// request, consult each key of the reply, store each verdict. A failure up to the post leaves
// through an exception; after it, a failing verdict line costs only its own manifest.
void PaginaMDFe::enviarLoteMDFe(db::Query& selecao, TRetornoManager& retorno)
{
    Moldura& mo = moldura();
    montaPagina();
    Private& m = *d;
    // The numbers are given by this system. If the server has a line "NumeroAutomatico=1" it would
    // number the documents itself, so the batch is refused before a lot number is taken.
    const QString config = mo.cliente().get(QStringLiteral("/ManagerAPIWeb/mdfe/modo?GetConfig=1"));
    for (const QString& l : linhasRespostaMDFe(config))
        if (l.section(u'=', 0, 0).trimmed().compare(QLatin1String("NumeroAutomatico"), Qt::CaseInsensitive) == 0
            && l.section(u'=', 1).trimmed() == QLatin1String("1"))
            throw db::Error(QStringLiteral("Atenção! Operação não permitida!\r    O ducumento MDF-e está com numeração\r      "
                                           "automática ativa no ManagerEdoc."));
    gerenciador().exibirLog(QStringLiteral("Montando lote de envio MDFe..."));
    const double lote = edoc::proximoLoteMDFe();
    // The request is one text: this format line first, then the lines of each manifest one after
    // the other, all under the same lot number.
    QStringList texto{QStringLiteral("Formato=tx2")};
    m.gerador.ambiente = mo.ambiente();
    const QString csrt = mo.parametros().enviaHashRespTecnico == 1 ? ConfiguracaoInstalacao(QStringLiteral("CSRT_RESP_TECNICO")) : QString();
    TMDFe mdfe;
    QList<double> ids;
    // Every text is built before any manifest goes to P: a manifest without key stops the
    // batch with nothing posted and every manifest still in typing.
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        mdfe.id_mdfe = int(selecao.fieldByName(QStringLiteral("ID_MDFE")).asInteger());
        // The form of emission is stored before the text is generated, because gerarMDFe receives
        // just the id, the lot and the hash.
        setarFormaEmissaoMDFe(mdfe);
        const QString chave = selecao.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString().trimmed();
        // The hash needs both the parameter switched on and an access key; otherwise an empty text
        // is passed.
        const edoc::TX2MDFe tx2 = m.gerador.gerarMDFe(mdfe.id_mdfe, lote, mo.parametros().enviaHashRespTecnico == 1 && !chave.isEmpty()
                                                                             ? edoc::hashCSRTCTe(csrt, chave)
                                                                             : QString());
        mdfe.MDFe = tx2.linhas;
        mdfe.chave_acesso = tx2.chaveAcesso;
        texto << tx2.linhas;
        ids << mdfe.id_mdfe;
        gerenciador().exibirLog(QStringLiteral("MDFe ") + selecao.fieldByName(QStringLiteral("NUMERO_MDFE")).asString() + QStringLiteral(" adicionado ao lote."));
    }
    // Marked before the post on purpose: if the connection drops, the server may still have
    // received the lot. In P the manifests can be resolved, while in D they could be sent a second
    // time.
    for (double id : ids)
        setarSituacaoMDFeProcessamento(id);
    gerenciador().exibirLog(QStringLiteral("Enviando Lote...aguardando retorno da SEFAZ"));
    const QString resposta = mo.cliente().post(QStringLiteral("/ManagerAPIWeb/mdfe/envia"), {{QStringLiteral("arquivo"), texto.join(u'\n')}});
    // When the server answers with an exception the manifests stay in P, already committed, and
    // the user settles them with resolve.
    edoc::validaException(resposta, mo.delimitador());
    // The keys of the reply: the second field, or the first one of a contingency line.
    QStringList consultas;
    for (const QString& linha : linhasRespostaMDFe(resposta)) {
        const QString primeiro = linha.section(mo.delimitador(), 0, 0).trimmed();
        const QString segundo = linha.section(mo.delimitador(), 1, 1).trimmed();
        const bool contingencia = linha.contains(QLatin1String("999")) || linha.toUpper().contains(QStringLiteral("CONTINGÊNCIA"));
        // A 44-digit first field wins; otherwise the second is used, unless the line is a
        // contingency without a key there. The test for "999" may hit digits inside a key by
        // chance, but then the second field is still a valid key and is chosen.
        const QString chave = chave44MDFe(primeiro) || (contingencia && !chave44MDFe(segundo)) ? primeiro : segundo;
        if (chave.isEmpty())
            continue;
        // One consult for each key. The lines are collected first and judged afterwards, so a
        // failing consult stops the method before any verdict is stored.
        const QString r = mo.cliente().get(QStringLiteral("/ManagerAPIWeb/mdfe/consulta?Campos=") + kCamposConsultaMDFe
                                        + QStringLiteral(",nlote&Filtro=chave=") + codificaMDFe(chave));
        consultas << linhasRespostaMDFe(r);
    }
    const QString modo = formaEmissaoMDFe().descricao;
    for (const QString& linha : consultas) {
        // Kept outside the try so that the handler knows whether the line had already been matched
        // to a manifest.
        int id = 0;
        try {
            edoc::validaException(linha, mo.delimitador());
            const QString chave = linha.section(mo.delimitador(), 1, 1).trimmed();
            // A line without a key, or with a key that is not in the selection, is skipped.
            if (chave.isEmpty() || !selecao.locate(QStringLiteral("CHAVE_ACESSO"), chave))
                continue;
            id = int(selecao.fieldByName(QStringLiteral("ID_MDFE")).asInteger());
            TRetornoManager r;
            const bool registrou = edoc::registroContingencia(modo, linha);
            edoc::lerRetornoConsulta(linha, mo.delimitador(), id, edoc::AbaRetorno::MDFe, r);
            r.id_documento = id;
            edoc::aplicaRegistroContingencia(r, modo, registrou);
            r.descricaoFormaEmissao = modo;
            if (r.numero_documento.isEmpty())
                r.numero_documento = selecao.fieldByName(QStringLiteral("NUMERO_MDFE")).asString();
            // With false, a verdict of D is not written: after a send the manifest stays in P
            // until the user resolves it.
            atualizarSituacaoMDFe(r, false);
            exibirRetornoMDFe(r);
            // The caller gets the verdict of the last line that went through, not a summary of the
            // batch.
            retorno = r;
        } catch (const db::Abort&) {
            throw;
        } catch (const std::exception& e) {
            // For a manifest already identified, the form of emission is written again from the
            // current mode. An error in that step is dropped so that the first one is what gets
            // logged, and the loop goes on with the next line.
            if (id != 0) {
                try {
                    TMDFe de;
                    de.id_mdfe = id;
                    setarFormaEmissaoMDFe(de);
                } catch (const std::exception&) {
                }
            }
            gerenciador().exibirLog(QString::fromUtf8(e.what()), ResultColor::Red);
        }
    }
}

// ---------------------------------------------------------------- consult, resolve, discard

TRetornoManager PaginaMDFe::consultarMDFe(const QString& chave, double id_mdfe)
{
    Moldura& mo = moldura();
    // The parameters are loaded on every consult, because it is also reached from outside the
    // page's own session.
    gerenciador().configurarParametrosEDoc();
    const QString r = mo.cliente().get(QStringLiteral("/ManagerAPIWeb/mdfe/consulta?limite=1&Campos=") + kCamposConsultaMDFe
                                    + QStringLiteral("&Filtro=chave=") + codificaMDFe(chave));
    // An exception is never read as a manifest's situation.
    edoc::validaException(r, mo.delimitador());
    TRetornoManager retorno;
    // Only the first line is read, matching limite=1 in the request. An empty reply hands an empty
    // line to the parser.
    edoc::lerRetornoConsulta(linhasRespostaMDFe(r).value(0), mo.delimitador(), id_mdfe, edoc::AbaRetorno::MDFe, retorno);
    retorno.id_documento = id_mdfe;
    return retorno;
}

void PaginaMDFe::resolverMDFe(db::Query& selecao)
{
    try {
        gerenciador().limpaLog();
        // Refused in contingency mode before the selection is even looked at.
        if (formaEmissaoMDFe().codigo != 1) {
            ui::dialogs().warning(QStringLiteral("Atenção! Somente é possível utilizar o Resolve no modo Normal!"));
            return;
        }
        if (!validaSelecaoMDFe(QStringLiteral("R")))
            return;
        if (!selecao.isEmpty())
            consultarStatusMDFe();
        for (selecao.first(); !selecao.eof(); selecao.next()) {
            // resolveMDFe logs its own failures and does not throw them, so one manifest in
            // trouble does not keep the others from being resolved.
            resolveMDFe(int(selecao.fieldByName(QStringLiteral("ID_MDFE")).asInteger()),
                        selecao.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString().trimmed(),
                        selecao.fieldByName(QStringLiteral("NUMERO_MDFE")).asString());
            gerenciador().exibirLog(QString());
        }
        reselecionarMDFe(selecao);
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception& e) {
        reselecionarMDFe(selecao);
        gerenciador().exibirLog(QString::fromUtf8(e.what()), ResultColor::Red);
    }
}

// Consults first and asks for a resolve only when the verdict is still pending, then consults
// again and stores what came back. An error other than an abort ends as a red line, and the caller
// receives whatever had been read up to then.
TRetornoManager PaginaMDFe::resolveMDFe(int id_mdfe, const QString& chave, const QString& numero)
{
    Moldura& mo = moldura();
    TRetornoManager r;
    try {
        gerenciador().exibirLog(QStringLiteral("Consultando MDFe ..."));
        r = consultarMDFe(chave, id_mdfe);
        if (pendenteMDFe(r.situacao)) {
            gerenciador().exibirLog(QStringLiteral("Setando parâmetros ..."));
            gerenciador().exibirLog(QStringLiteral("Resolvendo MDFe..."));
            // Separates the two ways out of the request: after success the situation has to be
            // consulted again, while the refusal path has already fetched it.
            bool resolvido = false;
            try {
                const QString resposta = mo.cliente().post(QStringLiteral("/ManagerAPIWeb/mdfe/resolve"), {{QStringLiteral("chaveNota"), chave}});
                edoc::validaException(resposta, mo.delimitador());
                resolvido = true;
            } catch (const db::Abort&) {
                throw;
            } catch (const std::exception& e) {
                const QString mensagem = QString::fromUtf8(e.what());
                // This one refusal changes the stored situation. The exception is then thrown on
                // to the outer handler, which logs it; the general update below is skipped, so it
                // cannot undo the return to typing.
                if (mensagem.contains(QLatin1String("EspdManMDFeHandleNotFoundException"))) {
                    // The server holds no such manifest: it was never received, it is typing again.
                    setarSituacaoMDFeDigitacao(id_mdfe);
                    throw;
                }
                // The tax authority may have answered meanwhile: the situation is asked again
                // and written only when known; otherwise the manifest stays in processing.
                gerenciador().exibirLog(mensagem, ResultColor::Red);
                r = situacaoAposResolveRecusado(
                    mensagem, [&] { return consultarMDFe(chave, id_mdfe); }, [](const QString& s) { return pendenteMDFe(s); });
            }
            if (resolvido)
                r = consultarMDFe(chave, id_mdfe);
        } else if (r.descricaoRetorno.isEmpty()) {
            // The verdict was already final, so no resolve is requested. This text just fills an
            // empty description for the log line.
            r.descricaoRetorno = QStringLiteral("MDFe Resolvido, faça as correções e transmita novamente");
        }
        if (r.numero_documento.isEmpty())
            r.numero_documento = numero;
        gerenciador().exibirLog(QStringLiteral("Processando retorno..."));
        // With true, a verdict of D returns the manifest to typing and removes it from the server.
        atualizarSituacaoMDFe(r, true);
        exibirRetornoMDFe(r);
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception& e) {
        gerenciador().exibirLog(QString::fromUtf8(e.what()), ResultColor::Red);
    }
    return r;
}

// Removes the document from the server so that the same manifest can be corrected and sent again.
// A refusal is passed on as an error with a prefix.
void PaginaMDFe::descartarMDFe(const QString& chave)
{
    Moldura& mo = moldura();
    try {
        const QString r = mo.cliente().post(QStringLiteral("/ManagerAPIWeb/mdfe/descarta"), {{QStringLiteral("chaveNota"), chave}});
        edoc::validaException(r, mo.delimitador());
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception& e) {
        throw db::Error(QStringLiteral("Problemas ao descartar MDFe do Manager e-Doc!") + QString::fromUtf8(e.what()));
    }
}

// ---------------------------------------------------------------- situations

void PaginaMDFe::atualizarSituacaoMDFe(const TRetornoManager& r, bool resolve)
{
    // The XML is stored before the situation, whatever the verdict. A situation that none of the
    // branches knows changes nothing else.
    setarXmlMDFe(r);
    const double id = r.id_documento;
    if (r.situacao == QLatin1String("E"))
        setarSituacaoMDFeEncerrado(r);
    else if (r.situacao == QLatin1String("A"))
        setarSituacaoMDFeAutorizado(r);
    else if (r.situacao == QLatin1String("G"))
        setarSituacaoMDFeDenegado(id);
    else if (r.situacao == QLatin1String("C"))
        setarSituacaoMDFeCancelado(id, r.chaveAcesso);
    else if (r.situacao == QLatin1String("P"))
        setarSituacaoMDFeProcessamento(id);
    else if (r.situacao == QLatin1String("D") && resolve) {
        // Typing is committed before the discard is requested. If the discard fails, its error
        // goes up while the manifest is already open for correction here.
        setarSituacaoMDFeDigitacao(id);
        descartarMDFe(r.chaveAcesso);
    }
}

void PaginaMDFe::setarXmlMDFe(const TRetornoManager& r)
{
    Moldura& mo = moldura();
    // The XML that came with the verdict is preferred; the server is asked only when it is blank.
    QString xml = r.xmlDestinatario;
    if (xml.trimmed().isEmpty()) {
        try {
            xml = mo.cliente().get(QStringLiteral("/ManagerAPIWeb/mdfe/consulta?limite=1&Campos=xml&Visao=TspdMDFe&Filtro=chave=")
                                + codificaMDFe(r.chaveAcesso));
        } catch (const db::Abort&) {
            throw;
        } catch (const std::exception&) {
            // A failed download is no reason to lose the verdict: the text is emptied and the
            // stored XML stays.
            xml.clear();
        }
    }
    // An exception reply is no XML: the one stored stays.
    if (xml.contains(QLatin1String("EXCEPTION"), Qt::CaseInsensitive) || xml.trimmed().isEmpty())
        return;
    try {
        // This update has no COMMIT of its own, unlike the blocks behind the situation writers
        // that follow it. The XML goes in as a CLOB, by name and not by position.
        db::Query q(QStringLiteral("UPDATE korva_fis.mdfe SET arquivo_mdfe = :xml WHERE id_mdfe = :id"));
        q.paramByName(QStringLiteral("xml")).setAsClob(xml);
        q.paramByName(QStringLiteral("id")).setAsFloat(r.id_documento);
        q.execSQL();
    } catch (const db::Error& e) {
        throw db::Error(QStringLiteral("Problemas ao setar o XML no MDFe!\r") + e.message());
    }
}

// Used both before the lot is posted and for a verdict that is still pending. It records the
// current user as the one who transmitted.
void PaginaMDFe::setarSituacaoMDFeProcessamento(double id_mdfe)
{
    blocoMDFe(QStringLiteral("BEGIN UPDATE korva_fis.mdfe SET situacao_mdfe = 'P', usuario_transmissao = :1 WHERE id_mdfe = :2; COMMIT; END;"),
              {UsuarioAtual().trimmed(), id_mdfe}, QStringLiteral("Problemas ao setar a MDFe em processamento\r"));
}

void PaginaMDFe::setarSituacaoMDFeAutorizado(const TRetornoManager& r)
{
    // A second guard besides the one in the caller: date and protocol have a meaning only for an
    // authorised verdict. The date text must be day, month and year with a 24-hour time, as the
    // mask says.
    if (r.situacao != QLatin1String("A"))
        return;
    blocoMDFe(QStringLiteral("BEGIN UPDATE korva_fis.mdfe SET situacao_mdfe = 'A', data_autorizacao = TO_DATE(:1, 'dd/MM/YYYY HH24:MI:ss'),"
                             " numero_protocolo = :2 WHERE id_mdfe = :3; COMMIT; END;"),
              {r.dataAutorizacao, r.protocolo, r.id_documento}, QStringLiteral("Problemas ao setar a MDFe para Autorizada\r"));
}

void PaginaMDFe::setarSituacaoMDFeCancelado(double id_mdfe, const QString& chave)
{
    // The verdict alone does not carry the date this far, so it is consulted again. If that fails
    // the field stays empty and the NVL in the update keeps the date already stored.
    QString data;
    try {
        data = consultarMDFe(chave, id_mdfe).dataCancelamento;
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception&) {
    }
    const QString xml = obterXmlCancelamentoMDFe(chave);
    // No COMMIT in the text, because blocoReplicacaoMDFe issues it.
    blocoReplicacaoMDFe(QStringLiteral("UPDATE korva_fis.mdfe SET situacao_mdfe = 'C', usuario_cancelamento = :1, xml_cancelamento = :2,"
                                       " data_cancelamento = NVL(TO_DATE(:3, 'DD/MM/YYYY HH24:MI:SS'), data_cancelamento) WHERE id_mdfe = :4"),
                        {UsuarioAtual().trimmed(), xml.isEmpty() ? QVariant() : QVariant(xml), data.isEmpty() ? QVariant() : QVariant(data),
                         id_mdfe},
                        QStringLiteral("Problemas ao setar a MDFe Cancelado\r"));
}

void PaginaMDFe::setarSituacaoMDFeDenegado(double id_mdfe)
{
    // Carries no prefix for the error, so the user sees the database's message alone.
    blocoReplicacaoMDFe(QStringLiteral("UPDATE korva_fis.mdfe SET situacao_mdfe = 'G' WHERE id_mdfe = :1"), {id_mdfe}, QString());
}

void PaginaMDFe::setarSituacaoMDFeDigitacao(double id_mdfe)
{
    // The form of emission goes back to normal together with the situation. Contingency date and
    // justification are left alone here; the next send rewrites both in setarFormaEmissaoMDFe.
    blocoMDFe(QStringLiteral("BEGIN UPDATE korva_fis.mdfe SET situacao_mdfe = 'D', forma_emissao = 1 WHERE id_mdfe = :1; COMMIT; END;"), {id_mdfe},
              QStringLiteral("Problemas ao setar a MDFe em digitação\r"));
}

void PaginaMDFe::setarSituacaoMDFeEncerrado(const TRetornoManager& r)
{
    // encerrarMDFe calls this with whatever the consult returned. If the server does not yet say
    // E, nothing is written and the manifest stays authorised.
    if (r.situacao != QLatin1String("E"))
        return;
    // When the verdict has no closing date, the stored one is kept.
    blocoMDFe(QStringLiteral("BEGIN UPDATE korva_fis.mdfe SET situacao_mdfe = 'E', data_encerramento = NVL(TO_DATE(:1, 'dd/MM/YYYY HH24:MI:ss'),"
                             " data_encerramento), numero_protocolo_encerramento = :2, usuario_encerramento = :3 WHERE id_mdfe = :4; COMMIT; END;"),
              {r.dataEncerramento.isEmpty() ? QVariant() : QVariant(r.dataEncerramento), r.protocoloEncerramento, UsuarioAtual().trimmed(),
               r.id_documento},
              QStringLiteral("Problemas ao setar a MDFe para Enerrada\r"));
}

QString PaginaMDFe::obterXmlCancelamentoMDFe(const QString& chave)
{
    Moldura& mo = moldura();
    try {
        const QString r = mo.cliente().get(QStringLiteral("/ManagerAPIWeb/mdfe/consulta?limite=1&Campos=xmlcancdestinatario&Visao=TspdMDFe&Filtro=chave=")
                                        + codificaMDFe(chave));
        edoc::validaException(r, mo.delimitador());
        static const QString fim = QStringLiteral("</procCancMDFe>");
        // The first nine characters are dropped, and the text is cut right after the closing tag,
        // which is kept. Without the tag the result is empty.
        const QString resto = r.mid(9);
        const qsizetype pos = resto.indexOf(fim);
        return pos < 0 ? QString() : resto.left(pos + fim.size());
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception&) {
        // An empty text tells the caller that there is no XML; the cancellation is recorded all
        // the same.
        return QString();
    }
}

void PaginaMDFe::exibirRetornoMDFe(const TRetornoManager& r)
{
    const QString base = QStringLiteral("MDFe: ") + r.numero_documento + QStringLiteral(" : Resultado: ");
    // A cancellation, and a manifest pending in contingency, are good news: green and without the
    // return code.
    if (r.situacao == QLatin1String("C") || (r.situacao == QLatin1String("P") && r.descricaoFormaEmissao == QLatin1String("CONTINGENCIA"))) {
        gerenciador().exibirLog(base + r.descricaoRetorno, ResultColor::Green);
        return;
    }
    const QString linha = base + r.codigoRetorno.trimmed() + QStringLiteral("  ") + r.descricaoRetorno;
    // Outside contingency a pending manifest is shown in red, like typing and denied, since it
    // still needs the user. Authorised and closed are green, and an unknown situation is black.
    if (r.situacao == QLatin1String("P") || r.situacao == QLatin1String("D") || r.situacao == QLatin1String("G"))
        gerenciador().exibirLog(linha, ResultColor::Red);
    else if (r.situacao == QLatin1String("A") || r.situacao == QLatin1String("E"))
        gerenciador().exibirLog(linha, ResultColor::Green);
    else
        gerenciador().exibirLog(linha, ResultColor::Black);
}

// ---------------------------------------------------------------- cancellation

void PaginaMDFe::verificaSelecaoCancelamentoMDFe(db::Query& selecao)
{
    // gerenciaCancelamentoMDFe passes this type on to the cancellation dialog.
    gerenciador().setVTipoDocumentoCancelamento(QStringLiteral("0"));
    // Compares the first letter only, so an empty situation is refused. A closed manifest (E)
    // passes here but is turned away by cancelarMDFe, which takes A alone.
    const QStringList fora = numerosMDFe(selecao, [](const QString& s) { return s.left(1) != QLatin1String("A") && s.left(1) != QLatin1String("E"); });
    if (!fora.isEmpty())
        recusaMDFe(QStringLiteral("Não é permitido o cancelamento da(s) MDFe(s) ") + fora.join(u',')
                   + QStringLiteral(" pois somente é permitido o cancelamento de MDFe Autorizadas! "));
    // Needed on its own, because an empty selection has no refused numbers and passes the test
    // above.
    if (selecao.isEmpty())
        recusaMDFe(QStringLiteral("Atenção! Selecione uma MDFe para prosseguir! "));
}

void PaginaMDFe::gerenciaCancelamentoMDFe(db::Query& selecao)
{
    // The dialog is a replaceable function. Without one there is no justification to send, so
    // nothing is cancelled.
    if (!gerenciador().dialogoCancelamento)
        return;
    // Asked once for the whole selection. The answer is kept in the manager window, where
    // cancelarMDFe reads the justification for each manifest.
    const DadosCancelamento dados = gerenciador().dialogoCancelamento(gerenciador().vTipoDocumentoCancelamento());
    gerenciador().dadosCancelamento(dados);
    if (!dados.confirmado)
        return;
    consultarStatusMDFe();
    // The first failure leaves the loop through an exception: manifests already cancelled stay so,
    // and the remaining ones are not tried.
    for (selecao.first(); !selecao.eof(); selecao.next())
        cancelarMDFe(selecao.fieldByName(QStringLiteral("ID_MDFE")).asFloat());
    reselecionarMDFe(selecao);
}

void PaginaMDFe::cancelarMDFe(double id_mdfe)
{
    Moldura& mo = moldura();
    db::Query q(kSqlCancelamentoMDFe);
    q.paramByName(QStringLiteral("ID_MDFE")).setAsFloat(id_mdfe);
    q.open();
    // The situation is read again from the database, because it may have changed since the list
    // was opened. The warning ends this manifest only, and the loop of the caller goes on.
    if (q.isEmpty() || q.fieldByName(QStringLiteral("SITUACAO_MDFE")).asString() != QLatin1String("A")) {
        ui::dialogs().warning(QStringLiteral("Atenção! Somente é permitido cancelar uma MDFe na situação \"Autorizada\"!"));
        return;
    }
    d->ultimaRespostaCancelamento.clear();
    if (!gerenciador().cancelamento().confirmado)
        return;
    gerenciador().exibirLog(QStringLiteral("Configurando Cancelamento..."));
    // The manifest stays authorised until the manager answers 135: the record of the
    // cancellation and its commit come with that answer, anything else rolls back.
    db::TransactionIfNone transacao(db::mainConnection());
    try {
        gerenciador().exibirLog(QStringLiteral("Carregando dados Cancelamento..."));
        gerenciador().exibirLog(QStringLiteral("Recebendo Retorno..."));
        const QString r = mo.cliente().post(QStringLiteral("/ManagerAPIWeb/mdfe/cancela"),
                                         {{QStringLiteral("ChaveNota"), q.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString()},
                                          {QStringLiteral("Justificativa"), gerenciador().cancelamento().justificativa},
                                          {QStringLiteral("DHEvento"), q.fieldByName(QStringLiteral("DATA_HORA_EVENTO")).asString()}});
        edoc::validaException(r, mo.delimitador());
        // Writes the cancellation inside the open transaction, so it has to come before the
        // commit; a refusal throws and the commit is not reached.
        validaRetornoCancelamentoMDFe(r, id_mdfe);
        transacao.commit();
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception& e) {
        throw db::Error(QString::fromUtf8(e.what()));
    }
}

// Reads the answer "protocol, code, motive", and on code 135 writes the cancellation without
// committing it; the commit belongs to cancelarMDFe. Any other code becomes an error with the
// motive as its text.
QString PaginaMDFe::validaRetornoCancelamentoMDFe(const QString& retorno, double id_mdfe)
{
    // This local hides the member of the same name, which is why the last answer is stored through
    // this->d.
    const QString d = gerenciador().delimitador();
    const QStringList campos = retorno.trimmed().split(d);
    if (campos.size() < 3)
        throw db::Error(QStringLiteral("Resposta do cancelamento sem protocolo, código e motivo: ") + retorno.trimmed());
    const QString protocolo = campos.at(0).trimmed();
    const QString codigo = campos.at(1).trimmed();
    // Takes everything from the third field on, so a motive that contains the delimiter stays
    // whole: with "|", "77|135|Evento|ok" gives "Evento|ok".
    const QString motivo = retorno.trimmed().section(d, 2).trimmed();
    // Stored before the code is judged, so the motive of a refusal is kept too.
    this->d->ultimaRespostaCancelamento = motivo;
    if (codigo != QLatin1String("135"))
        throw db::Error(motivo);
    db::mainConnection().execute(QStringLiteral("UPDATE korva_fis.mdfe SET numero_protocolo_cancelamento = :1, justificativa_cancelamento = :2,"
                                                " usuario_cancelamento = :3, situacao_mdfe = 'C' WHERE id_mdfe = :4"),
                                 {protocolo, gerenciador().cancelamento().justificativa, UsuarioAtual().trimmed(), id_mdfe});
    gerenciador().exibirLog(QString(), ResultColor::Green);
    gerenciador().exibirLog(motivo, ResultColor::Green);
    return codigo;
}

void PaginaMDFe::cancelarMDFeFacade()
{
    // The situations are checked before the user is asked. A refusal ends in an abort, so neither
    // the question nor the dialog appears.
    verificaSelecaoCancelamentoMDFe(selecionar());
    if (ui::dialogs().confirm(QStringLiteral("Deseja realmente Cancelar esta(s) MDFe(s)?"), ui::Buttons::YesNo) != ui::ModalResult::Yes)
        return;
    try {
        gerenciador().reabreParametrosVendasCancelamento();
        gerenciador().limpaLog();
        // Wipes the answer of an earlier cancellation. Otherwise its confirmation and
        // justification could be taken for this one's.
        gerenciador().dadosCancelamento(DadosCancelamento{});
        gerenciador().habilitaBotoesNFe(false);
        gerenciaCancelamentoMDFe(selecionar());
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception& e) {
        reselecionarMDFe(selecionar());
        gerenciador().exibirLog(QString());
        gerenciador().exibirLog(QString::fromUtf8(e.what()), ResultColor::Red);
    }
}

// ---------------------------------------------------------------- closing

void PaginaMDFe::btnEncerraClick()
{
    encerrarFacade();
}

void PaginaMDFe::encerrarFacade()
{
    // Nothing happens when another page is in front.
    if (!ativa())
        return;
    if (ui::dialogs().confirm(QStringLiteral("Deseja realmente Encerrar esta(s) MDFe(s)?"), ui::Buttons::YesNo) != ui::ModalResult::Yes)
        return;
    // The destructor switches the buttons on again on every way out, exceptions included. It is
    // created before they are switched off.
    struct Reabilita {
        TF_eDoc* j;
        ~Reabilita() { j->habilitaBotoesNFe(true); }
    } reabilita{&gerenciador()};
    gerenciador().limpaLog();
    gerenciador().habilitaBotoesNFe(false);
    db::Query& selecao = selecionar();
    try {
        gerenciaEncerramentoMDFe(selecao);
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception& e) {
        reselecionarMDFe(selecao);
        gerenciador().exibirLog(QString());
        gerenciador().exibirLog(QString::fromUtf8(e.what()), ResultColor::Red);
    }
}

void PaginaMDFe::gerenciaEncerramentoMDFe(db::Query& selecao)
{
    // A failed status request throws before the first closing. After that, an error in one
    // manifest ends the loop, and the facade refreshes the list and logs it.
    consultarStatusMDFe();
    for (selecao.first(); !selecao.eof(); selecao.next())
        encerrarMDFe(selecao.fieldByName(QStringLiteral("ID_MDFE")).asFloat());
    reselecionarMDFe(selecao);
}

void PaginaMDFe::encerrarMDFe(double id_mdfe)
{
    Moldura& mo = moldura();
    db::Query q(kSqlEncerramentoMDFe);
    q.paramByName(QStringLiteral("ID_MDFE")).setAsFloat(id_mdfe);
    q.open();
    // Only an authorised manifest can be closed, and the test uses the database's present
    // situation rather than the one in the list.
    if (q.isEmpty() || q.fieldByName(QStringLiteral("SITUACAO_MDFE")).asString() != QLatin1String("A")) {
        ui::dialogs().warning(QStringLiteral("Atenção! Somente é permitido encerrar uma MDFe na situação \"Autorizada\"!"));
        return;
    }
    gerenciador().exibirLog(QStringLiteral("Configurando Encerramento..."));
    db::TransactionIfNone transacao(db::mainConnection());
    try {
        gerenciador().exibirLog(QStringLiteral("Carregando dados Encerramento..."));
        gerenciador().exibirLog(QStringLiteral("Recebendo Retorno..."));
        auto c = [&](const char* n) { return q.fieldByName(QString::fromLatin1(n)).asString(); };
        const QString chave = c("CHAVE_ACESSO");
        // The place of closing is the issuer's own state and municipality, and the event sequence
        // is fixed at 1. Without a stored closing date, today's is sent.
        const QString r = mo.cliente().post(QStringLiteral("/ManagerAPIWeb/mdfe/encerra"),
                                         {{QStringLiteral("ChaveNota"), chave},
                                          {QStringLiteral("DHEvento"), c("DATA_HORA_EVENTO")},
                                          {QStringLiteral("NumProtocolo"), c("NUMERO_PROTOCOLO")},
                                          {QStringLiteral("SequenciaEvento"), QStringLiteral("1")},
                                          {QStringLiteral("DataEncerramento"), c("DATA_ENCERRAMENTO_MDFE")},
                                          {QStringLiteral("CodUfEncerramento"), c("EMITENTE_UF_CODIGO_IBGE")},
                                          {QStringLiteral("CodMunicipioEncerramento"), c("EMITENTE_MUNICIPIO_CODIGO")}});
        edoc::validaException(r, mo.delimitador());
        gerenciador().exibirLog(QStringLiteral("Processando retorno..."));
        transacao.commit();
        // The reply to the closing request is tested only for an exception. Whether the manifest
        // is closed is learned from this consult, and setarSituacaoMDFeEncerrado writes only when
        // it says E.
        const TRetornoManager retorno = consultarMDFe(chave, id_mdfe);
        setarSituacaoMDFeEncerrado(retorno);
        exibirRetornoMDFe(retorno);
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception& e) {
        // The box sends the user to the red line, which the facade writes once it catches the
        // error thrown here.
        ui::dialogs().error(QStringLiteral("Ocorreu um erro durante o Encerramento da MDFe.\rVerifique a mensagem destacada em vermelho no campo \"Progresso\" !"));
        throw db::Error(QString::fromUtf8(e.what()));
    }
}

// ---------------------------------------------------------------- driver inclusion

void PaginaMDFe::btnInserirCondutorClick()
{
    selecionar();
    inserirCondutorMDFe();
}

QVariant PaginaMDFe::pesquisarCondutor()
{
    // A function set from outside takes the place of the search form. With neither of them the
    // result is null, which the caller treats as a cancelled search.
    if (pesquisaCondutorMDFe)
        return pesquisaCondutorMDFe();
    if (!F_PesquisaGlobal5)
        return QVariant();
    // Offers only employees whose function is the driver function set in the system's
    // configuration.
    return F_PesquisaGlobal5->Open(
        QStringLiteral("SELECT F.CODIGO_FUNCIONARIO \"Código\", E.CPF_CNPJ \"CPF\", E.NOME \"Nome\" FROM KORVA_RH.FUNCIONARIO F"
                       " JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = F.ID_ENTIDADE"
                       " WHERE F.CODIGO_FUNCAO IN (SELECT C.CODIGO_FUNCAO_MOTORISTA FROM KORVA.CONFIG_KORVA C)"
                       " ORDER BY F.CODIGO_FUNCIONARIO"),
        1, 2, 3, pgStyle::pgWordSearch);
}

// Sends one inclusion event for each ticked manifest, all with the same driver, and records each
// before the next is sent. Nothing is caught here: an error goes to the firewall of the button and
// ends the loop.
void PaginaMDFe::inserirCondutorMDFe()
{
    Moldura& mo = moldura();
    const QVariant codigo = pesquisarCondutor();
    if (codigo.isNull() || codigo.toString().trimmed().isEmpty())
        return;
    db::Query condutor(kSqlDadosCondutorMDFe);
    condutor.paramByName(QStringLiteral("CODIGO")).setValue(codigo);
    condutor.open();
    gerenciador().exibirLog(QStringLiteral("Configurando a Inserção do Condutor..."));
    if (condutor.isEmpty()) {
        gerenciador().exibirLog(QStringLiteral("Condutor ") + codigo.toString() + QStringLiteral("não localizado..."), ResultColor::Red);
        return;
    }
    db::Query& selecao = selecionar();
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        // The first manifest that is not authorised ends the loop. Those before it are already
        // sent and committed, and stay so.
        if (selecao.fieldByName(QStringLiteral("SITUACAO_MDFE")).asString() != QLatin1String("A")) {
            ui::dialogs().warning(QStringLiteral("Atenção! Somente é permitido inserir um novo condutor para uma MDFe na situação \"Autorizada\"!"));
            gerenciador().limpaLog();
            return;
        }
        const double id = selecao.fieldByName(QStringLiteral("ID_MDFE")).asFloat();
        gerenciador().exibirLog(QStringLiteral("Configurando a Inserção do Condutor..."));
        // One transaction for each manifest, so a refusal later in the loop does not undo the
        // drivers already recorded.
        db::TransactionIfNone transacao(db::mainConnection());
        // The closing query is used again here for its event time, protocol and next driver
        // sequence.
        db::Query q(kSqlEncerramentoMDFe);
        q.paramByName(QStringLiteral("ID_MDFE")).setAsFloat(id);
        q.open();
        gerenciador().exibirLog(QStringLiteral("Carregando dados Condutor..."));
        gerenciador().exibirLog(QStringLiteral("Recebendo Retorno..."));
        // Each inclusion event of the manifest carries its own sequence number.
        const QString sequencia = q.fieldByName(QStringLiteral("SEQUENCIA_CONDUTOR")).asString();
        const QString r = mo.cliente().post(QStringLiteral("/ManagerAPIWeb/mdfe/inccond"),
                                         {{QStringLiteral("ChaveNota"), selecao.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString()},
                                          {QStringLiteral("DHEvento"), q.fieldByName(QStringLiteral("DATA_HORA_EVENTO")).asString()},
                                          {QStringLiteral("NumProtocolo"), q.fieldByName(QStringLiteral("NUMERO_PROTOCOLO")).asString()},
                                          {QStringLiteral("SequenciaEvento"), sequencia},
                                          {QStringLiteral("Documento"), QStringLiteral("ICO")},
                                          {QStringLiteral("NomeCondutor"), condutor.fieldByName(QStringLiteral("NOME")).asString()},
                                          {QStringLiteral("CPFCondutor"), condutor.fieldByName(QStringLiteral("CPF_CNPJ")).asString()}});
        edoc::validaException(r, mo.delimitador());
        // The event's answer "protocol|status|motive": a status other than 135 is the tax
        // authority's refusal, recorded nowhere; the user reads the motive, not the raw line.
        const QStringList campos = r.trimmed().split(mo.delimitador());
        // With "77|135|Evento registrado" the motive is the third part and the protocol 77 ends
        // the green line. A reply of fewer than three fields that passed the exception test counts
        // as accepted and is shown whole.
        const QString motivo = campos.size() >= 3 ? r.trimmed().section(mo.delimitador(), 2).trimmed() : r.trimmed();
        if (campos.size() >= 3 && campos.at(1).trimmed() != QLatin1String("135"))
            throw db::Error(QStringLiteral("Inclusão do condutor recusada: ") + campos.at(1).trimmed() + QStringLiteral(" - ") + motivo);
        // The sequence just sent is stored with the driver, so the next inclusion finds it and
        // counts one higher. Recording comes after the answer, so a refused event uses up no
        // number.
        gravarCondutorMDFe(condutor, id, sequencia.toInt());
        transacao.commit();
        gerenciador().exibirLog(campos.size() >= 3 ? motivo + QStringLiteral(" - Protocolo: ") + campos.at(0).trimmed() : motivo, ResultColor::Green);
    }
}

// Inserts the row without a commit; the caller's transaction decides. NOME and CPF are copies of
// the entity's data as sent in the event.
void PaginaMDFe::gravarCondutorMDFe(db::Query& condutor, double id_mdfe, int sequencia)
{
    if (condutor.isEmpty())
        return;
    db::mainConnection().execute(QStringLiteral("INSERT INTO korva_fis.mdfe_motorista (id_mdfe_motorista, id_mdfe, id_entidade, nome, cpf,"
                                                " sequencia_evento) VALUES (korva_fis.sq_mdfe_motorista.NEXTVAL, :1, :2, :3, :4, :5)"),
                                 {id_mdfe, condutor.fieldByName(QStringLiteral("ID_ENTIDADE")).value(),
                                  condutor.fieldByName(QStringLiteral("NOME")).value(), condutor.fieldByName(QStringLiteral("CPF_CNPJ")).value(),
                                  sequencia});
}

// ---------------------------------------------------------------- observations

void PaginaMDFe::btnObservacaoMDFeClick()
{
    db::Query& selecao = selecionar();
    if (selecao.isEmpty())
        recusaMDFe(QStringLiteral("Selecione um mdfe para prosseguir!"));
    // One ticked manifest outside typing refuses the click, although just one of them is going to
    // be opened.
    if (!numerosMDFe(selecao, [](const QString& s) { return s != QLatin1String("D"); }).isEmpty())
        recusaMDFe(QStringLiteral("Somente é permitido alterar observações de MDFe em digitaçao!"));
    // Opens the first ticked manifest only, even if several are ticked.
    const double id = selecao.fieldByName(QStringLiteral("ID_MDFE")).asFloat();
    // A function set from outside replaces the dialog.
    if (observacaoMDFe) {
        observacaoMDFe(id);
        return;
    }
    TF_eDocObservacao dialogo(&gerenciador());
    // The global pointer is set to this local dialog before it loads the manifest and is shown.
    F_eDocObservacao = &dialogo;
    dialogo.abreMDFe(id);
    dialogo.showModal();
}

// ---------------------------------------------------------------- e-mail and XML

void PaginaMDFe::verificaSelecaoReenviarEmailMDFe(db::Query& selecao)
{
    // A closed manifest (E) was authorised: it is mailed as an authorised one.
    const QStringList fora = numerosMDFe(
        selecao, [](const QString& s) { return s != QLatin1String("A") && s != QLatin1String("E") && s != QLatin1String("C"); });
    if (!fora.isEmpty())
        recusaMDFe(QStringLiteral("Para a(s) mdfe(s) ") + fora.join(u',')
                   + QStringLiteral(" selecionada(s) não é permitido envio de email! Somente é permitido enviar e-mail de MDFes Autorizadas,"
                                    " Encerradas ou Canceladas! "));
    if (selecao.isEmpty())
        recusaMDFe(QStringLiteral("Atenção! Selecione uma MDFe para prosseguir! "));
}

// Locks the buttons, checks, asks and then mails. The guard covers the abort of the check as well,
// so a refused selection does not leave the window locked.
void PaginaMDFe::reenviarEmailMDFeFacade()
{
    struct Reabilita {
        TF_eDoc* j;
        ~Reabilita() { j->habilitaBotoesNFe(true); }
    } reabilita{&gerenciador()};
    gerenciador().habilitaBotoesNFe(false);
    verificaSelecaoReenviarEmailMDFe(selecionar());
    if (ui::dialogs().confirm(QStringLiteral("Deseja reenviar o email da MDFe?"), ui::Buttons::YesNo) != ui::ModalResult::Yes)
        return;
    gerenciador().limpaLog();
    // The selection is built again after the question, so the mailing works on situations read at
    // that moment.
    gerenciaReenvioEmailsMDFe(selecionar());
}

// enviarEmailMDFe logs a failed address itself, so the loop reaches the remaining manifests too.
void PaginaMDFe::gerenciaReenvioEmailsMDFe(db::Query& selecao)
{
    for (selecao.first(); !selecao.eof(); selecao.next())
        enviarEmailMDFe(selecao.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString(), int(selecao.fieldByName(QStringLiteral("ID_MDFE")).asInteger()),
                        selecao.fieldByName(QStringLiteral("NUMERO_MDFE")).asString());
}

// Posts one request for each address found by kSqlMDFeEmail; the server attaches the documents. A
// manifest whose parties have no billing address sends nothing and shows no result line.
void PaginaMDFe::enviarEmailMDFe(const QString& chave, int id_mdfe, const QString& numero)
{
    Moldura& mo = moldura();
    gerenciador().exibirLog(QStringLiteral("Configurando envio de email..."));
    gerenciador().exibirLog(QStringLiteral("Carregando parâmetros..."));
    db::Query email(kSqlMDFeEmail);
    email.paramByName(QStringLiteral("ID_MDFE")).setAsInteger(id_mdfe);
    email.open();
    // Each address on its own: a refused one is a red line and the others still go.
    for (email.first(); !email.eof(); email.next()) {
        const QString endereco = email.fieldByName(QStringLiteral("EMAIL")).asString().trimmed();
        try {
            gerenciador().exibirLog(QStringLiteral("Enviando email..."));
            const QString r = mo.cliente().post(QStringLiteral("/ManagerAPIWeb/mdfe/email"),
                                             {{QStringLiteral("EmailDestinatario"), endereco},
                                              {QStringLiteral("ChaveNota"), chave},
                                              {QStringLiteral("Assunto"), QStringLiteral("Envio de Manifesto Eletrônico de Documentos Fiscais")},
                                              {QStringLiteral("Texto"), QStringLiteral("Segue em anexo o XML e o PDF do Manifesto Eletrônico de Documentos Fiscais")},
                                              {QStringLiteral("AnexaPDF"), QStringLiteral("1")}});
            gerenciador().exibirLog(QStringLiteral("Recuperando retorno..."));
            // The exception test sits inside the loop's try, so a refusal by the server is handled
            // like a broken connection: a red line, then the next address.
            edoc::validaException(r, mo.delimitador());
            gerenciador().exibirLog(r.trimmed() + QStringLiteral("! MDFe: ") + numero + QStringLiteral(" ! Destinatário :") + endereco, ResultColor::Green);
        } catch (const db::Abort&) {
            throw;
        } catch (const std::exception& e) {
            gerenciador().habilitaBotoesNFe(true, true);
            gerenciador().exibirLog(QString::fromUtf8(e.what()), ResultColor::Red);
        }
    }
}

void PaginaMDFe::verificaSelecaoExportaXMLMDFe(db::Query& selecao)
{
    // Accepts authorised, closed and cancelled by the first letter of the situation; an empty one
    // is refused.
    const QStringList fora = numerosMDFe(selecao, [](const QString& s) {
        return s.left(1) != QLatin1String("A") && s.left(1) != QLatin1String("E") && s.left(1) != QLatin1String("C");
    });
    if (!fora.isEmpty())
        recusaMDFe(QStringLiteral("O(s) MDFe(s) ") + fora.join(u',')
                   + QStringLiteral(" selecionado(s) não podem ser exportados! Somente é permitido exportar XML de MDFes Autorizados,"
                                    " Encerrados ou Cancelados! "));
    if (selecao.isEmpty())
        recusaMDFe(QStringLiteral("Atenção! Selecione uma MDFe para prosseguir! "));
}

void PaginaMDFe::exportarXmlMDFeFacade()
{
    struct Reabilita {
        TF_eDoc* j;
        ~Reabilita() { j->habilitaBotoesNFe(true); }
    } reabilita{&gerenciador()};
    gerenciador().habilitaBotoesNFe(false);
    verificaSelecaoExportaXMLMDFe(selecionar());
    if (ui::dialogs().confirm(QStringLiteral("Deseja realmente Exportar o XML?"), ui::Buttons::YesNo) != ui::ModalResult::Yes)
        return;
    // A cancelled folder choice gives an empty path and ends the export without a message; the
    // guard unlocks the buttons.
    const QString pasta = ui::dialogs().folder(QStringLiteral("Selecione a pasta"));
    if (pasta.trimmed().isEmpty())
        return;
    try {
        gerenciador().limpaLog();
        // exportarXmlMDFe throws on failure, so the first one stops the export. Files already
        // written stay in the folder, and the success line is not reached.
        db::Query& selecao = selecionar();
        for (selecao.first(); !selecao.eof(); selecao.next())
            exportarXmlMDFe(selecao.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString().trimmed(), pasta);
        gerenciador().exibirLog(QString(), ResultColor::Green);
        gerenciador().exibirLog(QStringLiteral("Xml gerado com Sucesso no caminho: ") + pasta, ResultColor::Green);
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception& e) {
        gerenciador().exibirLog(QStringLiteral(" "));
        gerenciador().exibirLog(QString::fromUtf8(e.what()), ResultColor::Red);
    }
}

void PaginaMDFe::exportarXmlMDFe(const QString& chave, const QString& caminho)
{
    Moldura& mo = moldura();
    try {
        gerenciador().exibirLog(QStringLiteral("Recuperando XML"));
        const QString xml = mo.cliente().get(QStringLiteral("/ManagerAPIWeb/mdfe/xml?ChaveNota=") + codificaMDFe(chave));
        // Tested before the file is opened, so an error reply is not saved under the name of an
        // XML.
        edoc::validaException(xml, mo.delimitador());
        // QSaveFile writes to a temporary file and puts it in place on commit. If a step fails, an
        // older file with the same key stays as it was.
        QSaveFile f(QDir(caminho).filePath(chave + QStringLiteral(".xml")));
        if (!f.open(QIODevice::WriteOnly) || f.write(xml.toUtf8()) < 0 || !f.commit())
            throw db::Error(QStringLiteral("Não foi possível gravar ") + f.fileName());
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception& e) {
        ui::dialogs().error(QStringLiteral("Problemas ao exportar XML!\r") + QString::fromUtf8(e.what()));
        gerenciador().habilitaBotoesNFe(true, true);
        // The error is thrown on after the box, so the facade stops its loop and adds the red
        // line.
        throw db::Error(QString::fromUtf8(e.what()));
    }
}

// ---------------------------------------------------------------- print

void PaginaMDFe::imprimirMDFe()
{
    // Sends each printable manifest to the chosen printer through the server and sums up the
    // skipped ones in one message at the end. A server error is not caught here: it ends the loop,
    // and the guard unlocks the buttons.
    Moldura& mo = moldura();
    struct Reabilita {
        TF_eDoc* j;
        ~Reabilita() { j->habilitaBotoesNFe(true); }
    } reabilita{&gerenciador()};
    gerenciador().habilitaBotoesNFe(false);
    db::Query& selecao = selecionar();
    if (selecao.isEmpty())
        recusaMDFe(QStringLiteral("Nenhum Documento Selecionado para ser Impresso!"));
    const QString impressora = codificaMDFe(gerenciador().impressoraEDocSelecionada());
    QStringList fora;
    bool imprimiu = false;
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        const QString s = selecao.fieldByName(QStringLiteral("SITUACAO_MDFE")).asString();
        // A manifest is skipped only when both hold: its situation is not E, A or C, and it was
        // issued in normal form. In P with form 2 (contingency) it prints; in P with form 1 its
        // number goes to the skipped list.
        if (s != QLatin1String("E") && s != QLatin1String("A") && s != QLatin1String("C")
            && selecao.fieldByName(QStringLiteral("FORMA_EMISSAO")).asInteger() == 1) {
            fora << selecao.fieldByName(QStringLiteral("NUMERO_MDFE")).asString();
            continue;
        }
        const QString r = mo.cliente().get(QStringLiteral("/ManagerAPIWeb/mdfe/imprime?ChaveNota=")
                                        + codificaMDFe(selecao.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString().trimmed())
                                        + QStringLiteral("&Impressora=") + impressora
                                        + QStringLiteral("&ModoImpressao=Impressora&quantidade=1&Url=0"));
        edoc::validaException(r, mo.delimitador());
        imprimiu = true;
    }
    const QString naoImpressos = QStringLiteral("Os Documentos ") + fora.join(QStringLiteral(", "))
                                 + QStringLiteral(" não serão impressos pois não se encontram Autorizados, Cancelados ou Denegados!");
    // Three endings: nothing printed, some skipped, all printed. The selection is not empty here,
    // so nothing printed means that all were skipped.
    if (!imprimiu)
        ui::dialogs().warning(naoImpressos);
    else if (!fora.isEmpty())
        ui::dialogs().warning(naoImpressos + kCr + QStringLiteral("OS outros Documentos Selecionados foram impressos!"));
    else
        ui::dialogs().information(QStringLiteral("Documentos impressos na impressora padrão!"));
}

// ---------------------------------------------------------------- preview

void PaginaMDFe::previewMDFe()
{
    // Fetches the PDF of each allowed manifest, stores it in the temporary folder, joins the files
    // and opens the result. An error in one of them ends the preview before the merge, so no
    // incomplete document is opened.
    Moldura& mo = moldura();
    struct Reabilita {
        TF_eDoc* j;
        ~Reabilita() { j->habilitaBotoesNFe(true); }
    } reabilita{&gerenciador()};
    gerenciador().habilitaBotoesNFe(false);
    db::Query& selecao = selecionar();
    if (selecao.isEmpty())
        recusaMDFe(QStringLiteral("Nenhum Documento Selecionado para ser Impresso!"));
    QStringList recusados, pdfs;
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        const QString s = selecao.fieldByName(QStringLiteral("SITUACAO_MDFE")).asString();
        if (s != QLatin1String("E") && s != QLatin1String("A") && s != QLatin1String("C")
            && selecao.fieldByName(QStringLiteral("FORMA_EMISSAO")).asInteger() == 1) {
            recusados << selecao.fieldByName(QStringLiteral("NUMERO_MDFE")).asString();
            continue;
        }
        const QString chave = selecao.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString().trimmed();
        const QString r = mo.cliente().get(QStringLiteral("/ManagerAPIWeb/mdfe/imprime?ChaveNota=") + codificaMDFe(chave) + QStringLiteral("&Url=1"));
        // The reply is tested before anything is fetched, and only the manager's own host
        // serves the file.
        edoc::validaException(r, mo.delimitador());
        // A reply that is not a full address has no scheme and is refused. Host and port must both
        // match; when neither address names a port, both answer -1 and agree.
        const QUrl endereco(r.trimmed());
        const QUrl servidor(mo.cliente().ServerURL());
        if (!endereco.isValid() || endereco.scheme().isEmpty() || endereco.host() != servidor.host() || endereco.port() != servidor.port())
            throw db::Error(QStringLiteral("O Manager e-Doc respondeu um endereço de PDF que não é dele: ") + r.trimmed());
        QByteArray pdf;
        // A function set from outside can supply the bytes; its result goes through the same PDF
        // test as a normal download.
        if (baixarArquivoMDFe) {
            pdf = baixarArquivoMDFe(endereco.toString());
        } else {
            platform::net::HttpRequest pedido;
            pedido.url = endereco.toString();
            pedido.progressText = QStringLiteral("Baixando o DAMDFE ") + chave + QStringLiteral("...");
            const platform::net::HttpReply resposta = platform::net::send(pedido);
            // Any status outside 200 to 299 is a failure, even when a body came with it.
            if (resposta.status < 200 || resposta.status > 299)
                throw db::Error(QStringLiteral("O Manager e-Doc não entregou o DAMDFE ") + chave + QStringLiteral(" (HTTP %1).").arg(resposta.status));
            pdf = resposta.body;
        }
        // A page of text delivered with a good status would pass the check above; the leading
        // "%PDF" tells it from the document.
        if (!pdf.startsWith("%PDF"))
            throw db::Error(QStringLiteral("O arquivo do DAMDFE ") + chave + QStringLiteral(" não é um PDF."));
        // The folder and the key are joined without a separator, so the folder name has to end in
        // one.
        const QString arquivo = TF_eDoc::GetNomeDiretorioTemp() + chave + QStringLiteral(".pdf");
        QSaveFile f(arquivo);
        // The order inside the condition counts: the file is limited to its owner before the
        // content is written, and commit comes last, so a failed step leaves no half-written PDF
        // under this name.
        if (!f.open(QIODevice::WriteOnly) || !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || f.write(pdf) < 0
            || !f.commit())
            throw db::Error(QStringLiteral("Não foi possível gravar ") + arquivo);
        pdfs << arquivo;
    }
    const QString recusa = QStringLiteral("Os Documentos ") + recusados.join(QStringLiteral(", "))
                           + QStringLiteral(" não serão impressos pois não se encontram Autorizados, Cancelados ou Denegados!");
    // No file means that every manifest was refused, as an error would have left earlier.
    if (pdfs.isEmpty()) {
        ui::dialogs().warning(recusa);
        return;
    }
    if (!recusados.isEmpty())
        ui::dialogs().warning(recusa + kCr + QStringLiteral("OS outros Documentos Selecionados foram impressos!"));
    // The merged file follows the order of the selection and carries the current time in its name,
    // so previews made at different seconds do not overwrite each other.
    const QString mesclado =
        MesclaPDF(pdfs, QStringLiteral("MDFe") + QDateTime::currentDateTime().toString(QStringLiteral("ddMMyyyyhhmmss")) + QStringLiteral(".pdf"));
    if (abreArquivoMDFe)
        abreArquivoMDFe(mesclado);
    else
        AbreArquivo(mesclado);
}

// ---------------------------------------------------------------- manifests of a document

PaginaMDFe::PaginaMDFe(TF_eDoc& gerenciador) : PaginaEDoc(gerenciador), d(std::make_unique<Private>())
{
    // The tab is there from the window's start (the load road shows it beside a load); its
    // list and grid come with montaPagina.
    d->TabSheetMDFe = moldura().adicionaPagina(QStringLiteral("TabSheetMDFe"), QStringLiteral("MDFe"));
}

// Defined where Private is complete, which unique_ptr needs to delete it.
PaginaMDFe::~PaginaMDFe() = default;

bool PaginaMDFe::ativa() { return moldura().paginaVisivel(d->TabSheetMDFe); }

// Turns the ticks of the list into the selection the operations work on: the ids go under key 1
// and the shared query is run on them. It reads the database again, so the checks see present
// situations and not those of an old list. Every call returns the same object.
db::Query& PaginaMDFe::selecionar()
{
    db::Query& lista = d->Q_MDFe;
    db::Query& sel = d->Q_MDFeSelecionado;
    if (sel.sql().isEmpty())
        sel.setSql(kSqlMDFeSelecionado);
    // Cleared even when the list is not open; the selection then comes out empty and the callers'
    // checks refuse it.
    LimpaClausulaIn(1);
    if (lista.active()) {
        // The scan moves the list's cursor, so the user's row is remembered and restored when it
        // still exists.
        const db::Bookmark marca = lista.bookmark();
        for (lista.first(); !lista.eof(); lista.next())
            if (lista.fieldByName(QStringLiteral("SEL")).asInteger() == 1)
                InsereClausulaIn(1, lista.fieldByName(QStringLiteral("ID_MDFE")).asFloat());
        if (lista.bookmarkValid(marca))
            lista.gotoBookmark(marca);
    }
    sel.close();
    sel.open();
    sel.first();
    return sel;
}

// The grid pointer is null until montaPagina() has run.
std::vector<PaginaEDoc::Lista> PaginaMDFe::listas() { return {{QString(), d->TabSheetMDFe, &d->Q_MDFe, d->cxGridDBTVMDFe}}; }

// Puts the load's query in place of the default list and fills the page. The rows arrive unticked,
// unlike those of the default list. It answers true even when nothing was found; only the tab
// depends on the rows.
bool PaginaMDFe::carregaListaRomaneio(int sequencial_romaneio, int id_cte_viagem)
{
    montaPagina();
    db::Query& q = d->Q_MDFe;
    // Closed before the text and its parameters are exchanged.
    q.close();
    q.setSql(kSqlMDFeRomaneioViagem);
    q.paramByName(QStringLiteral("sequencial_romaneio")).setAsInteger(sequencial_romaneio);
    q.paramByName(QStringLiteral("id_cte_viagem")).setAsInteger(id_cte_viagem);
    q.open();
    gerenciador().Q_MDFeAfterOpen(q);
    if (!q.isEmpty())
        moldura().exibePaginaAoLado(d->TabSheetMDFe, true);
    return true;
}

bool PaginaMDFe::alteraModo()
{
    // The word sent is the unaccented description from formaEmissaoMDFe, so choosing the mode on
    // the window has to come first.
    alterarModoMDFe(formaEmissaoMDFe().descricao);
    return true;
}

void PaginaMDFe::marcarTodos(int valor)
{
    // A negative value asks for inversion; 0 and 1 are written as the tick itself.
    if (valor < 0)
        inverterSelecaoMDFe();
    else
        marcarTodosMDFe(valor);
}

bool PaginaMDFe::cancelaSelecao()
{
    cancelarMDFeFacade();
    return true;
}

bool PaginaMDFe::exportaSelecao()
{
    exportarXmlMDFeFacade();
    return true;
}

bool PaginaMDFe::imprime(bool visualiza)
{
    if (visualiza)
        previewMDFe();
    else
        imprimirMDFe();
    return true;
}

// The answer is always true, and a failed consult shows up as an exception. The caller's record is
// then left as it was, because it is assigned only after the consult returns.
bool PaginaMDFe::consulta(const QString& chave, double id, TRetornoManager& retorno)
{
    retorno = consultarMDFe(chave, id);
    return true;
}

void RegistraMDFe()
{
    // Hands over a factory, so a page object is made for the window that asks for it.
    RegistraPaginaEDoc(QStringLiteral("mdfe"), [](TF_eDoc& f) { return std::make_unique<PaginaMDFe>(f); });
}

// Registers before asking, so the page can be found on the very first call. The cast holds as long
// as the name "mdfe" belongs to this class.
PaginaMDFe& mdfe(TF_eDoc& gerenciador)
{
    RegistraMDFe();
    return *static_cast<PaginaMDFe*>(gerenciador.pagina(QStringLiteral("mdfe")));
}

} // namespace edoc
