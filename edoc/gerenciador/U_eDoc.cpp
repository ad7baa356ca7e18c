// The frame of the document manager: pages, panels, the progress log, the entry operations,
// the selection buttons, the show event and the toolbar handlers.
#include "edoc/gerenciador/U_eDocPrivate.h"

#include "edoc/gerenciador/PaginaEDoc.h"
#include "edoc/gerenciador/Moldura.h"

#include "shell/U_KORVA.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/FlowLayout.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/ResultPanel.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace edoc::janela;

// The destructor sets this back to null when it points to the window being destroyed, so it never
// outlives that window.
TF_eDoc* F_eDoc = nullptr;

namespace {

// The mode combo's list of the NF-e, by the NF-e's kind.
void carregaModosNFe(TF_eDoc& janela)
{
    // pagina() gives null when no kind is registered under "nfe"; the combo then keeps the list it
    // has.
    if (edoc::PaginaEDoc* nfe = janela.pagina(QStringLiteral("nfe")))
        nfe->carregarModos();
}

const QString kSemDocumento = QStringLiteral("Nenhum documento eletrônico (Próprio) a ser gerenciado");

// The NF-e page's one document, with the texts it shows.
const QString kSqlNFe = QStringLiteral(
    "SELECT /*9038*/ 1 SEL, N.ID_NOTA_FISCAL, N.CODIGO_EMPRESA, N.SEQUENCIAL_NOTA, N.CHAVE_ACESSO, N.SITUACAO, N.FORMA_EMISSAO,"
    "       N.TIPO_DOCUMENTO, N.DATA_EMISSAO, N.SERIE, N.NUMERO_DOCUMENTO, N.ESPECIE, N.ORIGEM, N.ID_ENTIDADE_DEST, N.NOME_DEST,"
    "       N.VALOR_TOTAL, N.USUARIO_CRIACAO, N.USUARIO_CANCELAMENTO, N.JUSTIFICATIVA, N.NUMERO_PROTOCOLO, V.CNPJ_EMIT,"
    "       CASE WHEN N.TIPO_DOCUMENTO = 1 THEN 'Saída' ELSE 'Entrada' END TIPO,"
    "       SUBSTR(KORVA_NFE.DESCRICAO_SITUACAO(N.SITUACAO), 1, 100) SITUACAO_NOTA,"
    "       SUBSTR(KORVA_NFE.DESCRICAO_FORMA_EMISSAO(NVL(N.FORMA_EMISSAO, 1)), 1, 100) MODO,"
    "       CASE WHEN N.NUMERO_PROTOCOLO IS NOT NULL"
    "            THEN N.NUMERO_PROTOCOLO || ' - ' || TO_CHAR(N.DATA_AUTORIZACAO, 'DD/MM/YYYY HH24:MI:SS') END PROTOCOLO,"
    "       CASE WHEN N.PROTOCOLO_CANCELAMENTO IS NOT NULL"
    "            THEN N.PROTOCOLO_CANCELAMENTO || ' - ' || TO_CHAR(N.DATA_CANCELAMENTO, 'DD/MM/YYYY HH24:MI:SS') END"
    "            PROTOCOLO_CANCELAMENTO,"
    "       KORVA_NFE.PKG_NOTA_FISCAL.LINHA_DIGITAVEL_NOTA(N.SEQUENCIAL_NOTA) LINHA_DIGITAVEL"
    "  FROM KORVA_NFE.NOTA_FISCAL N JOIN KORVA_NFE.VW_NFE2 V ON V.ID_NFE = N.ID_NOTA_FISCAL"
    " WHERE N.ID_NOTA_FISCAL = :id_nota_fiscal AND (V.VISUALIZAR = 1 OR :codigo_pais = 5860)");

// The grid columns of the NF-e lists (purchase order, load list).
const QString kColunasLista = QStringLiteral(
    " N.ID_NOTA_FISCAL, N.CODIGO_EMPRESA, N.CHAVE_ACESSO, N.SITUACAO, N.FORMA_EMISSAO, N.TIPO_DOCUMENTO, N.DATA_EMISSAO,"
    " N.SERIE, N.NUMERO_DOCUMENTO, N.NOME_DEST, N.VALOR_TOTAL, N.DATA_SAIDA_ENTRADA,"
    " SUBSTR(KORVA_NFE.DESCRICAO_SITUACAO(N.SITUACAO), 1, 100) SITUACAO_NOTA,"
    " SUBSTR(KORVA_NFE.DESCRICAO_FORMA_EMISSAO(NVL(N.FORMA_EMISSAO, 1)), 1, 100) MODO");

// The NF-e of the loads under key 14, and the orders redelivered on them with the NF-e of
// their first billing (REENTREGA "Sim"); QTDE_REENTREGA counts the load's redeliveries.
const QString kSqlRomaneio = QStringLiteral(
    "SELECT * FROM ("
    "SELECT /*9038*/ CASE WHEN N.SITUACAO IN ('P', 'D') THEN 1 ELSE 0 END SEL,") + kColunasLista + QStringLiteral(","
    "       NS.SEQUENCIAL_ROMANEIO, NS.SEQUENCIAL_PEDIDO, NS.SEQUENCIAL_NOTA_SAIDA, NS.PESO_BRUTO, 'Não' REENTREGA,"
    "       (SELECT COUNT(*) FROM KORVA_VEN.ROMANEIO_REENTREGA RR WHERE RR.SEQUENCIAL_ROMANEIO = NS.SEQUENCIAL_ROMANEIO) QTDE_REENTREGA"
    "  FROM KORVA_NFE.NOTA_FISCAL N JOIN KORVA_MAT.NOTA_SAIDA NS ON NS.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL"
    " WHERE NS.SEQUENCIAL_ROMANEIO IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 14)"
    " UNION ALL "
    "SELECT CASE WHEN N.SITUACAO IN ('P', 'D') THEN 1 ELSE 0 END SEL,") + kColunasLista + QStringLiteral(","
    "       R.SEQUENCIAL_ROMANEIO, R.SEQUENCIAL_PEDIDO, NS.SEQUENCIAL_NOTA_SAIDA, NS.PESO_BRUTO, 'Sim' REENTREGA,"
    "       (SELECT COUNT(*) FROM KORVA_VEN.ROMANEIO_REENTREGA RR WHERE RR.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO) QTDE_REENTREGA"
    "  FROM KORVA_VEN.ROMANEIO_REENTREGA R JOIN KORVA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA"
    "  JOIN KORVA_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = NS.ID_NOTA_FISCAL"
    " WHERE R.SEQUENCIAL_ROMANEIO IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 14)"
    ") L ORDER BY SEQUENCIAL_ROMANEIO, NUMERO_DOCUMENTO");

// SEL is computed, so rows in situation P or D arrive already ticked and the others do not; code
// that reopens the list gets these ticks back. A null EMITENTE counts as 0. The text is joined at
// program start from kColunasLista, which therefore has to stay defined above it, as for
// kSqlRomaneio.
const QString kSqlOrdemCompra = QStringLiteral(
    "SELECT /*9038*/ CASE WHEN N.SITUACAO IN ('P', 'D') THEN 1 ELSE 0 END SEL,") + kColunasLista + QStringLiteral(
    "  FROM KORVA_NFE.NOTA_FISCAL N"
    "  JOIN KORVA_PEC.ACERTO_NOTA_FISCAL AN ON AN.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA"
    "  JOIN KORVA_PEC.ACERTO A ON A.ID_ACERTO = AN.ID_ACERTO"
    " WHERE A.ID_ORDEM_COMPRA_GADO = :id_ordem_compra_gado AND NVL(N.EMITENTE, 0) = 0"
    " ORDER BY N.TIPO_DOCUMENTO, N.NUMERO_DOCUMENTO");

// The NF-e of a purchase order or of load lists, to tick.
ui::Grid* listaNotasEDoc(ui::TabSheet* aba, const char* nome, db::DataSource& ds, bool reentrega)
{
    ui::Grid* g = nullptr;
    // to(g) stores the grid the builder makes, and the lines below depend on it. The column names
    // must match the aliases of the SELECT behind the data source.
    ui::FormBuilder(aba, new QVBoxLayout(aba)).add({ui::form::control<ui::Grid>(nome, ui::boxed()).to(g)});
    g->setDataSource(&ds);
    g->addColumn(QStringLiteral("SEL"), QStringLiteral("Sel."), ui::GridColumn::CheckBox);
    g->addColumn(QStringLiteral("ID_NOTA_FISCAL"), QStringLiteral("ID"));
    g->addColumn(QStringLiteral("NUMERO_DOCUMENTO"), QStringLiteral("Documento"));
    g->addColumn(QStringLiteral("SERIE"), QStringLiteral("Série"));
    g->addColumn(QStringLiteral("NOME_DEST"), QStringLiteral("Razão Social"));
    g->addColumn(QStringLiteral("VALOR_TOTAL"), QStringLiteral("Valor"))->displayFormat = QStringLiteral("#,0.00");
    g->addColumn(QStringLiteral("SITUACAO_NOTA"), QStringLiteral("Situação"));
    g->addColumn(QStringLiteral("MODO"), QStringLiteral("Modo"));
    // Only the load list's SELECT returns REENTREGA, so the purchase order's grid is built with
    // reentrega false.
    if (reentrega)
        g->addColumn(QStringLiteral("REENTREGA"), QStringLiteral("Reentrega"));
    return g;
}

} // namespace

// The order matters: the controls have to exist before ligaEventos connects them, and the page
// factories receive this window with its controls in place. finishCreate() comes last, once the
// OnCreate, OnShow and OnClose handlers are set.
TF_eDoc::TF_eDoc(QWidget* owner) : TF_Single_Form5(owner, QStringLiteral("F_eDoc")), d(std::make_unique<Private>())
{
    setCaption(QStringLiteral("Gerenciador e-Doc"));
    criaControles();
    criaMenuChaveAcesso();
    ligaEventos();
    ligaViagemRomaneio();
    ligaCancelamento();
    for (const edoc::TipoRegistrado& tipo : edoc::tiposRegistrados())
        m_paginas.emplace_back(tipo.nome, tipo.fabrica(*this));
    finishCreate();
}

TF_eDoc::~TF_eDoc()
{
    // The test keeps a second window's destruction from clearing a pointer that belongs to another
    // one.
    if (F_eDoc == this)
        F_eDoc = nullptr;
}

// Null means that no kind's page claims to be active. Callers rely on this: paginaDaBarra() falls
// back to the NF-e page, and the selection buttons fall back to marcarLista().
edoc::PaginaEDoc* TF_eDoc::paginaAtiva()
{
    for (const auto& [tipo, pagina] : m_paginas)
        if (pagina->ativa())
            return pagina.get();
    return nullptr;
}

edoc::PaginaEDoc* TF_eDoc::paginaDaBarra()
{
    if (edoc::PaginaEDoc* k = paginaAtiva())
        return k;
    // This can still be null when the NF-e kind is not registered.
    return pagina(QStringLiteral("nfe"));
}

// Pages already built are searched first. A registered kind without a page gets one here, and it
// is kept in m_paginas, so the next call returns the same object. An unknown name gives null. The
// window owns the page; callers only borrow the pointer.
edoc::PaginaEDoc* TF_eDoc::pagina(const QString& nome)
{
    for (const auto& [tipo, pagina] : m_paginas)
        if (tipo == nome)
            return pagina.get();
    for (const edoc::TipoRegistrado& tipo : edoc::tiposRegistrados())
        if (tipo.nome == nome)
            return m_paginas.emplace_back(tipo.nome, tipo.fabrica(*this)).second.get();
    return nullptr;
}

// Each cria... step that takes raiz adds its panel to the same root layout, so the order of the
// calls is the order on the window: alert, pages, selection, operations, manager, print-only
// panel, certificate line.
void TF_eDoc::criaControles()
{
    Private& p = *d;
    QWidget* cliente = Cliente();
    ui::FormBuilder raiz(cliente, cliente->layout());
    p.criaAlertaContingencia(raiz);
    p.criaPaginas(raiz);
    criaDesfazerFaturamento();
    p.Q_NFe.setSql(kSqlNFe);
    p.Q_Romaneio.setSql(kSqlRomaneio);
    p.Q_OrdemCompra.setSql(kSqlOrdemCompra);
    // SEL is an expression of the SELECT, not a column of a table, yet the selection buttons edit
    // and post it. Cached updates let those ticks live in the dataset.
    for (db::Query* q : {&p.Q_NFe, &p.Q_Romaneio, &p.Q_OrdemCompra})
        q->setCachedUpdates(true);
    p.criaSelecao(raiz);
    p.criaOperacoes(raiz);
    p.criaGerenciador(raiz);
    p.criaImpressao(raiz);
    p.criaCertificado(raiz);

    // The timers are made here, before ligaEventos connects their timeouts, and are not started in
    // this method. The status timer repeats every 180000 ms, that is 3 minutes; the standby
    // interval is 60000 ms, 1 minute.
    p.TimerAtualizaStatus = new QTimer(this);
    p.TimerStandBy = new QTimer(this);
    p.TimerAtualizaStatus->setObjectName(QStringLiteral("TimerAtualizaStatus"));
    p.TimerAtualizaStatus->setInterval(180000);
    p.TimerAtualizaStatus->setSingleShot(false);
    p.TimerStandBy->setObjectName(QStringLiteral("TimerStandBy"));
    p.TimerStandBy->setInterval(60000);
    resize(900, 605);
}

// Pending EPEC documents, at the top.
void TF_eDoc::Private::criaAlertaContingencia(ui::FormBuilder& raiz)
{
    using namespace ui::form;
    using ui::boxed;
    raiz.add({
        panel("pnlAlerta", boxed()).to(pnlAlerta).row({
            panel("pnlDocumentoContingencia", boxed())
                .to(pnlDocumentoContingencia)
                .then([](ui::Panel& c) { c.setStyleSheet(QStringLiteral("background: red;")); })
                .row({
                    label("lblTextoDocumentosPendentes", "Documentos em Contingência não Autorizados: %s (Transmitir)", boxed())
                        .to(lblTextoDocumentosPendentes)
                        .then([](ui::Label& l) {
                            l.setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
                            l.setAlignment(Qt::AlignCenter);
                        }),
                }, -1),
            speedButton("btnContingencia", "", boxed()).hint(QStringLiteral("Visualizar e Transmitir Documentos EPEC não Autorizados")).to(btnContingencia),
        }, -1),
    });
}

// The pages; the NF-e page and the NF-e lists of a purchase order and of load lists (the other
// pages have their own files).
void TF_eDoc::Private::criaPaginas(ui::FormBuilder& raiz)
{
    using namespace ui::form;
    using ui::boxed;
    // The three tabs are created inside then(), while add() runs. Their pointers are therefore set
    // when criaPaginaNFe() and listaNotasEDoc() use them below as parents of their controls.
    raiz.add({
        control<ui::PageControl>("PageControl1", boxed()).to(PageControl1).then([this](ui::PageControl& c) {
            TabSheetNFe = c.addPage(QStringLiteral("TabSheetNFe"), QStringLiteral("NFe"));
            TabSheetOrdemCompra = c.addPage(QStringLiteral("TabSheetOrdemCompra"), QStringLiteral("Ordem de Compra"));
            TabSheetRomaneio = c.addPage(QStringLiteral("TabSheetRomaneio"), QStringLiteral("Romaneio"));
            c.setActivePage(TabSheetNFe);
        }),
    });
    criaPaginaNFe();
    // The last argument says whether the grid gets the redelivery column, which only the load list
    // has.
    DBTVOrdemCompra = listaNotasEDoc(TabSheetOrdemCompra, "DBTVOrdemCompra", DS_OrdemCompra, false);
    DBTVRomaneio = listaNotasEDoc(TabSheetRomaneio, "DBTVRomaneio", DS_Romaneio, true);
}

// The NF-e page: captioned labels with data-bound texts. The protocol's line is a panel of its
// own, which the print panel's cancellation hides; the cancellation box shows only for a
// cancelled document.
void TF_eDoc::Private::criaPaginaNFe()
{
    using namespace ui::form;
    using ui::boxed;
    // Each dbText names an alias of kSqlNFe, so a column renamed there has to be renamed here too.
    // The braces give row and column, and optionally the rows and columns spanned: {10, 0, 1, 2}
    // is row 10 across both columns. PROTOCOLO and PROTOCOLO_CANCELAMENTO already join number and
    // date, and stay null until there is a protocol.
    ui::FormBuilder(TabSheetNFe, new QGridLayout(TabSheetNFe), &DS_NFe).add({
        label("", "ID", {0, 0}),              dbText("DBText1", "ID_NOTA_FISCAL", {0, 1}),
        label("", "Tipo", {1, 0}),            dbText("DBText2", "TIPO", {1, 1}),
        label("", "Documento", {2, 0}),       dbText("DBText3", "NUMERO_DOCUMENTO", {2, 1}),
        label("", "Entidade", {3, 0}),        dbText("DBText5", "ID_ENTIDADE_DEST", {3, 1}),
        label("", "Razão Social", {4, 0}),    dbText("DBText6", "NOME_DEST", {4, 1}),
        label("", "Data Emissão", {5, 0}),    dbText("DBText7", "DATA_EMISSAO", {5, 1}),
        label("", "Valor", {6, 0}),           dbText("DBText8", "VALOR_TOTAL", {6, 1}),
        label("", "Chave de Acesso", {7, 0}), dbText("DBText4", "CHAVE_ACESSO", {7, 1}).to(DBText4),
        label("", "Situação", {8, 0}),        dbText("DBText9", "SITUACAO_NOTA", {8, 1}),
        label("", "Modo", {9, 0}),            dbText("DBText10", "MODO", {9, 1}),
        panel("PnlProtocolo", {10, 0, 1, 2}).to(PnlProtocolo).grid({
            label("", "Protocolo", {0, 0}),   dbText("DBText11", "PROTOCOLO", {0, 1}),
        }),
        label("", "Feito por", {11, 0}),      dbText("DBText12", "USUARIO_CRIACAO", {11, 1}),
        groupBox("GroupCancelamento", "Cancelamento", {12, 0, 1, 2}).to(GroupCancelamento).grid({
            label("", "Protocolo", {0, 0}),   dbText("DBText13", "PROTOCOLO_CANCELAMENTO", {0, 1}),
            label("", "Feito por", {1, 0}),   dbText("DBText14", "USUARIO_CANCELAMENTO", {1, 1}),
        }, -1).hidden(),
    });
}

// Selection buttons.
void TF_eDoc::Private::criaSelecao(ui::FormBuilder& raiz)
{
    using namespace ui::form;
    using ui::boxed;
    // gerenciarNFe hides this whole panel, because a single document leaves nothing to choose; the
    // two list modes show it. The Excel button starts hidden and only gerenciarRomaneio turns it
    // on.
    raiz.add({
        panel("Panel4", boxed()).to(Panel4).row({
            speedButton("b_SelecionarTodos", "Selecionar Todos", boxed()).hint(QStringLiteral("Selecionar Todos")).to(b_SelecionarTodos),
            speedButton("b_DesmarcarTodos", "Desmarcar Todos", boxed()).hint(QStringLiteral("Desmarcar Todos")).to(b_DesmarcarTodos),
            speedButton("b_InverterSelecao", "Inverter Seleção", boxed()).hint(QStringLiteral("Inverter Seleção")).to(b_InverterSelecao),
            speedButton("btnExportaRomaneioExcel", "Exportar para Excel", boxed()).hint(QStringLiteral("Exportar para Excel")).to(btnExportaRomaneioExcel).hidden(),
        }, -1),
    });
}

// Operations. Hidden until a page shows them: the closing (manifests), the receipts (the NF-e
// and load-list pages); or until their road comes: documents, certificates, monitoring,
// the commitment term, observations.
void TF_eDoc::Private::criaOperacoes(ui::FormBuilder& raiz)
{
    using namespace ui::form;
    using ui::boxed;
    // ordenaBotoesImpressao() depends on this arrangement: it needs a flow layout and takes the
    // places right after LblDanfeDacte for the two print buttons. Keep that label directly before
    // them when adding a button.
    raiz.add({
        panel("Panel1", boxed()).to(Panel1).flow({
            label("Label_Operacoes", "Operações", boxed()),
            speedButton("btnEnvia", "Envia", boxed()).to(btnEnvia),
            speedButton("btnResolve", "Resolve", boxed()).to(btnResolve),
            speedButton("btnCancela", "Cancela", boxed()).to(btnCancela),
            speedButton("btnInutiliza", "Inutiliza", boxed()).to(btnInutiliza),
            speedButton("btnEncerra", "Encerra", boxed()).to(btnEncerra).hidden(),
            label("LblDanfeDacte", "DANFE", boxed()).to(LblDanfeDacte),
            speedButton("btnImprime", "Imprime", boxed()).to(btnImprime),
            speedButton("btnPreview", "Preview", boxed()).to(btnPreview),
            label("Label_Extras", "Extras", boxed()),
            speedButton("btnReenvia", "Reenvia Email", boxed()).to(btnReenvia),
            speedButton("btnExporta", "Exporta XML", boxed()).to(btnExporta),
            speedButton("btnDocumentos", "Documentos", boxed()).to(btnDocumentos).hidden(),
            speedButton("BtnCertificados", "Certificados", boxed()).to(BtnCertificados).hidden(),
            speedButton("btnComprovante", "Comprovantes", boxed()).to(btnComprovante).hidden(),
            speedButton("BtnMonitoramento", "Monitoramento", boxed()).to(BtnMonitoramento).hidden(),
            speedButton("btnTermoCompromisso", "Termo Compromisso", boxed()).to(btnTermoCompromisso).hidden(),
            speedButton("btnObservacoesRomaneio", "Observações", boxed()).to(btnObservacoesRomaneio).hidden(),
            speedButton("btnObservacoesCompraGado", "Observações", boxed()).to(btnObservacoesCompraGado).hidden(),
        }, -1),
    });
}

// Manager: communication failure, progress log and the manager's state (environment, mode,
// the tax authority's services, contingency reason, printing through the manager).
void TF_eDoc::Private::criaGerenciador(ui::FormBuilder& raiz)
{
    using namespace ui::form;
    using ui::boxed;
    raiz.add({
        panel("pnlGerenciador", boxed()).to(pnlGerenciador).row({
            panel("pnlStatusComunicacaoManager", boxed()).to(pnlStatusComunicacaoManager).column({
                control<ui::Memo>("MemoMensagemFalhaComunicacao", boxed()).to(MemoMensagemFalhaComunicacao).then([](ui::Memo& m) { m.setReadOnly(true); }),
            }, -1).hidden(),
            groupBox("GroupBoxProgresso", "Progresso", boxed(2)).to(GroupBoxProgresso).column({
                control<ui::ResultPanel>("RichProgresso", boxed()).to(RichProgresso),
            }, -1),
            groupBox("GroupBoxEdoc", "Gerenciador e-Doc", boxed(1)).to(GroupBoxEdoc).grid({
                label("", "Ambiente", {0, 0}),
                label("lblAmbiente", "", {0, 1}).to(lblAmbiente),
                label("", "Modo", {1, 0}),
                combo("comboModo", 0, {1, 1}).to(comboModo).then([](ui::ComboBox& c) {
                    // This is a starting list. carregaModosNFe() has the NF-e page load its own
                    // before the window shows, and FormShow addresses an entry by its position, so
                    // the order of the entries matters.
                    c.addItems({QStringLiteral("Normal"), QStringLiteral("FS-DA"), QStringLiteral("SCAN"), QStringLiteral("EPEC")});
                }),
                speedButton("btnAtualizaStatus", "Atualiza", {1, 2}).hint(QStringLiteral("Consulta e Atualiza Status Serviço")).to(btnAtualizaStatus),
                label("", "Situação SEFAZ", {2, 0}),
                label("lblSefaz", "", {2, 1}).to(lblSefaz),
                label("", "Situação SCAN", {3, 0}),
                label("lblScan", "", {3, 1}).to(lblScan),
                groupBox("GroupBoxMotivoContingencia", "Motivo Contingência", {4, 0, 1, 3}).to(GroupBoxMotivoContingencia).column({
                    combo("ComboBoxMotivoContingencia", 0, boxed()).to(ComboBoxMotivoContingencia),
                }, -1).hidden(),
                check("CheckUtilizaImpressaoEdoc", "Utilizar Gerenciador eDoc", {5, 0, 1, 3}).to(CheckUtilizaImpressaoEdoc),
                combo("ComboBoxImpressoras", 0, {6, 0, 1, 3}).to(ComboBoxImpressoras).then([](ui::ComboBox& c) {
                    c.addItem(QStringLiteral("Impressora Padrão eDoc"));
                }),
            }, -1),
        }, -1),
    });
}

// The print-only panel of a company that does not issue through the manager.
void TF_eDoc::Private::criaImpressao(ui::FormBuilder& raiz)
{
    using namespace ui::form;
    using ui::boxed;
    // This panel takes the place of Panel1 and pnlGerenciador when UTILIZA_NFE is not 1;
    // gerenciarNFe and gerenciarRomaneio show one side and hide the other. Its receipts and
    // documents buttons run the same handlers as those of the full toolbar.
    raiz.add({
        panel("Pnl_Impressao", boxed()).to(Pnl_Impressao).row({
            label("Label_OperacoesPy", "Operações", boxed()),
            speedButton("btnImprimeNota", "Imprime", boxed()).to(btnImprimeNota),
            label("Label_CancelamentoPy", "Cancelamento", boxed()),
            speedButton("BtnCancelaIntegral", "Integral", boxed()).to(BtnCancelaIntegral),
            speedButton("BtnCancelaFormulario", "Formulário", boxed()).to(BtnCancelaFormulario),
            label("Label_ExtrasPy", "Extras", boxed()),
            speedButton("btnComprovantePy", "Comprovante", boxed()).to(btnComprovantePy),
            speedButton("btnDocumentosPy", "Documentos", boxed()).to(btnDocumentosPy),
        }, -1).hidden(),
    });
}

// The certificate line.
void TF_eDoc::Private::criaCertificado(ui::FormBuilder& raiz)
{
    using namespace ui::form;
    using ui::boxed;
    raiz.add({
        panel("pnlVerificaCertificado", boxed()).to(pnlVerificaCertificado).row({
            label("lblInfoCertificado", "", boxed()).to(lblInfoCertificado).then([](ui::Label& l) {
                l.setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
            }),
            label("lblInfoDataCertificado", "", boxed()).to(lblInfoDataCertificado),
        }, -1),
    });
}

// Every slot body runs inside ui::firewall because handlers here can raise, for example through
// db::abort(), and Qt does not support exceptions leaving a slot into its event loop. A new
// connection should follow the same pattern.
void TF_eDoc::ligaEventos()
{
    Private& p = *d;
    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    OnClose = [this](ui::CloseAction&) { FormClose(); };
    // clicked comes from the user, not from setChecked(), so ticking the box from code does not
    // run the handler. The same goes for activated on the combos, which setCurrentIndex() does not
    // emit.
    connect(p.CheckUtilizaImpressaoEdoc, &QAbstractButton::clicked, this, [this] { ui::firewall([&] { CheckUtilizaImpressaoEdocClick(); }); });
    connect(p.ComboBoxImpressoras, QOverload<int>::of(&QComboBox::activated), this,
            [this] { ui::firewall([&] { ComboBoxImpressorasCloseUp(); }); });
    // The member pointer h is captured by value because the connection outlives this call. With
    // this window as context, the connection ends when the window is destroyed.
    auto liga = [this](QAbstractButton* b, void (TF_eDoc::*h)()) {
        connect(b, &QAbstractButton::clicked, this, [this, h] { ui::firewall([&] { (this->*h)(); }); });
    };
    liga(p.btnEnvia, &TF_eDoc::btnEnviaClick);
    liga(p.BtnMonitoramento, &TF_eDoc::BtnMonitoramentoClick);
    liga(p.btnResolve, &TF_eDoc::btnResolveClick);
    liga(p.btnCancela, &TF_eDoc::btnCancelaClick);
    liga(p.btnInutiliza, &TF_eDoc::btnInutilizaClick);
    liga(p.btnReenvia, &TF_eDoc::btnReenviaClick);
    liga(p.btnImprime, &TF_eDoc::btnImprimeClick);
    liga(p.btnObservacoesRomaneio, &TF_eDoc::btnObservacoesRomaneioClick);
    liga(p.btnObservacoesCompraGado, &TF_eDoc::btnObservacoesCompraGadoClick);
    liga(p.btnTermoCompromisso, &TF_eDoc::btnTermoCompromissoClick);
    liga(p.btnExportaRomaneioExcel, &TF_eDoc::btnExportaRomaneioExcelClick);
    liga(p.btnPreview, &TF_eDoc::btnPreviewClick);
    liga(p.btnExporta, &TF_eDoc::btnExportaClick);
    liga(p.btnAtualizaStatus, &TF_eDoc::btnAtualizaStatusClick);
    liga(p.BtnCertificados, &TF_eDoc::BtnCertificadosClick);
    liga(p.btnDocumentos, &TF_eDoc::btnDocumentosClick);
    liga(p.btnDocumentosPy, &TF_eDoc::btnDocumentosClick);
    liga(p.btnComprovante, &TF_eDoc::btnComprovanteClick);
    liga(p.btnComprovantePy, &TF_eDoc::btnComprovanteClick);
    liga(p.btnImprimeNota, &TF_eDoc::btnImprimeNotaClick);
    liga(p.BtnCancelaIntegral, &TF_eDoc::BtnCancelaIntegralClick);
    liga(p.BtnCancelaFormulario, &TF_eDoc::BtnCancelaFormularioClick);
    liga(p.btnContingencia, &TF_eDoc::btnContingenciaClick);
    liga(p.b_SelecionarTodos, &TF_eDoc::b_SelecionarTodosClick);
    liga(p.b_DesmarcarTodos, &TF_eDoc::b_DesmarcarTodosClick);
    liga(p.b_InverterSelecao, &TF_eDoc::b_InverterSelecaoClick);
    // One choice runs both handlers in this order and under one firewall, so if comboModoChange()
    // raises, comboModoCloseUp() is not run. Qt emits activated even when the user picks the entry
    // already selected.
    connect(p.comboModo, QOverload<int>::of(&QComboBox::activated), this, [this] {
        ui::firewall([&] {
            comboModoChange();
            comboModoCloseUp();
        });
    });
    connect(p.TimerAtualizaStatus, &QTimer::timeout, this, [this] { ui::firewall([&] { TimerAtualizaStatusTimer(); }); });
    connect(p.TimerStandBy, &QTimer::timeout, this, [this] { ui::firewall([&] { TimerStandByTimer(); }); });
}

// The other tabs are hidden first, then the wanted one is made visible and only after that active.
// Tabs meant to appear beside it have to be shown after this call, as gerenciarRomaneio does with
// the trip and manifests.
void TF_eDoc::Private::exibeSozinha(ui::TabSheet* aba)
{
    paginasArranjadas = true;
    for (int i = 0; i < PageControl1->pageCount(); ++i)
        if (ui::TabSheet* t = PageControl1->page(i); t != aba)
            t->setTabVisible(false);
    aba->setTabVisible(true);
    PageControl1->setActivePage(aba);
}

bool TF_eDoc::paginaCorrenteDoTipo(const QString& tipo, const QString& lista)
{
    // The tab is tested for null first, so a kind or list without a tab gives false even if the
    // page control has no active page.
    const ui::TabSheet* aba = listaDoTipo(*this, tipo, lista).aba;
    return aba && d->PageControl1->activePage() == aba;
}

// Preview and Imprime are taken out and put back right after the DANFE label. As built, the label
// has index 6, so posicao starts at 7: with previewPrimeiro, Preview goes to 7 and Imprime to 8.
// Both buttons stand after the label, so removing them does not shift it. Any other kind of layout
// is left alone.
void TF_eDoc::Private::ordenaBotoesImpressao(bool previewPrimeiro)
{
    auto* l = dynamic_cast<ui::FlowLayout*>(Panel1->layout());
    if (!l)
        return;
    int posicao = l->indexOf(LblDanfeDacte) + 1;
    ui::SpeedButton* const ordem[] = {previewPrimeiro ? btnPreview : btnImprime, previewPrimeiro ? btnImprime : btnPreview};
    for (ui::SpeedButton* b : ordem) {
        l->removeWidget(b);
        l->insertWidget(posicao++, b);
    }
}

QString TF_eDoc::ServerURL() const { return d->IdHTTP1.ServerURL(); }
QString TF_eDoc::delimitador() const { return d->delimitador; }
ui::ResultPanel* TF_eDoc::RichProgresso() const { return d->RichProgresso; }
// The queries are handed out by reference, so a caller that moves, closes or edits one does so to
// the dataset the window is showing.
db::Query& TF_eDoc::Q_NFe() { return d->Q_NFe; }
db::Query& TF_eDoc::Q_Romaneio() { return d->Q_Romaneio; }
db::Query& TF_eDoc::Q_OrdemCompra() { return d->Q_OrdemCompra; }
ui::TabSheet* TF_eDoc::TabSheetNFe() const { return d->TabSheetNFe; }
ui::TabSheet* TF_eDoc::TabSheetOrdemCompra() const { return d->TabSheetOrdemCompra; }
ui::TabSheet* TF_eDoc::TabSheetRomaneio() const { return d->TabSheetRomaneio; }
db::Query& TF_eDoc::Q_NFeSelecionada() { return d->Q_NFeSelecionada; }
db::Query& TF_eDoc::Q_ParametrosVendas() { return d->Q_ParametrosVendas; }
QString TF_eDoc::mensagemCancelamento() const { return d->mensagemCancelamento; }
void TF_eDoc::setMensagemCancelamento(const QString& mensagem) { d->mensagemCancelamento = mensagem; }
QString TF_eDoc::sql_impressao_duplicata() const { return d->sql_impressao_duplicata; }
TF_eDoc::PassosDesfazerFaturamento& TF_eDoc::passosDesfazerFaturamento() { return d->passosDesfazerFaturamento; }
bool TF_eDoc::FSemControle() const { return d->FSemControle; }
// gerenciarNFe and gerenciarRomaneio read this and the next flag from the sales parameters of the
// company of the first document, before the window shows.
bool TF_eDoc::utilizaSistemaMonitoramento() const { return d->utilizaSistemaMonitoramento; }
bool TF_eDoc::utilizaIntegracaoSafeTrace() const { return d->utilizaIntegracaoSafeTrace; }
// Holds good only while the window is open: the NF-e and purchase order modes work it out before
// showModal() and put it back to false afterwards.
bool TF_eDoc::V_ExistGuiaRecolhimento() const { return d->V_ExistGuiaRecolhimento; }
void TF_eDoc::setV_ExistGuiaRecolhimento(bool existe) { d->V_ExistGuiaRecolhimento = existe; }
bool TF_eDoc::vPermiteContigenciaFSDA() const { return d->vPermiteContigenciaFSDA; }
// FormShow works this value out again at every showing, so one set before the window opens is
// overwritten.
void TF_eDoc::setVPermiteContigenciaFSDA(bool permite) { d->vPermiteContigenciaFSDA = permite; }
int TF_eDoc::vParametroDataFaturamento() const { return d->vParametroDataFaturamento; }
void TF_eDoc::setVParametroDataFaturamento(int parametro) { d->vParametroDataFaturamento = parametro; }
int TF_eDoc::vCodigoEmpresa() const { return d->vCodigoEmpresa; }
void TF_eDoc::setVCodigoEmpresa(int codigo) { d->vCodigoEmpresa = codigo; }
QString TF_eDoc::vDataFaturamento() const { return d->vDataFaturamento; }
void TF_eDoc::setVDataFaturamento(const QString& data) { d->vDataFaturamento = data; }
QString TF_eDoc::vTipoDocumentoCancelamento() const { return d->vTipoDocumentoCancelamento; }
void TF_eDoc::setVTipoDocumentoCancelamento(const QString& tipo) { d->vTipoDocumentoCancelamento = tipo; }

// The load and purchase lists are matched by tab, then the lists of each kind's page. A tab whose
// list has no dataset, or one that nobody claims, ends at Q_NFe, so callers always get a query,
// though it may be closed or empty.
db::Query& TF_eDoc::retornaQueryAtiva()
{
    Private& p = *d;
    ui::TabSheet* a = p.PageControl1->activePage();
    if (a == p.TabSheetRomaneio) return p.Q_Romaneio;
    if (a == p.TabSheetOrdemCompra) return p.Q_OrdemCompra;
    // A kind's list (its page found by the tab).
    for (const auto& [tipo, pagina] : m_paginas)
        for (const edoc::PaginaEDoc::Lista& l : pagina->listas())
            if (a == l.aba && l.dados)
                return *l.dados;
    return p.Q_NFe;
}

void TF_eDoc::exibirLog(const QString& texto, ui::ResultColor cor)
{
    // The last argument is true for every colour but Black. Focus moves to the log only when it is
    // visible and accepts focus.
    d->RichProgresso->appendLine(texto, cor, cor != ui::ResultColor::Black);
    if (d->RichProgresso->isVisible() && d->RichProgresso->focusPolicy() != Qt::NoFocus)
        d->RichProgresso->setFocus();
    // With country code 5860 a text that is not empty is also shown in a dialog worded as an
    // error, whatever its colour. An empty text just adds a line to the log.
    if (!texto.isEmpty() && LeConfiguracao(QStringLiteral("CODIGO_PAIS_EMPRESA")).toInt() == 5860)
        ui::dialogs().warning(QStringLiteral("Ocorreu um erro ao tentar executar o processo solicitado. Segue abaixo o erro "
                                             "retornado.\r")
                              + texto);
    // Lets the new line be painted while a long operation is still running. User input is held
    // back, so no click can start another operation in the middle; timers and other events may
    // still run here.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TF_eDoc::limpaLog()
{
    d->RichProgresso->clearLines();
}

// Shows one document modally and returns its id and situation as they stand when the window
// closes. When the document is not found it warns, never shows the window and returns the result
// as first constructed.
TNFe TF_eDoc::gerenciarNFe(int id_nota_fiscal)
{
    Private& p = *d;
    TNFe resultado;
    p.exibeSozinha(p.TabSheetNFe);
    p.btnExportaRomaneioExcel->setVisible(false);
    p.Panel4->setVisible(false);
    p.btnComprovante->setVisible(true);

    p.Q_NFe.close();
    p.Q_NFe.paramByName(QStringLiteral("id_nota_fiscal")).setAsInteger(id_nota_fiscal);
    // The SELECT shows a document only if VISUALIZAR is 1, except under country code 5860, where
    // that condition is waived.
    p.Q_NFe.paramByName(QStringLiteral("codigo_pais")).setAsInteger(LeConfiguracao(QStringLiteral("CODIGO_PAIS_EMPRESA")).toInt());
    p.Q_NFe.open();
    p.Q_NFe.fieldByName(QStringLiteral("VALOR_TOTAL")).displayFormat = QStringLiteral("#,0.00");
    // A document that was not found gives company 0. The parameters are still reopened with it, so
    // the two flags below are not left over from an earlier document.
    const double empresa = p.Q_NFe.isEmpty() ? 0 : p.Q_NFe.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat();
    p.abreParametros(empresa);
    p.Q_ParametrosVendas.close();
    p.Q_ParametrosVendas.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(empresa);
    p.Q_ParametrosVendas.open();
    d->utilizaSistemaMonitoramento = p.Q_ParametrosVendas.fieldByName(QStringLiteral("UTILIZA_MONITORAMENTO_VIAGEM")).asInteger() == 1;
    d->utilizaIntegracaoSafeTrace = p.Q_ParametrosVendas.fieldByName(QStringLiteral("INTEGRA_SAFE_TRACE")).asInteger() == 1;

    if (p.Q_NFe.isEmpty()) {
        ui::dialogs().warning(kSemDocumento);
        d->V_ExistGuiaRecolhimento = false;
        return resultado;
    }
    p.GroupCancelamento->setVisible(p.Q_NFe.fieldByName(QStringLiteral("SITUACAO")).asString() == QLatin1String("C"));

    // 1 means that the company issues through the manager: toolbar, manager panel and certificate
    // line appear. Otherwise only the print panel does, and the window gives up the height of the
    // hidden toolbar: with a Panel1 of 40 pixels, 607 - 40 = 567. The width stays as the user left
    // it.
    if (p.Q_ParametrosVendas.fieldByName(QStringLiteral("UTILIZA_NFE")).asInteger() == 1) {
        configurarParametrosEDoc();
        VerificaVencimentoCertificado(QStringLiteral("nfe"));
        p.pnlVerificaCertificado->setVisible(true);
        carregarMotivosContingencia(p.Q_Parametros.motivosContingencia);
        p.Panel1->setVisible(true);
        p.pnlGerenciador->setVisible(true);
        p.Pnl_Impressao->setVisible(false);
        resize(width(), 605);
    } else {
        p.Panel1->setVisible(false);
        p.pnlGerenciador->setVisible(false);
        p.pnlVerificaCertificado->setVisible(false);
        p.Pnl_Impressao->setVisible(true);
        resize(width(), 607 - p.Panel1->height());
        p.BtnCancelaFormulario->setEnabled(false);
    }
    carregaModosNFe(*this);

    d->V_ExistGuiaRecolhimento = false;
    // An entry invoice of a cattle settlement keeps the order's collection guides.
    if (p.Q_NFe.fieldByName(QStringLiteral("ORIGEM")).asString() == QLatin1String("FE")) {
        db::Query acerto(QStringLiteral("SELECT A.ID_ORDEM_COMPRA_GADO FROM KORVA_PEC.ACERTO A"
                                        " JOIN KORVA_PEC.ACERTO_NOTA_FISCAL AN ON AN.ID_ACERTO = A.ID_ACERTO"
                                        " WHERE AN.SEQUENCIAL_NOTA_ENTRADA = :seq"));
        acerto.paramByName(QStringLiteral("seq")).setValue(p.Q_NFe.fieldByName(QStringLiteral("SEQUENCIAL_NOTA")).value());
        acerto.open();
        if (!acerto.isEmpty() && !acerto.field(0).isNull())
            d->V_ExistGuiaRecolhimento = existeGuiaRecolhimento(acerto.field(0).asFloat(), empresa);
    }

    // Blocks until the user closes the window. The operations run meanwhile may reload Q_NFe,
    // hence the test below that it is still open and has a row before the result is read.
    showModal();

    if (p.Q_NFe.active() && !p.Q_NFe.isEmpty()) {
        resultado.id_nota = int(p.Q_NFe.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asInteger());
        resultado.situacao = p.Q_NFe.fieldByName(QStringLiteral("SITUACAO")).asString();
        resultado.descricao_situacao = p.Q_NFe.fieldByName(QStringLiteral("SITUACAO_NOTA")).asString();
    }
    d->V_ExistGuiaRecolhimento = false;
    return resultado;
}

// Lists the notes of one cattle purchase and shows the window only if there is at least one. The
// two flags worked out here matter to the operations run while it is open, and both are cleared
// before returning so that they do not reach the next use.
void TF_eDoc::gerenciarOrdemCompra(int id_ordem_compra)
{
    Private& p = *d;
    p.exibeSozinha(p.TabSheetOrdemCompra);
    p.btnObservacoesCompraGado->setVisible(true);
    p.btnExportaRomaneioExcel->setVisible(false);
    p.btnComprovante->setVisible(false);
    if (ui::GridColumn* c = p.DBTVOrdemCompra->column(QStringLiteral("ID_NOTA_FISCAL")))
        c->visible = false;
    // Setting visible only changes the column's own data; this call makes the grid take it up.
    p.DBTVOrdemCompra->columnsChanged();
    p.Q_OrdemCompra.close();
    p.Q_OrdemCompra.paramByName(QStringLiteral("id_ordem_compra_gado")).setAsInteger(id_ordem_compra);
    p.Q_OrdemCompra.open();
    p.Q_OrdemCompra.fieldByName(QStringLiteral("VALOR_TOTAL")).displayFormat = QStringLiteral("#,0.00");
    // A purchase whose slaughter day is closed in the SIGSIF apuration cannot be cancelled.
    d->V_ValidaSigSifApuracaoFechamentoAbate = existeApuracaoSigSifFechada(id_ordem_compra);
    d->V_ExistGuiaRecolhimento = false;
    p.Panel4->setVisible(true);
    if (p.Q_OrdemCompra.isEmpty()) {
        ui::dialogs().warning(kSemDocumento);
    } else {
        configurarParametrosEDoc();
        VerificaVencimentoCertificado(QStringLiteral("nfe"));
        carregarMotivosContingencia(p.Q_Parametros.motivosContingencia);
        // The company for the guide check is read from the first note, so the cursor is put there
        // explicitly.
        p.Q_OrdemCompra.first();
        d->V_ExistGuiaRecolhimento = existeGuiaRecolhimento(id_ordem_compra, p.Q_OrdemCompra.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat());
        carregaModosNFe(*this);
        showModal();
        if (p.Q_OrdemCompra.active() && !p.Q_OrdemCompra.isEmpty())
            p.Q_OrdemCompra.edit();
        carregaModosNFe(*this);
    }
    d->V_ValidaSigSifApuracaoFechamentoAbate = false;
    d->V_ExistGuiaRecolhimento = false;
}

// The caller must have stored the load numbers in KORVA.CLAUSULA_IN under key 14 beforehand,
// because kSqlRomaneio takes its loads from there and nothing is passed in. An empty list ends the
// method without a message and without showing the window.
void TF_eDoc::gerenciarRomaneio()
{
    Private& p = *d;
    // Clears key 14 on every way out, the early return and exceptions included. It must not happen
    // sooner: the selection buttons reopen Q_Romaneio while the window is up, and the query needs
    // the keys again. The catch is there because a destructor that lets an exception out ends the
    // program.
    struct LimpaChave {
        ~LimpaChave()
        {
            try {
                LimpaClausulaIn(14);
            } catch (const std::exception&) {
            }
        }
    } limpa;
    p.exibeSozinha(p.TabSheetRomaneio);
    p.btnObservacoesRomaneio->setVisible(true);
    p.btnExportaRomaneioExcel->setVisible(true);
    p.btnComprovante->setVisible(true);
    p.Q_Romaneio.close();
    p.Q_Romaneio.open();
    p.Q_Romaneio.fieldByName(QStringLiteral("VALOR_TOTAL")).displayFormat = QStringLiteral("#,0.00");
    p.Panel4->setVisible(true);
    // The parameters of the whole list come from the company of its first row.
    const double empresa = p.Q_Romaneio.isEmpty() ? 0 : p.Q_Romaneio.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat();
    p.abreParametros(empresa);
    p.Q_ParametrosVendas.close();
    p.Q_ParametrosVendas.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(empresa);
    p.Q_ParametrosVendas.open();
    d->utilizaSistemaMonitoramento = p.Q_ParametrosVendas.fieldByName(QStringLiteral("UTILIZA_MONITORAMENTO_VIAGEM")).asInteger() == 1;
    d->utilizaIntegracaoSafeTrace = p.Q_ParametrosVendas.fieldByName(QStringLiteral("INTEGRA_SAFE_TRACE")).asInteger() == 1;
    if (p.Q_Romaneio.isEmpty())
        return;
    if (p.Q_ParametrosVendas.fieldByName(QStringLiteral("UTILIZA_NFE")).asInteger() == 1) {
        p.pnlVerificaCertificado->setVisible(true);
        configurarParametrosEDoc();
        VerificaVencimentoCertificado(QStringLiteral("nfe"));
        carregarMotivosContingencia(p.Q_Parametros.motivosContingencia);
        p.Panel1->setVisible(true);
        p.pnlGerenciador->setVisible(true);
        p.Pnl_Impressao->setVisible(false);
        resize(width(), 600);
    } else {
        p.Panel1->setVisible(false);
        p.pnlGerenciador->setVisible(false);
        p.pnlVerificaCertificado->setVisible(false);
        p.Pnl_Impressao->setVisible(true);
        resize(width(), 607 - p.Panel1->height());
        p.BtnCancelaFormulario->setEnabled(false);
    }
    carregaModosNFe(*this);
    // The load's trip and manifests on the pages beside it.
    p.v_sequencial_romaneio_selecionado = int(p.Q_Romaneio.fieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).asInteger());
    verificarViagemRomaneio(p.v_sequencial_romaneio_selecionado);
    verificaMDFeRomaneioViagem(p.v_sequencial_romaneio_selecionado, 0);
    showModal();
    if (p.Q_Romaneio.active() && !p.Q_Romaneio.isEmpty())
        p.Q_Romaneio.edit();
    carregaModosNFe(*this);
}

// Reloads the visible list after an operation and ticks again the documents held in conjunto. It
// must not be the visible list itself, which is closed and reopened here. Ticks are only added:
// rows outside conjunto keep the SEL that the SELECT gives them, and documents no longer listed
// are skipped.
void TF_eDoc::remarcarSelecao(db::Dataset& conjunto)
{
    Private& p = *d;
    try {
        db::Query& ativa = retornaQueryAtiva();
        ativa.close();
        ativa.open();
        for (conjunto.first(); !conjunto.eof(); conjunto.next()) {
            const QVariant id = conjunto.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).value();
            if (!ativa.locate(QStringLiteral("ID_NOTA_FISCAL"), id))
                continue;
            ativa.edit();
            ativa.fieldByName(QStringLiteral("SEL")).setAsInteger(1);
            ativa.post();
            // The situation may have changed with the reload. On the single document's page the
            // cancellation box therefore has to follow it.
            if (p.PageControl1->activePage() == p.TabSheetNFe)
                p.GroupCancelamento->setVisible(ativa.fieldByName(QStringLiteral("SITUACAO")).asString() == QLatin1String("C"));
        }
    } catch (const std::exception& e) {
        // A failure is logged and not raised, so trouble in refreshing the list does not break off
        // the caller.
        exibirLog(QString::fromUtf8(e.what()), ui::ResultColor::Black);
    }
}

void TF_eDoc::FormShow()
{
    Private& p = *d;
    TF_Single_Form5::FormShow();
    // The alert from an earlier showing is put away before anything else; the EPEC step further
    // down comes after it.
    p.pnlAlerta->setVisible(false);
    p.pnlAlerta->setEnabled(false);
    // Asked before TrataIndicadoresContingencia() below, which works with the emission form
    // selected at that moment.
    consultarModoManager();
    aplicaBotoesExibicao();
    carregarPreferenciasImpressao();
    p.btnImprimeNota->setEnabled(true);
    HabilitarControleContingenciaEPEC(true);
    TrataIndicadoresContingencia(formaEmissaoSelecionada());
    db::Query& ativa = retornaQueryAtiva();
    // The company comes from the current row of the visible list, or is 0 when that list is closed
    // or empty.
    d->vPermiteContigenciaFSDA = permiteContingenciaFSDA(
        ativa.active() && !ativa.isEmpty() ? ativa.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat() : 0);
    aplicaEstiloComboModo();
    desabilitarItemCombo(1, true);
}

namespace {

// The grid rows in grid order, each located in the dataset by the key column.
void paraCadaLinha(ui::Grid* g, db::Dataset& q, const QString& chave, const std::function<void(int ordem)>& f)
{
    // Works in two passes. The keys of the rows shown are collected first, since f edits and posts
    // and the dataset cursor moves with each locate(), which could disturb a walk over the grid
    // itself. Grid rows with no dataset row behind them (a negative index) are left out.
    QList<QVariant> chaves;
    for (int i = 0; i < g->shownRowCount(); ++i) {
        const int linha = g->datasetRow(i);
        const int coluna = q.fieldByName(chave).index();
        if (linha >= 0)
            chaves << q.valueAt(linha, coluna);
    }
    // Counts only rows that are found: for keys A, B and C with B gone, f gets 0 for A and 1 for
    // C.
    int ordem = 0;
    for (const QVariant& k : chaves)
        if (q.locate(chave, k))
            f(ordem++);
}

} // namespace

namespace {

// The list the selection buttons act on: the first of the purchase order, load list, trip
// and CT-e pages that is the visible one, with its grid and the column that finds a grid row
// in the dataset. None on the NF-e and NFS-e pages.
struct ListaSelecao {
    // Null when the visible page has no list for these buttons; callers test it before touching
    // the rest. The query and the grid belong to the window.
    db::Query* q = nullptr;
    ui::Grid* g = nullptr;
    QString chave;
    // True only for the load list. It turns on the offer of the first 50 rows and the disabling of
    // controls during the walk.
    bool romaneio = false;
};

// The load list's controls stay disabled while its buttons walk it: the load's trip and
// manifests do not follow the rows passed.
struct ControlesDesabilitados {
    // Stays null for the other lists, which makes both constructor and destructor do nothing.
    db::Query* q;
    explicit ControlesDesabilitados(const ListaSelecao& l) : q(l.romaneio ? l.q : nullptr)
    {
        if (q)
            q->disableControls();
    }
    ~ControlesDesabilitados()
    {
        // Runs even when an edit or post raises, so the load list does not stay frozen after an
        // error.
        if (q)
            q->enableControls();
    }
};

ListaSelecao listaSelecao(TF_eDoc& janela, TF_eDoc::Private& p)
{
    ui::TabSheet* a = p.PageControl1->activePage();
    const QString numero = QStringLiteral("NUMERO_DOCUMENTO");
    if (a == p.TabSheetOrdemCompra)
        return {&p.Q_OrdemCompra, p.DBTVOrdemCompra, numero, false};
    if (a == p.TabSheetRomaneio)
        return {&p.Q_Romaneio, p.DBTVRomaneio, QStringLiteral("ID_NOTA_FISCAL"), true};
    // The CT-e kind's trip and CT-e lists.
    for (const QString& nome : {QStringLiteral("viagem"), QStringLiteral("cte")})
        if (const edoc::PaginaEDoc::Lista l = listaDoTipo(janela, QStringLiteral("cte"), nome); l.aba && a == l.aba)
            return {l.dados, l.grade, numero, false};
    return {};
}

} // namespace

namespace {

// Reloads the list and ticks the rows the grid shows, in the grid's own order. "First 50"
// therefore means the first 50 as the user sees them.
void selecionaTodos(TF_eDoc& janela, TF_eDoc::Private& p)
{
    const ListaSelecao l = listaSelecao(janela, p);
    if (!l.q)
        return;
    db::Query& q = *l.q;
    q.close();
    q.open();
    const ControlesDesabilitados desabilitados(l);
    // -1 stands for no limit. The question is asked only for a load list with more than 50 rows;
    // any answer but Yes ticks them all.
    int limite = -1;
    if (l.romaneio && l.g->shownRowCount() > 50
        && ui::dialogs().confirm(QStringLiteral("Deseja selecionar apenas as 50 primeiras NFe´s ?"), ui::Buttons::YesNo,
                                 QStringLiteral("Atenção"))
               == ui::ModalResult::Yes) {
        limite = 50;
        // The reload has just ticked every row in situation P or D, so all ticks are cleared
        // before the 50 are set. Without this, in a list of 80 a row in place 60 with situation P
        // would stay ticked beyond the limit.
        for (q.first(); !q.eof(); q.next()) {
            q.edit();
            q.fieldByName(QStringLiteral("SEL")).setAsInteger(0);
            q.post();
        }
    }
    q.first();
    paraCadaLinha(l.g, q, l.chave, [&](int ordem) {
        // ordem starts at 0, so places 0 to 49 are ticked. The walk still passes over the
        // remaining rows but leaves them unchanged.
        if (limite >= 0 && ordem >= limite)
            return;
        q.edit();
        q.fieldByName(QStringLiteral("SEL")).setAsInteger(1);
        q.post();
    });
}

// Reloading is not enough to clear the list, because the SELECT ticks the rows in situation P or D
// again. Each row shown is therefore set to 0.
void desmarcaTodos(TF_eDoc& janela, TF_eDoc::Private& p)
{
    const ListaSelecao l = listaSelecao(janela, p);
    if (!l.q)
        return;
    db::Query& q = *l.q;
    q.close();
    q.open();
    const ControlesDesabilitados desabilitados(l);
    q.first();
    paraCadaLinha(l.g, q, l.chave, [&](int) {
        q.edit();
        q.fieldByName(QStringLiteral("SEL")).setAsInteger(0);
        q.post();
    });
}

// Unlike the other two, this does not reload: the ticks to invert exist only in the open dataset
// and would be lost. That is why it needs the query already active and does nothing otherwise.
void inverteSelecao(TF_eDoc& janela, TF_eDoc::Private& p)
{
    const ListaSelecao l = listaSelecao(janela, p);
    if (!l.q || !l.q->active())
        return;
    db::Query& q = *l.q;
    const ControlesDesabilitados desabilitados(l);
    q.first();
    paraCadaLinha(l.g, q, l.chave, [&](int) {
        q.edit();
        db::Field& sel = q.fieldByName(QStringLiteral("SEL"));
        // Anything but 1 becomes 1, so the result is always a clean 0 or 1.
        sel.setAsInteger(sel.asInteger() == 1 ? 0 : 1);
        q.post();
    });
}

} // namespace

// 1 ticks, 0 clears and every other value inverts; the invert button passes -1. The kinds'
// marcarTodos() receives the same codes.
void TF_eDoc::marcarLista(int valor)
{
    if (valor == 1)
        selecionaTodos(*this, *d);
    else if (valor == 0)
        desmarcaTodos(*this, *d);
    else
        inverteSelecao(*this, *d);
}

void TF_eDoc::b_SelecionarTodosClick()
{
    // A kind's page ticks its own rows (the NFS-e page none: its rows are ticked one by one).
    if (edoc::PaginaEDoc* k = paginaAtiva()) {
        k->marcarTodos(1);
        return;
    }
    marcarLista(1);
}

void TF_eDoc::b_DesmarcarTodosClick()
{
    // A kind's page ticks its own rows (the NFS-e page none: its rows are ticked one by one).
    if (edoc::PaginaEDoc* k = paginaAtiva()) {
        k->marcarTodos(0);
        return;
    }
    marcarLista(0);
}

void TF_eDoc::b_InverterSelecaoClick()
{
    // A kind's page ticks its own rows (the NFS-e page none: its rows are ticked one by one).
    if (edoc::PaginaEDoc* k = paginaAtiva()) {
        k->marcarTodos(-1);
        return;
    }
    marcarLista(-1);
}

namespace {

// The billing-date check of the load, then the refusal of a process without control,
// named by what it would have done.
void exigeProcessoComControle(TF_eDoc& janela, const QString& operacao)
{
    // The date check runs first, so its own refusal comes before the one below. operacao completes
    // the sentence of the warning, for example "o Envio do Documento Fiscal", and db::abort() then
    // ends the click without a further message here.
    janela.validarDataFaturamentoRomaneio();
    if (janela.FSemControle()) {
        ui::dialogs().warning(QStringLiteral("Atenção! \"Não poder ser efetuado %1\"! Processo sem Controle.").arg(operacao));
        db::abort();
    }
}

// The NF-e buttons stay disabled while a send or a resolve runs, and come back however it ends.
struct BotoesNFeDesabilitados {
    TF_eDoc& janela;
    // Needs a named local variable, as in the two handlers below: an unnamed temporary would be
    // destroyed at the end of its own statement and the buttons would come back before the work
    // began.
    explicit BotoesNFeDesabilitados(TF_eDoc& j) : janela(j) { janela.habilitaBotoesNFe(false); }
    ~BotoesNFeDesabilitados() { janela.habilitaBotoesNFe(true); }
};

} // namespace

void TF_eDoc::btnEnviaClick()
{
    // Checked before the buttons are disabled, so a refusal leaves the toolbar untouched.
    exigeProcessoComControle(*this, QStringLiteral("o Envio do Documento Fiscal"));
    BotoesNFeDesabilitados desabilitados(*this);
    enviarFacade();
    // The carrier's e-mail and the dispatch file go only with load lists. The test is whether the
    // tab is visible, not active, because trip and manifest pages can stand beside it and be the
    // one in front. selecionarNFe() is called after the send, and anew for each step.
    if (d->TabSheetRomaneio->tabVisible()) {
        EnviarEmailTransportadora(selecionarNFe());
        enviarArquivoExpedicao(selecionarNFe());
    }
}

void TF_eDoc::btnResolveClick()
{
    exigeProcessoComControle(*this, QStringLiteral("o Evento de Resolver"));
    BotoesNFeDesabilitados desabilitados(*this);
    resolverFacade();
}

void TF_eDoc::btnCancelaClick()
{
    // Same control check as sending and resolving, but the buttons are not disabled here.
    exigeProcessoComControle(*this, QStringLiteral("o Cancelamento do Documento Fiscal"));
    cancelarFacade();
}

void TF_eDoc::btnAtualizaStatusClick()
{
    atualizarStatusFacade();
}

void TF_eDoc::CopiarChaveAcesso1Click()
{
    // Reads the single document's query whatever tab is in front. With no document open the
    // clipboard receives an empty text, replacing what it held.
    const QString chave = d->Q_NFe.active() && !d->Q_NFe.isEmpty() ? d->Q_NFe.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString()
                                                                   : QString();
    QApplication::clipboard()->setText(chave);
}
