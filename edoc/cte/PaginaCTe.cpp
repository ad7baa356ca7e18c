// The CT-e road of the manager: the CT-e and trip pages with their lists, the ticked CT-e,
// the CT-e emission modes and server status, the batch send with its verdicts, resolve,
// discard, consult, the XML kept on the CT-e, the situation writers and the CT-e pieces of
// the cancellation.
#include "edoc/cte/PaginaCTe.h"

#include "edoc/gerenciador/U_eDocObservacao.h"
#include "edoc/gerenciador/Moldura.h"
#include "edoc/gerenciador/PaginaEDocApoio.h"
#include "edoc/cte/PaginaCTePrivate.h"

#include "edoc/gerenciador/PaginaEDoc.h"

#include "edoc/cte/U_Inutilizacao_CTe.h"

#include "edoc/TX2CTe.h"

#include "shell/instalacao/Instalacao.h"
#include "shell/U_KORVA.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Firewall.h"

#include <QVBoxLayout>

using namespace edoc::janela;
namespace ui = platform::ui;
using platform::ui::ResultColor;

namespace edoc {

namespace {

// The closed CT-e that carry the load list's NF-e, with their trip.
const QString kSqlViagemCteNfeRomaneio = QStringLiteral(
    "SELECT /*9038*/ C.ID_CTE, C.CODIGO_EMPRESA, NVL(C.ESPECIE, 'CTe') ESPECIE, C.SERIE, C.NUMERO_DOCUMENTO, C.DATA_EMISSAO, C.CHAVE_ACESSO,"
    "       C.SITUACAO, SUBSTR(KORVA_FIS.PKG_CTE.DESCRICAO_SITUACAO(C.SITUACAO), 1, 100) SITUACAO_CTE,"
    "       NVL(C.FORMA_EMISSAO, 1) FORMA_EMISSAO, SUBSTR(KORVA_NFE.DESCRICAO_FORMA_EMISSAO(NVL(C.FORMA_EMISSAO, 1)), 1, 100) MODO,"
    "       C.VALOR_PRESTACAO_SERVICO_TOTAL, C.VALOR_TOTAL_CARGA, R.NOME REMETENTE, D.NOME DESTINATARIO,"
    "       KORVA.SO_NUMERO(E.CGC) CNPJ, S.NUMERO_AVERBACAO, S.SITUACAO_AVERBACAO,"
    "       CASE WHEN C.SITUACAO IN ('P', 'D') AND NVL(K.DOCUMENTO_MANUAL, 0) = 0 THEN 1 ELSE 0 END SEL,"
    "       NVL((SELECT MIN(VP.ID_CTE_VIAGEM) FROM KORVA_FIS.CTE_VIAGEM_PEDIDO VP WHERE VP.ID_CTE = C.ID_CTE), C.ID_CTE_VIAGEM)"
    "       ID_CTE_VIAGEM"
    "  FROM KORVA_FIS.CTE C"
    "  LEFT JOIN KORVA_FIS.CATEGORIA_CTE K ON K.ID_CATEGORIA_CTE = C.ID_CATEGORIA_CTE"
    "  LEFT JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = C.CODIGO_EMPRESA"
    "  LEFT JOIN KORVA_VEN.ENTIDADE R ON R.ID_ENTIDADE = C.ID_ENTIDADE_REMETENTE"
    "  LEFT JOIN KORVA_VEN.ENTIDADE D ON D.ID_ENTIDADE = C.ID_ENTIDADE_DESTINATARIO"
    "  LEFT JOIN KORVA_FIS.CTE_SEGURO S ON S.ID_CTE_SEGURO = (SELECT MIN(S2.ID_CTE_SEGURO) FROM KORVA_FIS.CTE_SEGURO S2"
    "       WHERE S2.ID_CTE = C.ID_CTE AND S2.RESPONSAVEL_SEGURO = 4)"
    " WHERE NVL(C.FECHADO, 0) = 1 AND C.ID_CTE IN (SELECT DC.ID_CTE FROM KORVA_FIS.CTE_DOCUMENTO DC"
    "        JOIN KORVA_NFE.NOTA_FISCAL N ON N.CHAVE_ACESSO = DC.NFE_CHAVE_ACESSO"
    "        JOIN KORVA_MAT.NOTA_SAIDA NS ON NS.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL"
    "       WHERE NS.SEQUENCIAL_ROMANEIO = :sequencial_romaneio)"
    " ORDER BY 3, C.SERIE, C.NUMERO_DOCUMENTO");

// The columns shared by the CT-e list and the trip list. They rely on the aliases C, K, E, R, D
// and S, so they go together with kJuncoesListaCTe. The trip list sorts by "ORDER BY 3", which is
// ESPECIE here: a column put before it changes that order. SEL is computed, 1 for situations P and
// D unless the category is a manual document; a CT-e without a category counts as not manual.
const QString kColunasListaCTe = QStringLiteral(
    " C.ID_CTE, C.CODIGO_EMPRESA, NVL(C.ESPECIE, 'CTe') ESPECIE, C.SERIE, C.NUMERO_DOCUMENTO, C.DATA_EMISSAO, C.CHAVE_ACESSO,"
    " C.SITUACAO, SUBSTR(KORVA_FIS.PKG_CTE.DESCRICAO_SITUACAO(C.SITUACAO), 1, 100) SITUACAO_CTE, NVL(C.FORMA_EMISSAO, 1) FORMA_EMISSAO,"
    " SUBSTR(KORVA_NFE.DESCRICAO_FORMA_EMISSAO(NVL(C.FORMA_EMISSAO, 1)), 1, 100) MODO,"
    " C.VALOR_PRESTACAO_SERVICO_TOTAL, C.VALOR_TOTAL_CARGA, R.NOME REMETENTE, D.NOME DESTINATARIO,"
    " KORVA.SO_NUMERO(E.CGC) CNPJ, S.NUMERO_AVERBACAO, S.SITUACAO_AVERBACAO,"
    " CASE WHEN C.SITUACAO IN ('P', 'D') AND NVL(K.DOCUMENTO_MANUAL, 0) = 0 THEN 1 ELSE 0 END SEL");
// Outer joins, so a CT-e that lacks a category, sender, recipient or insurance still shows. The
// MIN keeps a single insurance record per CT-e; joining all of them would repeat the row, and a
// ticked CT-e would then be met more than once.
const QString kJuncoesListaCTe = QStringLiteral(
    "  LEFT JOIN KORVA_FIS.CATEGORIA_CTE K ON K.ID_CATEGORIA_CTE = C.ID_CATEGORIA_CTE"
    "  LEFT JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = C.CODIGO_EMPRESA"
    "  LEFT JOIN KORVA_VEN.ENTIDADE R ON R.ID_ENTIDADE = C.ID_ENTIDADE_REMETENTE"
    "  LEFT JOIN KORVA_VEN.ENTIDADE D ON D.ID_ENTIDADE = C.ID_ENTIDADE_DESTINATARIO"
    "  LEFT JOIN KORVA_FIS.CTE_SEGURO S ON S.ID_CTE_SEGURO = (SELECT MIN(S2.ID_CTE_SEGURO) FROM KORVA_FIS.CTE_SEGURO S2"
    "       WHERE S2.ID_CTE = C.ID_CTE AND S2.RESPONSAVEL_SEGURO = 4)");

// The CT-e tab: the closed CT-e under key 15; those in P or D of a category sent to the
// manager start ticked.
const QString kSqlCTeAvulso = QStringLiteral("SELECT /*9038*/") + kColunasListaCTe + QStringLiteral(" FROM KORVA_FIS.CTE C")
                              + kJuncoesListaCTe + QStringLiteral(
                                  " WHERE C.ID_CTE IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 15) AND NVL(C.FECHADO, 0) = 1"
                                  " ORDER BY C.NUMERO_DOCUMENTO");

// The trip tab: the closed CT-e of the trips under key 14, reached through a trip's orders or
// naming the trip themselves, whose company has the CNPJ of the trip's issuer.
const QString kSqlViagemCTe =
    QStringLiteral("SELECT /*9038*/") + kColunasListaCTe
    + QStringLiteral(", VC.ID_CTE_VIAGEM FROM KORVA_FIS.CTE C"
                     "  JOIN (SELECT VP.ID_CTE, VP.ID_CTE_VIAGEM FROM KORVA_FIS.CTE_VIAGEM_PEDIDO VP"
                     "        UNION SELECT C2.ID_CTE, C2.ID_CTE_VIAGEM FROM KORVA_FIS.CTE C2 WHERE C2.ID_CTE_VIAGEM IS NOT NULL) VC"
                     "    ON VC.ID_CTE = C.ID_CTE"
                     "  JOIN KORVA_FIS.CTE_VIAGEM V ON V.ID_CTE_VIAGEM = VC.ID_CTE_VIAGEM"
                     "  JOIN KORVA_VEN.ENTIDADE EV ON EV.ID_ENTIDADE = V.ID_EMITENTE")
    + kJuncoesListaCTe
    + QStringLiteral(" WHERE VC.ID_CTE_VIAGEM IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 14)"
                     "   AND NVL(C.FECHADO, 0) = 1 AND KORVA.SO_NUMERO(E.CGC) = KORVA.SO_NUMERO(EV.CPF_CNPJ)"
                     " ORDER BY 3, C.SERIE, C.NUMERO_DOCUMENTO");

// Reads what selecionarCTe() put under key 1, sorted by series and number rather than by the order
// of ticking. The trip is the lowest one reached through the orders, and only without one the trip
// named on the CT-e itself. The parties are outer joins, so a missing party gives null names and
// not a missing CT-e.
const QString kSqlCTeSelecionado = QStringLiteral(
    "SELECT C.ID_CTE, C.CODIGO_EMPRESA, C.SERIE, NVL(C.ESPECIE, 'CTe') ESPECIE, C.NUMERO_DOCUMENTO, C.SITUACAO,"
    "       C.CHAVE_ACESSO, NVL(C.FORMA_EMISSAO, 1) FORMA_EMISSAO, NVL(C.FECHADO, 0) FECHADO, C.ID_ENTIDADE_TOMADOR,"
    "       NVL(K.DOCUMENTO_MANUAL, 0) DOCUMENTO_MANUAL, NVL(K.DOCUMENTO_EMITIDO_FORA_SISTEMA, 0) DOCUMENTO_EMITIDO_FORA_SISTEMA,"
    "       (SELECT MIN(F.SEQUENCIAL_CARTA_FRETE) FROM KORVA_FIS.CTE_CARTA_FRETE F WHERE F.ID_CTE = C.ID_CTE) SEQUENCIAL_CARTA_FRETE,"
    "       NVL((SELECT MIN(VP.ID_CTE_VIAGEM) FROM KORVA_FIS.CTE_VIAGEM_PEDIDO VP WHERE VP.ID_CTE = C.ID_CTE), C.ID_CTE_VIAGEM)"
    "       ID_CTE_VIAGEM,"
    "       CASE WHEN EXISTS (SELECT 1 FROM KORVA_FIS.CTE_CARTA_FRETE F JOIN KORVA_FIS.CTE_CARTA_FRETE_EMISSAO I"
    "            ON I.ID_CTE_CARTA_FRETE = F.SEQUENCIAL_CARTA_FRETE WHERE F.ID_CTE = C.ID_CTE) THEN 1 ELSE 0 END IMPRESSA,"
    "       NVL(C.TOMADOR_PAPEL, 0) TOMADOR_PAPEL,"
    "       RE.ID_ENTIDADE REMETENTE_ID_ENTIDADE, RE.NOME REMETENTE_RAZAO_SOCIAL,"
    "       EX.ID_ENTIDADE EXPEDIDOR_ID_ENTIDADE, EX.NOME EXPEDIDOR_RAZAO_SOCIAL,"
    "       RC.ID_ENTIDADE RECEBEDOR_ID_ENTIDADE, RC.NOME RECEBEDOR_RAZAO_SOCIAL,"
    "       DE.ID_ENTIDADE DESTINATARIO_ID_ENTIDADE, DE.NOME DESTINATARIO_RAZAO_SOCIAL,"
    "       TM.ID_ENTIDADE TOMADOR_ID_ENTIDADE, TM.NOME TOMADOR_RAZAO_SOCIAL"
    "  FROM KORVA_FIS.CTE C LEFT JOIN KORVA_FIS.CATEGORIA_CTE K ON K.ID_CATEGORIA_CTE = C.ID_CATEGORIA_CTE"
    "  LEFT JOIN KORVA_VEN.ENTIDADE RE ON RE.ID_ENTIDADE = C.ID_ENTIDADE_REMETENTE"
    "  LEFT JOIN KORVA_VEN.ENTIDADE EX ON EX.ID_ENTIDADE = C.ID_ENTIDADE_EXPEDIDOR"
    "  LEFT JOIN KORVA_VEN.ENTIDADE RC ON RC.ID_ENTIDADE = C.ID_ENTIDADE_RECEBEDOR"
    "  LEFT JOIN KORVA_VEN.ENTIDADE DE ON DE.ID_ENTIDADE = C.ID_ENTIDADE_DESTINATARIO"
    "  LEFT JOIN KORVA_VEN.ENTIDADE TM ON TM.ID_ENTIDADE = C.ID_ENTIDADE_TOMADOR"
    " WHERE C.ID_CTE IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1)"
    " ORDER BY C.SERIE, C.NUMERO_DOCUMENTO");

// The company's own NF-e a trip CT-e carries that are not authorised yet.
const QString kSqlNFeNaoAutorizadaCTe = QStringLiteral(
    "SELECT C.NUMERO_DOCUMENTO CTE, N.NUMERO_DOCUMENTO NFE FROM KORVA_FIS.CTE C"
    "  JOIN KORVA_FIS.CTE_DOCUMENTO D ON D.ID_CTE = C.ID_CTE AND D.MODELO = 55"
    "  JOIN KORVA_NFE.NOTA_FISCAL N ON N.CHAVE_ACESSO = D.NFE_CHAVE_ACESSO"
    " WHERE C.ID_CTE IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1) AND NVL(N.SITUACAO, ' ') <> 'A'"
    " ORDER BY C.NUMERO_DOCUMENTO, N.NUMERO_DOCUMENTO");

// The batch number is appended to the end, so the filter must stay last. The order of Campos
// matters: enviarLoteCTe() takes the access key from the second field of each reply line.
const QString kConsultaLoteCTe = QStringLiteral(
    "/ManagerAPIWeb/cte/consulta?Campos=nprotenvio,chave,cstat,xmotivo,situacao,envemail,emailtomador,dtCancelamento,"
    "dtAutorizacao,nct,serie,nprotcanc,xmlcteautorizado&Visao=TspdCTe&Filtro=lote=");
// The encoded access key is appended by consultarCTe(), so the filter must stay last here too. At
// most one record is asked for.
const QString kConsultaChaveCTe = QStringLiteral(
    "/ManagerAPIWeb/cte/consulta?limite=1&Campos=nprotenvio,chave,cstat,motivo,situacao,envemail,emailtomador,dtCancelamento,"
    "dtAutorizacao,numero,serie&Filtro=chave=");

QStringList linhasRespostaCTe(const QString& r)
{
    // Works on a copy because replace() changes the string in place. "a\r\n\r\nb" gives the two
    // lines "a" and "b"; a reply of blanks gives an empty list.
    QStringList linhas = QString(r).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
    linhas.removeIf([](const QString& l) { return l.trimmed().isEmpty(); });
    return linhas;
}

// One block on korva_fis.cte committed at once; an error carries its text and the database's,
// on a line of their own unless the text runs straight into it.
void blocoCTe(const QString& bloco, const std::vector<QVariant>& valores, const QString& erro, bool linhaPropria = true)
{
    // The callers put the COMMIT inside the block they pass, so the change is final when this
    // returns and a later error does not take it back. Only database errors get the text prefixed;
    // others pass unchanged.
    try {
        db::mainConnection().execute(bloco, valores);
    } catch (const db::Error& e) {
        throw db::Error(erro + (linhaPropria ? kCr : QString()) + e.message());
    }
}

// The replication-mode bracket around a situation change that the database cancels.
void blocoReplicacaoCTe(const QString& atualizacao, const std::vector<QVariant>& valores, const QString& erro)
{
    // Takes a bare statement, not a block with its own COMMIT, because the commit has to happen
    // between switching replication mode on and off.
    db::Connection& c = db::mainConnection();
    try {
        c.execute(QStringLiteral("BEGIN korva.pkg_rpl.enable_replication_mode; END;"));
        c.execute(atualizacao, valores);
        c.execute(QStringLiteral("BEGIN COMMIT; END;"));
        c.execute(QStringLiteral("BEGIN korva.pkg_rpl.disable_replication_mode; END;"));
    } catch (const db::Error& e) {
        // The mode is switched off after an error too, or the session would go on working in it. A
        // failure of this second attempt is swallowed so that the first error is the one reported.
        try {
            c.execute(QStringLiteral("BEGIN korva.pkg_rpl.disable_replication_mode; END;"));
        } catch (const db::Error&) {
        }
        throw db::Error(erro.isEmpty() ? e.message() : erro + kCr + e.message());
    }
}

// Situations a resolve acts on: still at the server, verdict pending.
bool pendenteCTe(const QString& s)
{
    // An empty situation counts as pending. D, A, C and G do not, so resolverCTe() skips the
    // resolve request for them and goes straight to applying the verdict.
    return s.isEmpty() || s == QLatin1String("P") || s == QLatin1String("REGISTRADA") || s == QLatin1String("ENVIADA")
           || s == QLatin1String("REJEITADA");
}

} // namespace

// ---------------------------------------------------------------- pages and opening

PaginaCTe::PaginaCTe(TF_eDoc& gerenciador) : PaginaEDoc(gerenciador), m(std::make_unique<Estado>())
{
    // The two pages must exist before montaPagina(), which places the grids and buttons on them.
    m->TabSheetCTe = moldura().adicionaPagina(QStringLiteral("TabSheetCTe"), QStringLiteral("CTe"));
    m->TabSheetViagem = moldura().adicionaPagina(QStringLiteral("TabSheetViagem"), QStringLiteral("Viagem"));
    montaPagina();
}

void PaginaCTe::montaPagina()
{
    // The grid serves as the mark that the page is built; a second call would add every button and
    // column again.
    if (m->cxGridDBTCTeAvulso)
        return;
    criaAbasCTe();
    criaBotoesViagem();
}

std::vector<PaginaEDoc::Lista> PaginaCTe::listas()
{
    return {{QStringLiteral("cte"), m->TabSheetCTe, &m->Q_Cte, m->cxGridDBTCTeAvulso},
            {QStringLiteral("viagem"), m->TabSheetViagem, &m->Q_Viagem, m->cxGridDBTViagem}};
}

bool PaginaCTe::carregaListaRomaneio(int sequencial_romaneio, int)
{
    db::Query& q = m->Q_Viagem;
    // The number outlives this call: desfazerFaturamentoCTe() tests it for nonzero to choose how
    // an invoicing is undone.
    m->v_sequencial_romaneio_viagem = sequencial_romaneio;
    q.close();
    // Replaces the statement of the trip list itself, so the trip grid, its ticks and its handlers
    // serve the load list too.
    q.setSql(kSqlViagemCteNfeRomaneio);
    q.paramByName(QStringLiteral("sequencial_romaneio")).setAsInteger(sequencial_romaneio);
    // With the controls disabled the afterScroll handler returns at once, so opening the list does
    // not trigger a change of trip.
    q.disableControls();
    q.open();
    q.enableControls();
    g().Q_CteAfterOpen(q);
    if (!q.isEmpty())
        moldura().exibePaginaAoLado(m->TabSheetViagem, true);
    return true;
}

PaginaCTe::~PaginaCTe() = default;

bool PaginaCTe::alteraModo()
{
    alterarModoCTe(formaEmissaoSelecionadaCTe().descricao);
    return true;
}

void PaginaCTe::marcarTodos(int valor)
{
    g().marcarLista(valor);
}

bool PaginaCTe::cancelaSelecao()
{
    // The result is true on each way out that does not throw, also when the check fails, the user
    // declines or an error was logged.
    if (!verificaSelecaoCancelamentoCTe(selecionarCTe()))
        return true;
    if (ui::dialogs().confirm(QStringLiteral("Deseja realmente Cancelar esta(s) CTe(s)?"), ui::Buttons::YesNo) != ui::ModalResult::Yes)
        return true;
    try {
        g().reabreParametrosVendasCancelamento();
        g().limpaLog();
        // Puts back empty cancellation data, so a confirmation given for an earlier cancellation
        // cannot serve this one.
        g().dadosCancelamento(DadosCancelamento{});
        g().habilitaBotoesNFe(false);
        gerenciaCancelamentoCTe(selecionarCTe());
        // The selection is built again from the grid: gerenciaCancelamentoCTe() reopens the list
        // and restores the ticks, so the same CT-e are found with their new situations.
        averbarSeguroCTe(selecionarCTe());
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception& e) {
        // The endorsements of what was cancelled before the error still go.
        const QString mensagem = QString::fromUtf8(e.what());
        try {
            averbarSeguroCTe(selecionarCTe());
        } catch (const db::Abort&) {
            throw;
        } catch (const std::exception& averbacao) {
            g().exibirLog(QString::fromUtf8(averbacao.what()), ResultColor::Red);
        }
        // Reloading comes before the message so that the list shows which CT-e were cancelled, and
        // the error that stopped the run ends up as the last line of the log. The error is not
        // passed on.
        remarcarSelecaoCTe(selecionarCTe());
        g().exibirLog(QString());
        g().exibirLog(mensagem, ResultColor::Red);
    }
    return true;
}

bool PaginaCTe::imprime(bool visualiza)
{
    if (visualiza)
        previewCTe();
    else
        imprimirCTe();
    return true;
}

bool PaginaCTe::consulta(const QString& chave, double id, TRetornoManager& retorno)
{
    retorno = consultarCTe(chave, id);
    return true;
}

bool PaginaCTe::inutiliza()
{
    TF_Inutilizacao_CTe dialogo(&g());
    dialogo.showModal();
    return true;
}

// The transport documents (contract, declaration, freight letter) of the ticked CT-e, under
// key 16, in the printing library's window; then the incoming invoices of the letters.
bool PaginaCTe::documentosTransporte()
{
    try {
        db::Query& sel = selecionarCTe();
        LimpaClausulaIn(16);
        for (sel.first(); !sel.eof(); sel.next())
            InsereClausulaIn(16, sel.fieldByName(QStringLiteral("ID_CTE")).asFloat());
    } catch (const std::exception&) {
        // The printer lists what key 16 holds.
    }
    // Both lists are emptied before the window opens, so that letters of an earlier call are not
    // taken along by geraNotaEntradaCartaFrete().
    m->cartasFreteNovas.clear();
    m->cartasFreteImpressas.clear();
    if (TF_eDoc::abreDocumentosTransporte)
        TF_eDoc::abreDocumentosTransporte();
    geraNotaEntradaCartaFrete();
    return true;
}

void RegistraCTe()
{
    RegistraPaginaEDoc(QStringLiteral("cte"), [](TF_eDoc& f) { return std::make_unique<PaginaCTe>(f); });
}

PaginaCTe& cte(TF_eDoc& gerenciador)
{
    // The registration comes first so that the manager can find a maker for the page "cte".
    RegistraCTe();
    // The cast is unchecked and holds because RegistraCTe() ties the key "cte" to a PaginaCTe.
    // Registering another class under that key would break each caller.
    return static_cast<PaginaCTe&>(*gerenciador.pagina(QStringLiteral("cte")));
}


void PaginaCTe::criaAbasCTe()
{
    Estado& p = *m;
    // Builds the content of either tab. The trip variant adds the trip column and uses another
    // button name; both buttons run the same handler.
    auto lista = [&](ui::TabSheet* aba, const char* nome, db::DataSource& ds, bool viagem) {
        auto* l = new QVBoxLayout(aba);
        auto* averbar = new ui::SpeedButton(aba, viagem ? QStringLiteral("btnAverbarSeguro") : QStringLiteral("btnAverbarSeguroManual"),
                                            QStringLiteral("Averbar Seguro"));
        QObject::connect(averbar, &QAbstractButton::clicked, &g(), [this] { ui::firewall([&] { btnAverbarSeguroClick(); }); });
        l->addWidget(averbar);
        if (!viagem)
            m->btnAverbarSeguroManual = averbar;
        // From here on this local `g` hides the member function g(), so the connect above, which
        // needs the manager, has to stay before this line.
        auto* g = new ui::Grid(aba, QString::fromLatin1(nome));
        g->setDataSource(&ds);
        g->addColumn(QStringLiteral("SEL"), QStringLiteral("Sel."), ui::GridColumn::CheckBox);
        if (viagem)
            g->addColumn(QStringLiteral("ID_CTE_VIAGEM"), QStringLiteral("Viagem"));
        g->addColumn(QStringLiteral("ESPECIE"), QStringLiteral("Espécie"));
        g->addColumn(QStringLiteral("NUMERO_DOCUMENTO"), QStringLiteral("Documento"));
        g->addColumn(QStringLiteral("SERIE"), QStringLiteral("Série"));
        g->addColumn(QStringLiteral("REMETENTE"), QStringLiteral("Remetente"));
        g->addColumn(QStringLiteral("DESTINATARIO"), QStringLiteral("Destinatário"));
        g->addColumn(QStringLiteral("VALOR_PRESTACAO_SERVICO_TOTAL"), QStringLiteral("Valor Prestação"))->displayFormat = QStringLiteral("#,0.00");
        g->addColumn(QStringLiteral("VALOR_TOTAL_CARGA"), QStringLiteral("Valor Carga"))->displayFormat = QStringLiteral("#,0.00");
        g->addColumn(QStringLiteral("SITUACAO_CTE"), QStringLiteral("Situação"));
        g->addColumn(QStringLiteral("MODO"), QStringLiteral("Modo"));
        g->addColumn(QStringLiteral("NUMERO_AVERBACAO"), QStringLiteral("Averbação"));
        g->addColumn(QStringLiteral("SITUACAO_AVERBACAO"), QStringLiteral("Sit. Averbação"));
        l->addWidget(g);
        return g;
    };
    p.cxGridDBTCTeAvulso = lista(p.TabSheetCTe, "cxGridDBTCTeAvulso", p.DS_Cte, false);
    p.cxGridDBTViagem = lista(p.TabSheetViagem, "cxGridDBTViagem", p.DS_Viagem, true);
    // The statements are only assigned here. The lists open in abreCTe(), and the selection opens
    // in selecionarCTe().
    p.Q_Cte.setSql(kSqlCTeAvulso);
    p.Q_Viagem.setSql(kSqlViagemCTe);
    m->Q_CTeSelecionado.setSql(kSqlCTeSelecionado);
    // Moving to a row of another trip shows that trip's manifests on the MDF-e page; walking
    // the rows to collect the ticked ones is no move.
    p.Q_Viagem.afterScroll = [this](db::Dataset& q) {
        if (!q.controlsDisabled())
            ui::firewall([&] { Q_ViagemAfterScroll(); });
    };
    for (db::Query* q : {&p.Q_Cte, &p.Q_Viagem}) {
        // SEL is a computed column with no table field behind it. With cached updates a posted
        // tick stays in the client's rows, and it is lost when the list is reopened, which is why
        // remarcarSelecaoCTe() exists.
        q->setCachedUpdates(true);
        // A row ticked or unticked by the user: the toolbar follows the ticked CT-e's species.
        q->afterPost = [this](db::Dataset&) {
            // The flag keeps this handler quiet while remarcarSelecaoCTe() posts ticks.
            // habilitaBotoesPorEspecieCTe() calls selecionarCTe(), which closes and reopens
            // Q_CTeSelecionado, often the very set that method is walking through.
            if (!m->remarcandoCTe && ativa())
                ui::firewall([&] { habilitaBotoesPorEspecieCTe(); });
        };
    }
}

bool PaginaCTe::ativa()
{
    return moldura().paginaVisivel(m->TabSheetCTe) || moldura().paginaVisivel(m->TabSheetViagem);
}

void PaginaCTe::abreCTe(bool viagem)
{
    Moldura& mo = moldura();
    using B = Moldura::Botao;
    // Prepares the window in order: the chosen page alone, its buttons, the list, the company's
    // settings and the modes. showModal() comes last and does not return until the window closes.
    // An empty list ends with a warning and the window is not shown.
    ui::TabSheet* aba = viagem ? m->TabSheetViagem : m->TabSheetCTe;
    mo.exibePaginaSozinha(aba);
    for (B b : {B::ExportaRomaneioExcel, B::Certificados, B::TermoCompromisso, B::Comprovante})
        mo.exibeBotao(b, false);
    // "Reenvia Email" and "Exporta XML": the CT-e's mail and XML (PaginaCTeEmailXml.cpp).
    for (B b : {B::Reenvia, B::Exporta})
        mo.exibeBotao(b, true);
    mo.exibePainel(Moldura::Painel::Selecao, true);
    mo.rotuloImpressao(QStringLiteral("DACTE"));
    // "Documentos": the transport documents (contract, declaration, freight letter) of the
    // ticked CT-e, under key 16, in the printing library's window (btnDocumentosClick).
    mo.exibeBotao(B::Documentos, bool(g().abreDocumentosTransporte));
    // "Imprime" and "Preview": the DACTE of the ticked CT-e (the print facades go to it).
    for (B b : {B::Imprime, B::Preview})
        mo.exibeBotao(b, true);
    db::Query& q = viagem ? m->Q_Viagem : m->Q_Cte;
    // Closing first forces a new read when the list was already open.
    q.close();
    q.open();
    g().Q_CteAfterOpen(q);
    if (q.isEmpty()) {
        ui::dialogs().warning(viagem ? QStringLiteral("Nenhum documento eletrônico a ser gerenciado")
                                     : QStringLiteral("Nenhum documento eletrônico (Próprio) a ser gerenciado"));
        return;
    }
    // The company and CNPJ of the first row decide the settings, certificate and contingency
    // reasons for the whole session of the window, whatever company later rows have. The
    // parameters are loaded first because the lines below read from them.
    q.first();
    mo.abreParametros(q.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat());
    mo.configurarParametrosEDoc(q.fieldByName(QStringLiteral("CNPJ")).asString());
    mo.verificaVencimentoCertificado(QStringLiteral("cte"));
    mo.carregarMotivosContingencia(mo.parametros().motivosContingencia);
    carregarModosCTe();
    // The first trip's manifests on the MDF-e page beside it (opening the list has shown
    // them already, unless its row named no trip).
    if (viagem)
        Q_ViagemAfterScroll();
    mo.exibePainel(Moldura::Painel::Operacoes, true);
    mo.exibePainel(Moldura::Painel::Gerenciador, true);
    mo.exibePainel(Moldura::Painel::Impressao, false);
    mo.showModal();
}

void PaginaCTe::Q_ViagemAfterScroll()
{
    Estado& p = *m;
    // The load page lists its own trips' CT-e with its own manifests.
    if (moldura().romaneioVisivel() || !p.Q_Viagem.active() || p.Q_Viagem.isEmpty())
        return;
    // A row without a trip reads as trip 0. The manifests are loaded again only when the trip
    // differs from the last one shown, so moving between CT-e of the same trip costs no query.
    const int viagem = int(p.Q_Viagem.fieldByName(QStringLiteral("ID_CTE_VIAGEM")).asInteger());
    if (viagem == p.v_sequencial_viagem_selecionada)
        return;
    p.v_sequencial_viagem_selecionada = viagem;
    g().verificaMDFeRomaneioViagem(0, viagem);
}

void PaginaCTe::gerenciarCTe()
{
    abreCTe(false);
}

void PaginaCTe::gerenciarViagem()
{
    abreCTe(true);
}

db::Query& PaginaCTe::Q_CTeSelecionado()
{
    return m->Q_CTeSelecionado;
}

// ---------------------------------------------------------------- selection

namespace {

// The ticked rows of a CT-e list under key 1, in row order; the list keeps its row.
void marcaCTeDaLista(db::Query& lista)
{
    // A list that was never opened counts as having nothing ticked.
    if (!lista.active())
        return;
    // The row is remembered because the loop below ends past the last one.
    const db::Bookmark marca = lista.bookmark();
    lista.disableControls();
    // Gives the controls back even when a read fails halfway. It runs at the end of the function,
    // after the return to the bookmark, so that jump does not fire the change-of-trip handler
    // either.
    struct Reativa {
        db::Query& q;
        ~Reativa() { q.enableControls(); }
    } reativa{lista};
    for (lista.first(); !lista.eof(); lista.next())
        if (lista.fieldByName(QStringLiteral("SEL")).asString() == QLatin1String("1"))
            InsereClausulaIn(1, lista.fieldByName(QStringLiteral("ID_CTE")).asFloat());
    if (lista.bookmarkValid(marca))
        lista.gotoBookmark(marca);
}

} // namespace

void PaginaCTe::marcarCTeSelecionados()
{
    marcaCTeDaLista(m->Q_Cte);
}

void PaginaCTe::marcarCTeViagemSelecionados()
{
    marcaCTeDaLista(m->Q_Viagem);
}

int PaginaCTe::retornaDocumentoEmitidoForaSistema(double id_cte)
{
    // MAX over no rows is null, so a CT-e that does not exist or has no category gives 0.
    return db::mainConnection()
        .scalar(QStringLiteral("SELECT NVL(MAX(K.DOCUMENTO_EMITIDO_FORA_SISTEMA), 0) FROM KORVA_FIS.CTE C"
                               "  JOIN KORVA_FIS.CATEGORIA_CTE K ON K.ID_CATEGORIA_CTE = C.ID_CATEGORIA_CTE WHERE C.ID_CTE = :1"),
                {id_cte})
        .toInt();
}


db::Query& PaginaCTe::selecionarCTe()
{
    // Rebuilds the selection from the grid at each call. Key 1 and Q_CTeSelecionado are shared,
    // and the returned reference is that same query: a second call reopens it and puts it on the
    // first row, so it must not be called inside a loop over an earlier result. Other statements,
    // such as the freight letters and the check of NF-e, read key 1 as well and need this call
    // first.
    LimpaClausulaIn(1);
    // The CT-e tab wins whenever it is visible; in all other cases the ticks come from the trip
    // list, which also holds the CT-e of a load list.
    if (m->TabSheetCTe->tabVisible())
        marcarCTeSelecionados();
    else
        marcarCTeViagemSelecionados();
    m->Q_CTeSelecionado.close();
    m->Q_CTeSelecionado.open();
    m->Q_CTeSelecionado.first();
    return m->Q_CTeSelecionado;
}

void PaginaCTe::remarcarSelecaoCTe(db::Dataset& conjunto)
{
    // The assignment in the initialiser raises the flag and binds the reference to it in one step;
    // the destructor lowers it at each way out, also on an exception.
    struct Remarcando {
        bool& f;
        ~Remarcando() { f = false; }
    } remarcando{m->remarcandoCTe = true};
    try {
        db::Query& ativa = g().retornaQueryAtiva();
        // Reopening brings the new situations but drops the user's ticks. They are put back one by
        // one by ID_CTE, and a CT-e no longer in the list is skipped.
        ativa.close();
        ativa.open();
        g().Q_CteAfterOpen(ativa);
        for (conjunto.first(); !conjunto.eof(); conjunto.next()) {
            if (!ativa.locate(QStringLiteral("ID_CTE"), conjunto.fieldByName(QStringLiteral("ID_CTE")).value()))
                continue;
            ativa.edit();
            ativa.fieldByName(QStringLiteral("SEL")).setAsInteger(1);
            ativa.post();
        }
    } catch (const std::exception& e) {
        // Errors are only logged. Callers use this method inside their own error handling, where a
        // new exception would hide the one they are about to report.
        g().exibirLog(QString::fromUtf8(e.what()), ResultColor::Black);
    }
}

// The toolbar by the species of the last ticked CT-e: an electronic CT-e every operation,
// a paper CT only printing, nothing ticked nothing; a CT-e another system emitted may be
// cancelled.
void PaginaCTe::habilitaBotoesPorEspecieCTe()
{
    Moldura& mo = moldura();
    db::Query& sel = selecionarCTe();
    if (sel.isEmpty()) {
        g().habilitaBotoesNFe(false);
        return;
    }
    // "Last" follows the sort by series and number, not the order of ticking. With an electronic
    // CT-e and a paper one ticked, the one with the higher series and number decides.
    sel.last();
    const QString especie = sel.fieldByName(QStringLiteral("ESPECIE")).asString().trimmed();
    if (especie.compare(QLatin1String("CTe"), Qt::CaseInsensitive) == 0) {
        g().habilitaBotoesNFe(true, true);
    } else if (especie.compare(QLatin1String("CT"), Qt::CaseInsensitive) == 0) {
        // Everything is switched off first and the two print buttons are then switched on again,
        // so the order of these calls matters.
        g().habilitaBotoesNFe(false);
        mo.habilitaBotao(Moldura::Botao::Imprime, true);
        mo.habilitaBotao(Moldura::Botao::Preview, true);
        mo.habilitaBotao(Moldura::Botao::Certificados, false);
        mo.exibeBotao(Moldura::Botao::TermoCompromisso, false);
    } else {
        g().habilitaBotoesNFe(false);
    }
    // Comes after the choice by species, so it enables the cancellation even where that choice had
    // switched it off.
    if (sel.fieldByName(QStringLiteral("DOCUMENTO_EMITIDO_FORA_SISTEMA")).asInteger() == 1)
        mo.habilitaBotao(Moldura::Botao::Cancela, true);
    sel.first();
}

// ---------------------------------------------------------------- modes and status

void PaginaCTe::carregarModosCTe()
{
    // The position in this list is the mode number used elsewhere: formaEmissaoSelecionadaCTe()
    // and validarStatusCTe() map 0 to 3 by it, and position 1 is tested as FS-DA in several
    // places. Reordering the items needs all of those changed.
    moldura().preencheModos({QStringLiteral("Normal"), QStringLiteral("FS-DA"), QStringLiteral("SVC-RS"), QStringLiteral("SVC-SP")});
    // FS-DA unavailable for a company that does not allow it, as in the NF-e list.
    g().desabilitarItemCombo(1, true);
}

TFormaEmissao PaginaCTe::formaEmissaoSelecionadaCTe()
{
    TFormaEmissao f;
    // Position 0, or no valid position, keeps the defaults of TFormaEmissao.
    // resolverCTeSelecionados() compares that code with 1 for the normal mode.
    switch (moldura().modoAtual()) {
    case 1: f.codigo = 5; f.descricao = QStringLiteral("FS-DA"); break;
    case 2: f.codigo = 7; f.descricao = QStringLiteral("SVC-RS"); break;
    case 3: f.codigo = 8; f.descricao = QStringLiteral("SVC-SP"); break;
    default: break;
    }
    return f;
}

void PaginaCTe::setarFormaEmissaoCTe(double id_cte, QString& descricaoFormaEmissao)
{
    const TFormaEmissao f = formaEmissaoSelecionadaCTe();
    descricaoFormaEmissao = f.descricao;
    const bool fsda = f.codigo == 5;
    // The date and reason of the contingency are filled for FS-DA alone. For other modes the CASE
    // gives null and a null reason is bound, so going back to another mode erases what an earlier
    // contingency left.
    blocoCTe(QStringLiteral("BEGIN UPDATE korva_fis.cte SET forma_emissao = :1, contingencia_data = CASE WHEN :2 = 1 THEN SYSDATE END,"
                            " contingencia_justificativa = :3 WHERE id_cte = :4; COMMIT; END;"),
             {int(f.codigo), fsda ? 1 : 0, fsda ? QVariant(g().motivoContingenciaSelecionado()) : QVariant(), id_cte},
             QStringLiteral("Problemas ao setar a forma de Emissão do CTe! "), false);
}

QString PaginaCTe::retornaModoCTe()
{
    Moldura& mo = moldura();
    const QString r = mo.cliente().get(QStringLiteral("/ManagerAPIWeb/cte/modo?getconfig"));
    edoc::validaException(r, mo.delimitador());
    const QString maiusculo = r.toUpper();
    // Any reply that does not name FSDA gives "NORMAL" and leaves the window's fields untouched.
    // Only for FSDA are the environment, the confirmed mode and the reason field set.
    if (!maiusculo.contains(QLatin1String("MODOOPERACAO=FSDA")))
        return QStringLiteral("NORMAL");
    // The position is found in the upper-case copy, and the single character after the nine of
    // "AMBIENTE=" is read: "Ambiente=2" shows "Homologação", and any other character or a missing
    // entry shows "Produção".
    const qsizetype a = maiusculo.indexOf(QLatin1String("AMBIENTE="));
    mo.exibeAmbiente(a >= 0 && r.mid(a + 9, 1) == QLatin1String("2") ? QStringLiteral("Homologação") : QStringLiteral("Produção"));
    mo.defineModoConfirmado(1);
    mo.exibeMotivoContingencia(true);
    return QStringLiteral("CONTINGENCIA");
}

void PaginaCTe::alterarModoCTe(const QString& modo)
{
    Moldura& mo = moldura();
    try {
        g().limpaLog();
        g().exibirLog(QStringLiteral("Solicitando alteração de modo ..."));
        // The manager takes the names without hyphens: "SVC-RS" is sent as "SVCRS".
        const QString r = mo.cliente().get(QStringLiteral("/ManagerAPIWeb/cte/modo?Modo=")
                                        + QString::fromLatin1(edoc::CodificaValor(QString(modo).remove(u'-').trimmed())));
        g().exibirLog(QStringLiteral("recuperando retorno ..."));
        edoc::validaException(r, mo.delimitador());
        // The mode is confirmed only after the reply has been accepted and, outside FS-DA, the
        // status has been consulted. An error in between goes to the handler below, and the new
        // mode is not confirmed.
        mo.validarModo(r);
        if (mo.modoAtual() != 1)
            consultarStatusServicoCTe();
        mo.confirmaModo();
        if (modo.toUpper() != QLatin1String("FS-DA")) {
            mo.exibeMotivoContingencia(false);
            ui::dialogs().information(QStringLiteral("Modo de Emissão alterado com sucesso para ") + modo);
        } else {
            mo.exibeMotivoContingencia(true);
            ui::dialogs().information(QStringLiteral("Modo de Emissão alterado com sucesso para Contingência ") + modo + kCr
                                      + QStringLiteral("Informe o Motivo da Contingência."));
        }
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception& e) {
        g().exibirLog(QString::fromUtf8(e.what()), ResultColor::Red);
        ui::dialogs().error(QStringLiteral("Problemas ao alterar Modo! Verifique a mensagem em vermelho no campo Progresso!") + kCr
                            + QString::fromUtf8(e.what()));
    }
}

void PaginaCTe::consultarStatusServicoCTe()
{
    Moldura& mo = moldura();
    try {
        mo.consultaStatus([&] {
            mo.exibirLog(QStringLiteral("Consultando Status do Serviço..."));
            const QString r = mo.cliente().get(QStringLiteral("/ManagerAPIWeb/cte/status"));
            // After an expired certificate the button comes back after the cool-down too.
            if (!mo.verificaCertificadoVencido(r)) {
                edoc::validaException(r, mo.delimitador());
                validarStatusCTe(r);
                mo.limpaLog();
            }
        });
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception& e) {
        // Raises any failure again as db::Error with the same text. enviarCTe() and
        // gerenciaCancelamentoCTe() depend on this: a status that cannot be read stops them before
        // a request is made for a document.
        throw db::Error(QString::fromUtf8(e.what()));
    }
}

void PaginaCTe::validarStatusCTe(const QString& retorno)
{
    Moldura& mo = moldura();
    const edoc::StatusManager st = edoc::lerStatusManager(retorno);
    mo.exibeAmbiente(st.ambiente);
    mo.exibeScan(st.scan);
    mo.exibeSefaz(st.normal);
    // "MODOATUAL=" has ten characters, and the ten after it are searched: "MODOATUAL=SVCRS" leaves
    // "SVCRS" and chooses position 2. The local `m` hides the page's state inside this method.
    const qsizetype m = retorno.indexOf(QLatin1String("MODOATUAL="));
    const QString trecho = m < 0 ? QString() : retorno.mid(m + 10, 10).toUpper();
    QString modo;
    if (trecho.contains(QLatin1String("NORMAL")))
        modo = trecho.mid(trecho.indexOf(QLatin1String("NORMAL")), 6);
    else if (trecho.contains(QLatin1String("FSDA")))
        modo = QStringLiteral("FSDA");
    else if (trecho.contains(QLatin1String("SVCRS")))
        modo = QStringLiteral("SVCRS");
    else if (trecho.contains(QLatin1String("SVCSP")))
        modo = QStringLiteral("SVCSP");
    modo = modo.trimmed();
    // A reply without a known mode changes nothing in the box, and the position already chosen is
    // the one confirmed below.
    if (modo == QLatin1String("NORMAL"))
        mo.escolheModo(0);
    else if (modo == QLatin1String("FSDA"))
        mo.escolheModo(1);
    else if (modo == QLatin1String("SVCRS"))
        mo.escolheModo(2);
    else if (modo == QLatin1String("SVCSP"))
        mo.escolheModo(3);
    mo.confirmaModo();
    mo.exibeMotivoContingencia(mo.modoAtual() == 1);
}

// ---------------------------------------------------------------- send

bool PaginaCTe::verificaSelecaoEnvioCTe(const QString& operacao)
{
    Moldura& mo = moldura();
    // Looks at the selection as it stands and does not build it, so selecionarCTe() must have run.
    // The checks do not stop at the first failure: each problem gives its own warning and the
    // result is false if one of them failed.
    db::Query& sel = m->Q_CTeSelecionado;
    const bool envio = operacao == QLatin1String("E");
    bool ok = true;
    if (!sel.active() || sel.isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Atenção! Selecione um CTe para prosseguir! "));
        ok = false;
    }
    bool fora = false;
    if (sel.active())
        for (sel.first(); !sel.eof(); sel.next()) {
            const QString s = sel.fieldByName(QStringLiteral("SITUACAO")).asString();
            // Sending needs situation D and resolving needs P, and in both cases the CT-e must be
            // closed. One CT-e outside the rule refuses the whole selection.
            if (s != (envio ? QLatin1String("D") : QLatin1String("P")) || sel.fieldByName(QStringLiteral("FECHADO")).asInteger() == 0)
                fora = true;
        }
    if (fora) {
        ui::dialogs().warning(envio ? QStringLiteral("Atenção! Somente é permitido enviar CTe fechado e em Digitação!") + kCr
                                          + QStringLiteral("Utilize o botão resolver caso tenha CTe em Processamento.")
                                    : QStringLiteral("Atenção! Somente é permitido resolver CTe em Processamento!") + kCr
                                          + QStringLiteral("Utilize o botão enviar caso tenha CTe em Digitação."));
        ok = false;
    }
    // Every ticked trip CT-e: its NF-e must be authorised first.
    if (envio && mo.paginaCorrente(m->TabSheetViagem) && sel.active() && !sel.isEmpty()) {
        // The statement reads key 1, so it covers the ticked CT-e. It lists the pairs of CT-e and
        // NF-e, so one CT-e can fill several lines of the warning.
        db::Query nfe(kSqlNFeNaoAutorizadaCTe);
        nfe.open();
        if (!nfe.isEmpty()) {
            QStringList linhas;
            for (nfe.first(); !nfe.eof(); nfe.next())
                linhas << QStringLiteral("CTe ") + nfe.fieldByName(QStringLiteral("CTE")).asString() + QStringLiteral(" - NFe ")
                              + nfe.fieldByName(QStringLiteral("NFE")).asString();
            ui::dialogs().warning(QStringLiteral("Atenção! O(s) CTe(s) possuem NFe(s) que ainda não foram Autorizadas!") + kCr
                                  + QStringLiteral("Verifique: ") + kCr + linhas.join(kCr));
            ok = false;
        }
    }
    if (envio && formaEmissaoSelecionadaCTe().codigo == 5 && g().motivoContingenciaSelecionado().trimmed().isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Atenção! Informe o motivo da Contingência para prosseguir! "));
        ok = false;
    }
    // The loop above leaves the query past its end; the caller gets it back on the first row.
    if (sel.active())
        sel.first();
    return ok;
}

void PaginaCTe::enviarCTe(db::Query& ctes)
{
    if (!verificaSelecaoEnvioCTe(QStringLiteral("E")))
        return;
    try {
        // The order is fixed: the status first, so that a stopped service ends the attempt before
        // a batch is built; then the batch, the insurance of what was authorised, and last the
        // reload with the ticks restored.
        if (!ctes.isEmpty())
            consultarStatusServicoCTe();
        g().limpaLog();
        TRetornoManager retorno;
        enviarLoteCTe(ctes, retorno);
        g().exibirLog(QString());
        averbarSeguroCTe(ctes);
        remarcarSelecaoCTe(ctes);
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception& e) {
        // Reloads the list after a failure too, because some CT-e may already have changed their
        // situation by then.
        remarcarSelecaoCTe(ctes);
        g().exibirLog(QString::fromUtf8(e.what()), ResultColor::Red);
    }
}

void PaginaCTe::enviarLoteCTe(db::Query& ctes, TRetornoManager& retorno)
{
    Moldura& mo = moldura();
    // Refuses the batch when the manager numbers documents by itself. Each line of the settings is
    // split at "="; a line "NumeroAutomatico=1" raises the error, whatever its letter case.
    const QString config = mo.cliente().get(QStringLiteral("/ManagerAPIWeb/cte/modo?GetConfig=1"));
    for (const QString& l : linhasRespostaCTe(config))
        if (l.section(u'=', 0, 0).trimmed().compare(QLatin1String("NumeroAutomatico"), Qt::CaseInsensitive) == 0
            && l.section(u'=', 1).trimmed() == QLatin1String("1"))
            throw db::Error(QStringLiteral("Atenção! Operação não permitida!\r    O ducumento CT-e está com numeração\r      "
                                           "automática ativa no ManagerEdoc."));
    g().exibirLog(QStringLiteral("Montando lote de envio CTe..."));
    QStringList lote;
    // Fills the head of the batch and returns its number, which is used after sending to fetch the
    // verdicts of this batch alone.
    const double numeroLote = edoc::montarLoteCTe(lote, mo.parametros().versaoCteModal);
    lote << QStringLiteral("Formato=tx2");
    m->geradorCTe.log = [this](const QString& t, edoc::GeradorTX2CTe::Cor c) {
        g().exibirLog(t, c == edoc::GeradorTX2CTe::Cor::Vermelho ? ResultColor::Red : ResultColor::Black);
    };
    // The secret is read from the installation settings only when the company sends the hash;
    // otherwise an empty hash is handed to montarCTe().
    const QString csrt = mo.parametros().enviaHashRespTecnico == 1 ? ConfiguracaoInstalacao(QStringLiteral("CSRT_RESP_TECNICO")) : QString();
    QList<double> ids;
    for (ctes.first(); !ctes.eof(); ctes.next()) {
        const QString numero = ctes.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString();
        const double id = ctes.fieldByName(QStringLiteral("ID_CTE")).asFloat();
        // A CT-e that fails the check is left out and the others still go.
        if (!m->geradorCTe.validarTagsCTe(numero, id))
            continue;
        TCTe cte;
        cte.id_cte = int(id);
        // This commits at once, so the CT-e keeps the chosen mode even if the batch later fails to
        // go out.
        setarFormaEmissaoCTe(id, cte.descricaoFormaEmissao);
        const QString chave = ctes.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString();
        const edoc::TX2CTe tx2 = m->geradorCTe.montarCTe(id, mo.parametros().enviaHashRespTecnico == 1 ? edoc::hashCSRTCTe(csrt, chave)
                                                                                                    : QString());
        lote << tx2.linhas;
        // The id is noted after its text has been built, so the list holds just the CT-e that are
        // really in the batch.
        ids << id;
        g().exibirLog(QStringLiteral("CTe ") + numero + QStringLiteral(" adicionado ao lote."));
    }
    // Nothing passed the checks: no request at all.
    if (ids.isEmpty()) {
        g().exibirLog(QStringLiteral("Nenhum CTe adicionado ao lote: nada foi enviado. Verifique as mensagens acima."), ResultColor::Red);
        return;
    }
    // In processing once the whole batch is built: a CT-e whose text failed is still typing.
    for (double id : ids)
        setarSituacaoCTeProcessamento(id);
    g().exibirLog(QStringLiteral("Enviando Lote...aguardando retorno da SEFAZ"));
    // The CT-e are already committed as P at this point. If the request or the consultation fails,
    // they stay in P, which is the situation the resolve operation accepts.
    const QString resposta = mo.cliente().post(QStringLiteral("/ManagerAPIWeb/cte/envia"), {{QStringLiteral("arquivo"), lote.join(u'\n')}});
    edoc::validaException(resposta, mo.delimitador());
    const QString consulta = mo.cliente().get(kConsultaLoteCTe + QString::number(numeroLote, 'f', 0));
    edoc::validaException(consulta, mo.delimitador());
    // Read again because the situations were changed above; key 1 is unchanged, so the same CT-e
    // come back for the search by access key.
    ctes.close();
    ctes.open();
    const QString modo = formaEmissaoSelecionadaCTe().descricao;
    for (const QString& linha : linhasRespostaCTe(consulta)) {
        double id = 0;
        try {
            // The access key is the second field because kConsultaLoteCTe asks for nprotenvio
            // first and chave second. A line whose key is not in the selection is passed over.
            const QString chave = linha.section(mo.delimitador(), 1, 1).trimmed();
            if (chave.isEmpty() || !ctes.locate(QStringLiteral("CHAVE_ACESSO"), chave))
                continue;
            id = ctes.fieldByName(QStringLiteral("ID_CTE")).asFloat();
            TRetornoManager r;
            const bool registrou = edoc::registroContingencia(modo, linha);
            edoc::lerRetornoConsulta(linha, mo.delimitador(), id, edoc::AbaRetorno::CTe, r);
            r.id_documento = id;
            edoc::aplicaRegistroContingencia(r, modo, registrou);
            r.descricaoFormaEmissao = modo;
            if (r.numero_documento.isEmpty())
                r.numero_documento = ctes.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString();
            // With false, a verdict D is neither discarded at the manager nor written: the CT-e
            // stays in P with its XML stored, and the user goes on through the resolve operation.
            atualizarSituacaoCTe(r, false);
            exibirRetornoCTe(r);
            // Only the last verdict processed reaches the caller.
            retorno = r;
        } catch (const db::Abort&) {
            throw;
        } catch (const std::exception& e) {
            // An id other than 0 means the line had been matched to a CT-e, so its emission mode
            // is written once more. A failure of that is ignored, and the first error is logged
            // before the loop goes on to the next line.
            if (id != 0) {
                try {
                    QString descricao;
                    setarFormaEmissaoCTe(id, descricao);
                } catch (const std::exception&) {
                }
            }
            g().exibirLog(QString::fromUtf8(e.what()), ResultColor::Red);
        }
    }
}

// ---------------------------------------------------------------- results

TRetornoManager PaginaCTe::consultarCTe(const QString& chave, double id_cte)
{
    Moldura& mo = moldura();
    const QString r = mo.cliente().get(kConsultaChaveCTe + QString::fromLatin1(edoc::CodificaValor(chave)));
    edoc::validaException(r, mo.delimitador());
    TRetornoManager retorno;
    // value(0) gives an empty text when the reply has no line, so an empty reply does not fail on
    // the index. The id comes from the caller, not from the reply.
    edoc::lerRetornoConsulta(linhasRespostaCTe(r).value(0), mo.delimitador(), id_cte, edoc::AbaRetorno::CTe, retorno);
    retorno.id_documento = id_cte;
    return retorno;
}

void PaginaCTe::atualizarSituacaoCTe(const TRetornoManager& r, bool descartar)
{
    // The XML is stored before the situation, whatever the verdict. If storing it raises an error,
    // the situation is not touched.
    gravarXMLCTe(r);
    const double id = r.id_documento;
    if (r.situacao == QLatin1String("A"))
        setarSituacaoCTeAutorizado(r);
    else if (r.situacao == QLatin1String("G"))
        setarSituacaoCTeDenegado(id);
    else if (r.situacao == QLatin1String("C"))
        setarSituacaoCTeCancelado(r.chaveAcesso, QStringLiteral("R"), id);
    else if (r.situacao == QLatin1String("P"))
        setarSituacaoCTeProcessamento(id);
    else if (r.situacao == QLatin1String("D") && descartar) {
        // The manager discards first. If that fails, the exception leaves the situation as it was,
        // so the CT-e does not return to typing while the manager still holds it.
        descartarCTe(r.chaveAcesso);
        setarSituacaoCTeDigitacao(id);
    }
}

void PaginaCTe::gravarXMLCTe(const TRetornoManager& r)
{
    Moldura& mo = moldura();
    QString xml = r.xmlDestinatario;
    // The XML that came with the verdict is preferred and the manager is asked only without one. A
    // failed request counts as no XML, and an empty result leaves the stored text alone instead of
    // erasing it.
    if (xml.trimmed().isEmpty()) {
        try {
            xml = mo.cliente().get(QStringLiteral("/ManagerAPIWeb/cte/xml?ChaveNota=") + QString::fromLatin1(edoc::CodificaValor(r.chaveAcesso)));
            // An exception reply is no XML: the one stored stays.
            if (xml.contains(QLatin1String("EXCEPTION"), Qt::CaseInsensitive))
                xml.clear();
        } catch (const db::Abort&) {
            throw;
        } catch (const std::exception&) {
            xml.clear();
        }
    }
    if (xml.trimmed().isEmpty())
        return;
    try {
        db::Query q(QStringLiteral("UPDATE korva_fis.cte SET arquivo_cte = :xml WHERE id_cte = :id"));
        q.paramByName(QStringLiteral("xml")).setAsClob(xml);
        q.paramByName(QStringLiteral("id")).setAsFloat(r.id_documento);
        q.execSQL();
    } catch (const db::Error& e) {
        throw db::Error(QStringLiteral("Problemas ao setar o XML no CTe!") + kCr + e.message());
    }
}

void PaginaCTe::exibirRetornoCTe(const TRetornoManager& r)
{
    const QString base = QStringLiteral("CTe: ") + r.numero_documento + QStringLiteral(" : Resultado: ");
    // A CT-e in P under FS-DA is shown in green, unlike other CT-e in P, which are red with the
    // return code in front: in contingency this is the expected result.
    if (r.situacao == QLatin1String("C") || (r.situacao == QLatin1String("P") && r.descricaoFormaEmissao == QLatin1String("FS-DA"))) {
        g().exibirLog(base + r.descricaoRetorno, ResultColor::Green);
        return;
    }
    const QString linha = base + r.codigoRetorno.trimmed() + QStringLiteral("  ") + r.descricaoRetorno;
    if (r.situacao == QLatin1String("P") || r.situacao == QLatin1String("D") || r.situacao == QLatin1String("G"))
        g().exibirLog(linha, ResultColor::Red);
    else if (r.situacao == QLatin1String("A"))
        g().exibirLog(linha, ResultColor::Green);
    else
        g().exibirLog(linha, ResultColor::Black);
}

void PaginaCTe::setarSituacaoCTeProcessamento(double id_cte)
{
    blocoCTe(QStringLiteral("BEGIN UPDATE korva_fis.cte SET situacao = 'P', usuario_transmissao = :1 WHERE id_cte = :2; COMMIT; END;"),
             {UsuarioAtual().trimmed(), id_cte}, QStringLiteral("Problemas ao setar a CTe em processamento"));
}

void PaginaCTe::setarSituacaoCTeDigitacao(double id_cte)
{
    // Returning to typing also resets the emission mode to 1, so a mode chosen for the failed
    // attempt does not stay on the CT-e.
    blocoCTe(QStringLiteral("BEGIN UPDATE korva_fis.cte SET situacao = 'D', forma_emissao = 1 WHERE id_cte = :1; COMMIT; END;"), {id_cte},
             QStringLiteral("Problemas ao setar a CTe em digitação"));
}

void PaginaCTe::setarSituacaoCTeAutorizado(const TRetornoManager& r)
{
    if (r.situacao != QLatin1String("A"))
        return;
    // The date travels as text and must have the form day/month/year with a 24-hour time; text in
    // another form makes TO_DATE fail and the error carries the message given here.
    blocoCTe(QStringLiteral("BEGIN UPDATE korva_fis.cte SET situacao = 'A', data_autorizacao = TO_DATE(:1, 'dd/MM/YYYY HH24:MI:ss'),"
                            " numero_protocolo = :2 WHERE id_cte = :3; COMMIT; END;"),
             {r.dataAutorizacao, r.protocolo, r.id_documento}, QStringLiteral("Problemas ao setar a CTe para Autorizada"));
}

void PaginaCTe::setarSituacaoCTeDenegado(double id_cte)
{
    // The situation is written and committed in replication mode first, and the package then does
    // its part with 'G' in a block of its own. An error in the second step leaves the first one in
    // place.
    blocoReplicacaoCTe(QStringLiteral("UPDATE korva_fis.cte SET situacao = 'G' WHERE id_cte = :1"), {id_cte}, QString());
    blocoCTe(QStringLiteral("BEGIN korva_fis.pkg_cte.cancelar_cte(:1, SYSDATE, 'G'); COMMIT; END;"), {id_cte}, QString(), false);
}

void PaginaCTe::setarSituacaoCTeCancelado(const QString& chave, const QString& tipo, double id_cte)
{
    // The date starts empty and stays so when the consultation fails; the NVL in the statement
    // then uses the database's current time. A cancellation XML that was not obtained is stored as
    // null.
    QString data;
    try {
        data = consultarCTe(chave, id_cte).dataCancelamento;
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception&) {
    }
    const QString xml = buscarXMLCancelamentoCTe(chave);
    blocoReplicacaoCTe(QStringLiteral("UPDATE korva_fis.cte SET situacao = 'C', xml_cancelamento = :1,"
                                      " data_cancelamento = NVL(TO_DATE(:2, 'dd/MM/YYYY HH24:MI:ss'), SYSDATE) WHERE id_cte = :3"),
                       {xml.isEmpty() ? QVariant() : QVariant(xml), data.isEmpty() ? QVariant() : QVariant(data), id_cte},
                       QStringLiteral("Problemas ao setar a CTe Cancelado"));
    // "R" is passed for a cancellation found in a verdict. cancelarCTe() passes "N", because
    // executarCancelamentoCTe() has already run this same package call there.
    if (tipo == QLatin1String("R"))
        blocoCTe(QStringLiteral("BEGIN korva_fis.pkg_cte.cancelar_cte(:1, SYSDATE, 'C'); COMMIT; END;"), {id_cte},
                 QStringLiteral("Problemas ao setar a CTe Cancelado"));
}

QString PaginaCTe::buscarXMLCancelamentoCTe(const QString& chave)
{
    Moldura& mo = moldura();
    try {
        const QString r = mo.cliente().get(QStringLiteral("/ManagerAPIWeb/cte/consulta?limite=1&Campos=xmlctecancelamento&Visao=TspdCTe&Filtro=chave=")
                                        + QString::fromLatin1(edoc::CodificaValor(chave)));
        edoc::validaException(r, mo.delimitador());
        return edoc::extrairProcEventoCTe(r);
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception&) {
        // Any failure gives an empty text: the lack of the XML must not stop the cancellation from
        // being written.
        return QString();
    }
}

// ---------------------------------------------------------------- resolve and discard

void PaginaCTe::resolverCTeSelecionados(db::Query& ctes)
{
    try {
        g().limpaLog();
        // Checked before the selection, so in another mode just this one warning appears and no
        // request is made.
        if (formaEmissaoSelecionadaCTe().codigo != 1) {
            ui::dialogs().warning(QStringLiteral("Atenção! Somente é possível utilizar o Resolve no modo Normal!"));
            return;
        }
        if (!verificaSelecaoEnvioCTe(QStringLiteral("R")))
            return;
        if (!ctes.isEmpty())
            consultarStatusServicoCTe();
        for (ctes.first(); !ctes.eof(); ctes.next()) {
            // resolverCTe() logs its own errors, so a CT-e that fails does not stop the ones after
            // it.
            resolverCTe(int(ctes.fieldByName(QStringLiteral("ID_CTE")).asInteger()),
                        ctes.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString().trimmed(),
                        ctes.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString());
            g().exibirLog(QString());
        }
        averbarSeguroCTe(ctes);
        remarcarSelecaoCTe(ctes);
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception& e) {
        remarcarSelecaoCTe(ctes);
        g().exibirLog(QString::fromUtf8(e.what()), ResultColor::Red);
    }
}

TRetornoManager PaginaCTe::resolverCTe(int id_cte, const QString& chave, const QString& numero)
{
    Moldura& mo = moldura();
    TRetornoManager r;
    try {
        g().exibirLog(QStringLiteral("Consultando CTe ..."));
        // Asks for the situation first. A pending CT-e is resolved and consulted again; one with a
        // final verdict goes directly to the update below, where D discards it at the manager and
        // returns it to typing.
        r = consultarCTe(chave, id_cte);
        if (pendenteCTe(r.situacao)) {
            g().exibirLog(QStringLiteral("Setando parâmetros ..."));
            g().exibirLog(QStringLiteral("Resolvendo CTe..."));
            QString resposta;
            bool resolvido = false;
            try {
                resposta = mo.cliente().post(QStringLiteral("/ManagerAPIWeb/cte/resolve"), {{QStringLiteral("chaveNota"), chave}});
                if (edoc::verificaServicoParalisado(resposta, [this](const QString& t) { g().exibirLog(t, ResultColor::Red); }))
                    db::abort();   // the service is stopped: the CT-e stays in processing
                edoc::validaException(resposta, mo.delimitador());
                resolvido = true;
            } catch (const db::Abort&) {
                // Reached when the service is stopped. Returning from here skips the update, so
                // nothing is written and the CT-e stays in P.
                return r;
            } catch (const std::exception& e) {
                const QString mensagem = QString::fromUtf8(e.what());
                if (mensagem.contains(QLatin1String("EspdManCTeHandleNotFoundException"))) {
                    // The server holds no such CT-e: it was never sent, it is typing again.
                    setarSituacaoCTeDigitacao(id_cte);
                    // Leaves for the outer handler, which logs the message in red and returns. The
                    // update below is skipped, so the situation D just written stands.
                    throw;
                }
                // SEFAZ may have authorised it meanwhile: the situation is asked again and
                // written only when it is known; otherwise it stays in processing.
                g().exibirLog(mensagem, ResultColor::Red);
                // The refusal text and two functions are handed over: one consults the CT-e again,
                // the other tells whether a situation is still pending. Its result replaces the
                // first verdict and is what gets applied below.
                r = situacaoAposResolveRecusado(
                    mensagem, [&] { return consultarCTe(chave, id_cte); }, [](const QString& s) { return pendenteCTe(s); });
            }
            // Resolved: the server's verdict is consulted again.
            if (resolvido)
                r = consultarCTe(chave, id_cte);
        } else if (r.descricaoRetorno.isEmpty()) {
            r.descricaoRetorno = QStringLiteral("CTe Resolvido, faça as correções e transmita novamente");
        }
        if (r.numero_documento.isEmpty())
            r.numero_documento = numero;
        g().exibirLog(QStringLiteral("Processando retorno..."));
        // With true a verdict D is acted on, unlike in the batch send.
        atualizarSituacaoCTe(r, true);
        exibirRetornoCTe(r);
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception& e) {
        g().exibirLog(QString::fromUtf8(e.what()), ResultColor::Red);
    }
    return r;
}

void PaginaCTe::descartarCTe(const QString& chave)
{
    Moldura& mo = moldura();
    QString r;
    try {
        r = mo.cliente().post(QStringLiteral("/ManagerAPIWeb/cte/descarta"), {{QStringLiteral("chaveNota"), chave}});
        edoc::validaException(r, mo.delimitador());
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception& e) {
        // The server no longer has the CT-e: nothing to discard.
        const QString naoEncontrado = QStringLiteral("não foi encontrad");
        if (r.contains(naoEncontrado) || QString::fromUtf8(e.what()).contains(naoEncontrado))
            return;
        throw db::Error(QStringLiteral("Problemas ao descartar CTe do Manager e-Doc!") + QString::fromUtf8(e.what()));
    }
}

// ---------------------------------------------------------------- cancellation

bool PaginaCTe::verificaSelecaoCancelamentoCTe(db::Query& ctes)
{
    g().setVTipoDocumentoCancelamento(QStringLiteral("0"));
    // All the CT-e that are not authorised are named in one warning, and a single one refuses the
    // whole selection. An empty selection passes this loop untouched and gets its own warning
    // below.
    QStringList naoAutorizadas;
    for (ctes.first(); !ctes.eof(); ctes.next())
        if (ctes.fieldByName(QStringLiteral("SITUACAO")).asString() != QLatin1String("A"))
            naoAutorizadas << ctes.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString();
    if (!naoAutorizadas.isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Não é permitido o cancelamento da(s) CTe(s) ") + naoAutorizadas.join(QStringLiteral(", "))
                              + QStringLiteral(" pois somente é permitido o cancelamento de CTe Autorizadas! "));
        return false;
    }
    if (ctes.isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Atenção! Selecione uma CTe para prosseguir! "));
        return false;
    }
    ctes.first();
    return true;
}

QString PaginaCTe::validaRetornoCancelamentoCTe(const QString& retorno, double id_cte)
{
    Q_UNUSED(id_cte);
    const QString d = g().delimitador();
    // With "|" as the delimiter, "123|101|Cancelamento homologado" gives the code "101" and the
    // message "Cancelamento homologado". A reply without delimiters gives an empty code, which
    // cancelarCTe() treats as a refusal, and the whole reply becomes the message.
    const QString codigo = retorno.section(d, 1, 1).trimmed();
    g().setMensagemCancelamento(retorno.section(d, 2).trimmed());
    if (g().mensagemCancelamento().isEmpty())
        g().setMensagemCancelamento(retorno.trimmed());
    return codigo;
}

namespace {

// The cancellation record of a CT-e: protocol (none for one emitted outside the system),
// justification, user and the situation C, inside the caller's transaction.
void gravaCancelamentoCTe(double id_cte, const QString& protocolo, const QString& justificativa)
{
    db::mainConnection().execute(QStringLiteral("UPDATE korva_fis.cte SET numero_protocolo_cancelamento = :1,"
                                                " justificativa_cancelamento = :2, usuario_cancelamento = :3, situacao = 'C'"
                                                " WHERE id_cte = :4"),
                                 {protocolo.isEmpty() ? QVariant() : QVariant(protocolo), justificativa, UsuarioAtual().trimmed(), id_cte});
}

} // namespace

// A title worth 1000 with 400 still open has 600 received and blocks the cancellation; with all
// 1000 open it does not. One such title is enough. A null open amount counts as 0, that is, as
// fully received.
bool PaginaCTe::cteComTituloRecebido(double id_cte)
{
    // The amount received of a title is its value less what is still open today.
    return db::mainConnection()
               .scalar(QStringLiteral("SELECT COUNT(*) FROM korva_fis.cte_titulo_receber CT JOIN korva_fin.titulo_receber T"
                                      " ON T.SEQUENCIAL_TITULO_RECEBER = CT.SEQUENCIAL_TITULO_RECEBER"
                                      " WHERE CT.ID_CTE = :1"
                                      "   AND T.VALOR - NVL(korva_fin.pkg_titulo_receber.valor_aberto(T.SEQUENCIAL_TITULO_RECEBER, SYSDATE), 0) > 0"),
                       {id_cte})
               .toInt()
           > 0;
}

void PaginaCTe::cancelarCTe(const QString& chave, double id_cte, const QString& numero)
{
    Moldura& mo = moldura();
    db::Query cte(QStringLiteral("SELECT C.SITUACAO, NVL(K.DOCUMENTO_EMITIDO_FORA_SISTEMA, 0) FORA_SISTEMA,"
                                 "       KORVA.SO_NUMERO(E.CGC) CNPJ, NVL(ES.FUSO_HORARIO, '-03:00') FUSO"
                                 "  FROM KORVA_FIS.CTE C LEFT JOIN KORVA_FIS.CATEGORIA_CTE K ON K.ID_CATEGORIA_CTE = C.ID_CATEGORIA_CTE"
                                 "  LEFT JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = C.CODIGO_EMPRESA"
                                 "  LEFT JOIN KORVA_MAT.ESTADO ES ON ES.UF = E.UF"
                                 " WHERE C.ID_CTE = :id_cte"));
    // The situation is read again from the database instead of being taken from the list, which
    // may be older than a change made elsewhere.
    cte.paramByName(QStringLiteral("id_cte")).setAsFloat(id_cte);
    cte.open();
    if (cte.isEmpty() || cte.fieldByName(QStringLiteral("SITUACAO")).asString() != QLatin1String("A")) {
        ui::dialogs().warning(QStringLiteral("Atenção! Somente é permitido cancelar uma CTe na situação \"Autorizada\"!"));
        return;
    }
    QString situacaoMDFe;
    if (g().existeMDFeAtivo(id_cte, 0, &situacaoMDFe)) {
        ui::dialogs().warning(QStringLiteral("Atenção! O CTe não poderá ser cancelado pois está ligado a um MDFe que está com a situação \"")
                              + situacaoMDFe + QStringLiteral("\"!"));
        return;
    }
    if (cteComTituloRecebido(id_cte)) {
        ui::dialogs().warning(QStringLiteral("Atenção! O CTe não poderá ser cancelado pois existe titulo receber baixado. Por favor cancele a"
                                             " baixa do Titulo se quiser continuar o Cancelamento!"));
        return;
    }
    g().setMensagemCancelamento({});
    // The data must have been stored in the manager beforehand, as gerenciaCancelamentoCTe() does;
    // without a confirmation the method ends silently.
    if (!g().cancelamento().confirmado)
        return;
    const bool foraSistema = cte.fieldByName(QStringLiteral("FORA_SISTEMA")).asInteger() == 1;
    g().exibirLog(QStringLiteral("Configurando Cancelamento..."));
    db::Database& banco = *db::Database::byAlias(QStringLiteral("Data_Base"));
    bool cancelado = false;
    try {
        // The CT-e stays authorised until the manager confirms: the database side and the record
        // of C are one transaction, rolled back on any refusal. One emitted by another system is
        // not at the manager; its cancellation is the database's alone, committed here.
        db::TransactionIfNone tx(banco);
        // The database side runs before the request, so a refusal by the package stops the
        // cancellation while the authority has not yet been told of it.
        executarCancelamentoCTe(id_cte, QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
        const QString justificativa = g().cancelamento().justificativa.trimmed();
        if (foraSistema) {
            gravaCancelamentoCTe(id_cte, QString(), justificativa);
            tx.commit();
            g().exibirLog(QString(), ResultColor::Green);
            g().exibirLog(QStringLiteral("CTe: ") + numero + QStringLiteral(" cancelado (emitido fora do sistema)."), ResultColor::Green);
            return;
        }
        g().exibirLog(QStringLiteral("Carregando dados Cancelamento..."));
        g().exibirLog(QStringLiteral("Recebendo Retorno..."));
        const QString r = mo.cliente().post(QStringLiteral("/ManagerAPIWeb/cte/cancela"),
                                         {{QStringLiteral("ChaveNota"), chave},
                                          {QStringLiteral("Justificativa"), justificativa},
                                          {QStringLiteral("fuso"), cte.fieldByName(QStringLiteral("FUSO")).asString()},
                                          {QStringLiteral("CNPJ"), cte.fieldByName(QStringLiteral("CNPJ")).asString()},
                                          {QStringLiteral("Grupo"), mo.parametros().grupo}});
        edoc::validaException(r, mo.delimitador());
        const QString codigo = validaRetornoCancelamentoCTe(r, id_cte);
        // Only the codes 101 and 135 count as a cancellation. Any other code is shown in red and
        // the method returns before commit().
        if (codigo != QLatin1String("101") && codigo != QLatin1String("135")) {
            g().exibirLog(QString(), ResultColor::Green);
            g().exibirLog(g().mensagemCancelamento(), ResultColor::Red);
            return;   // rolled back: the CT-e stays authorised
        }
        gravaCancelamentoCTe(id_cte, r.section(mo.delimitador(), 0, 0).trimmed(), justificativa);
        // Committed before the XML is fetched, so a failure in that later step cannot undo a
        // cancellation the authority has accepted.
        tx.commit();
        cancelado = true;
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception& e) {
        g().exibirLog(QStringLiteral("CTe: ") + numero + QStringLiteral(" : ") + QString::fromUtf8(e.what()), ResultColor::Red);
        ui::dialogs().error(QStringLiteral("Ocorreu um erro durante o cancelamento da CTe.\rVerifique a mensagem destacada em vermelho no"
                                           " campo \"Progresso\" !"));
        // Passing the error on ends the loop in gerenciaCancelamentoCTe(), so the CT-e after this
        // one are not attempted; cancelaSelecao() then handles it.
        throw;
    }
    if (cancelado) {
        g().exibirLog(QString(), ResultColor::Green);
        g().exibirLog(g().mensagemCancelamento(), ResultColor::Green);
        // Kept outside the transaction because it commits by itself. It adds the XML and the date
        // of the cancellation to a CT-e already recorded as C.
        setarSituacaoCTeCancelado(chave, QStringLiteral("N"), id_cte);
    }
}

void PaginaCTe::gerenciaCancelamentoCTe(db::Query& ctes)
{
    // Without the dialog hook there is no justification to send, so nothing is cancelled.
    if (!g().dialogoCancelamento)
        return;
    const DadosCancelamento dados = g().dialogoCancelamento(g().vTipoDocumentoCancelamento());
    if (!dados.confirmado)
        return;
    // Each cancelarCTe() below reads the confirmation and the justification from the manager, so
    // one answer of the user serves all the selected CT-e.
    g().dadosCancelamento(dados);
    g().limpaLog();
    consultarStatusServicoCTe();
    for (ctes.first(); !ctes.eof(); ctes.next())
        cancelarCTe(ctes.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString().trimmed(), ctes.fieldByName(QStringLiteral("ID_CTE")).asFloat(),
                    ctes.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString());
    remarcarSelecaoCTe(ctes);
}

// ---------------------------------------------------------------- the trip page's buttons

namespace {

// The field of the row, or null when the selection has no such column.
QVariant valorOuNuloViagem(db::Dataset& q, const QString& campo)
{
    // findField() gives null for a column that does not exist, which lets the caller read
    // ID_CTE_VIAGEM from a list without that column, such as the CT-e tab's.
    db::Field* f = q.findField(campo);
    return f ? f->value() : QVariant();
}

} // namespace

void PaginaCTe::criaBotoesViagem()
{
    Estado& p = *m;
    // The layout is made by criaAbasCTe(), so that must run first. Inserting at 0 and 1 puts the
    // two buttons above the insurance button and the grid.
    auto* viagem = qobject_cast<QVBoxLayout*>(p.TabSheetViagem->layout());
    auto* desfazerCTe = new ui::SpeedButton(p.TabSheetViagem, QStringLiteral("btnDesfazerFaturamentoCTe"),
                                            QStringLiteral("Desfazer Manifestação"));
    if (viagem)
        viagem->insertWidget(0, desfazerCTe);
    QObject::connect(desfazerCTe, &QAbstractButton::clicked, &g(), [this] { ui::firewall([&] { btnDesfazerFaturamentoCTeClick(); }); });
    auto* botao = new ui::SpeedButton(p.TabSheetViagem, QStringLiteral("btnObservacoesViagem"), QStringLiteral("Observações"));
    if (viagem)
        viagem->insertWidget(1, botao);   // beside "Desfazer Manifestação"
    QObject::connect(botao, &QAbstractButton::clicked, &g(), [this] { ui::firewall([&] { btnObservacoesViagemClick(); }); });
}

void PaginaCTe::btnDesfazerFaturamentoCTeClick()
{
    VerificaPermissaoManifestoCTe();
    g().verificaSelecaoFaturamento(selecionarCTe());
    if (ui::dialogs().confirm(QStringLiteral("Deseja desfazer o faturamento do(s) CTe(s) selecionado(s)?"), ui::Buttons::YesNo)
        != ui::ModalResult::Yes)
        return;
    g().habilitaBotoesNFe(false, false);
    db::Query& lista = g().retornaQueryAtiva();
    // The pairs are gathered before the first one is processed, because the list is reopened along
    // the way. A row without a trip is kept with trip 0.
    std::vector<std::pair<int, int>> ctes;   // trip, CT-e
    for (lista.first(); !lista.eof(); lista.next()) {
        if (lista.fieldByName(QStringLiteral("SEL")).asInteger() != 1)
            continue;
        const QVariant viagem = valorOuNuloViagem(lista, QStringLiteral("ID_CTE_VIAGEM"));
        ctes.emplace_back(viagem.toInt(), int(lista.fieldByName(QStringLiteral("ID_CTE")).asInteger()));
    }
    lista.first();
    for (const auto& [viagem, cte] : ctes) {
        // Each CT-e is undone in its own call and transaction. The first failure ends the loop,
        // and those done before it stay undone.
        try {
            desfazerFaturamentoCTe(viagem, cte);
        } catch (...) {
            // The toolbar and the ticks are restored before the error goes on, since the lines
            // after the loop are not reached.
            g().habilitaBotoesNFe(true, false);
            remarcarSelecaoCTe(selecionarCTe());
            throw;
        }
    }
    ui::dialogs().information(QStringLiteral("Processamento Concluído!"));
    remarcarSelecaoCTe(selecionarCTe());
    g().habilitaBotoesNFe(true, false);
}

void PaginaCTe::desfazerFaturamentoCTe(int id_viagem, int id_cte)
{
    // A CT-e of the trips of a load list (the load list has trips) is undone off whatever trip
    // holds it; a CT-e of a trip page off that trip.
    const bool doRomaneio = m->v_sequencial_romaneio_viagem != 0;
    // The transaction is committed only after the package call has returned; an error leaves
    // before commit().
    db::Database& banco = *db::Database::byAlias(QStringLiteral("Data_Base"));
    db::TransactionIfNone tx(banco);
    if (doRomaneio)
        db::mainConnection().execute(QStringLiteral("BEGIN korva_fis.pkg_cte.desfaturar_cte_romaneio(0, :id_cte); END;"), {id_cte});
    else
        db::mainConnection().execute(QStringLiteral("BEGIN korva_fis.pkg_cte.desfaturar_cte(:id_viagem, :id_cte); END;"),
                                     {id_viagem, id_cte});
    tx.commit();
}

void PaginaCTe::verificarSelecaoObservacaoCTe(db::Query& selecao)
{
    // Ends by exception when nothing is ticked or when one CT-e is not in D, so the caller needs
    // no result to test.
    if (!selecao.active() || selecao.isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Selecione um conhecimento para prosseguir!"));
        db::abort();
    }
    bool foraDeDigitacao = false;
    for (selecao.first(); !selecao.eof(); selecao.next())
        foraDeDigitacao = foraDeDigitacao || selecao.fieldByName(QStringLiteral("SITUACAO")).asString() != QLatin1String("D");
    selecao.first();
    if (foraDeDigitacao) {
        ui::dialogs().warning(QStringLiteral("Somente é permitido alterar observações de conhecimento de transporte em digitação!"));
        db::abort();
    }
}

void PaginaCTe::btnObservacoesViagemClick()
{
    verificarSelecaoObservacaoCTe(selecionarCTe());
    // The selection is built once more and stands on its first row: with several CT-e ticked, the
    // window opens for the first by series and number.
    const double id = selecionarCTe().fieldByName(QStringLiteral("ID_CTE")).asFloat();
    TF_eDocObservacao dialogo(&g());
    F_eDocObservacao = &dialogo;
    dialogo.abreCTe(id);
    dialogo.showModal();
}

// The database side of a CT-e's cancellation, inside the caller's transaction.
void PaginaCTe::executarCancelamentoCTe(double id_cte, const QString& data_cancelamento)
{
    // Runs before the package call and within the same transaction.
    g().completaJustificativaCancelamento(QStringLiteral("SELECT JUSTIFICATIVA_CANCELAMENTO FROM KORVA_FIS.CTE WHERE ID_CTE = :1"), id_cte);
    // The block has no COMMIT on purpose: cancelarCTe() commits only after the manager has
    // confirmed, and a COMMIT here would make the cancellation final before the answer.
    db::mainConnection().execute(
        QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_USUARIO(USER); korva_fis.pkg_cte.cancelar_cte(:1, :2, 'C'); END;"),
        {id_cte, data_cancelamento});
}

} // namespace edoc
