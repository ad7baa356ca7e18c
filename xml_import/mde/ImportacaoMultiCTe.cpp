// The "Multi CTe" tab: the CT-e of the Multi-CTe integration and their import, one row a
// click, through a mapping window that saves the invoice without being shown.
#include "xml_import/mde/ImportacaoXMLLista.h"
#include "xml_import/mde/VerificacaoDocumentoFiscal.h"

#include "incoming_invoice/ModosImportacao.h"
#include "invoice_items/U_Regras_Imposto_Entrada.h"

#include "fiscal_documents/identificacao/IdentificacaoDocumento.h"
#include "shell/C_Comum.h"
#include "shell/U_KORVA.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PageControl.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace platform;

namespace {

// Gives trimmed text, and an empty string both when the value is null and when the query has no
// such column, so a misspelt column name shows as a blank and not as an error.
QString campoMulti(const db::Dataset& q, const char* nome)
{
    const db::Field* f = q.findField(QString::fromLatin1(nome));
    return f && !f->isNull() ? f->asString().trimmed() : QString();
}

// One branch of the list (the key first: the list is read through "SELECT * FROM (...)"):
// the CT-e rows of `tabela` (N, and I for the key as the search
// bar names it) with the key's manifestation row and its invoice.
QString RamoMultiCte(const char* tipo, const char* tabela, const char* id, bool complementar)
{
    // One template serves both tables: %1 is the type shown, %2 the table, %3 its key column, %4
    // to %6 the columns that are NULL for the complementary table, %7 the kind of join. The NULL
    // placeholders keep the columns of both branches equal in number and order, which UNION ALL
    // needs. With %7 empty the manifestation join is an inner one, so a complementary CT-e without
    // a manifestation row is left out, while LEFT keeps a normal one.
    return QStringLiteral(
               "SELECT N.%3 ID_ITEM_MULTICTE, '%1' TIPO, %4 N.INTEGRADO, N.PROTOCOLO_INTEGRACAO, %5"
               "       N.NUMERO_DOCUMENTO CTE_NUMERO, N.CTE_SERIE, N.CTE_CHAVE_ACESSO, N.DATA_EMISSAO CTE_DATA_EMISSAO,"
               "       N.CTE_SITUACAO, N.CTE_XML, %6 N.CTE_LOG_ERROS, N.CTE_FINALIZADO,"
               "       MDE.SITUACAO_NFE SITUACAO, MDE.SERIE, MDE.NNF, MDE.CNPJ_EMITENTE CNPJ, MDE.NOME_EMITENTE NOMEEMITENTE,"
               "       MDE.VALOR_TOTAL VALORTOTAL, MDE.DATA_EMISSAO DTEMISSAO, MDE.HANDLE, MDE.TIPO_CONSULTA ESPECIE,"
               "       DECODE(MDE.XML_DOWNLOAD, 'S', 'Sim', 'Não') XML, MDE.ARQUIVO_XML_INVALIDO, MDE.CIENCIAOPERACAO_CONFIRMADA,"
               "       DECODE(F.CGC, NULL, N.CODIGO_CLIENTE, N.CODIGO_FORNECEDOR) CODIGO_CLIENTE_FORNECEDOR,"
               "       DECODE(F.CGC, NULL, C.RAZAO_SOCIAL, F.RAZAO_SOCIAL) NOME_EMITENTE,"
               "       DECODE(N.CTE_SITUACAO, 'A', 'Autorizada', 'C', 'Cancelada', 'G', 'Denegada', 'D', 'Digitação',"
               "              'P', 'Processamento', 'R', 'Rejeitada', 'T', 'Transmitida', 'V', 'Validada', 'I', 'Incompleta')"
               "         DESCRICAO_CTE_SITUACAO,"
               "       NE.SEQUENCIAL_NOTA_ENTRADA, NE.SITUACAO SITUACAO_NOTA_ENTRADA, NE.NOTA_ENTRADA DOCUMENTO_NOTA_ENTRADA,"
               "       NE.DATA_EMISSAO EMISSAO_NOTA_ENTRADA, NE.SERIE SERIE_NOTA_ENTRADA"
               "  FROM KORVA_VEN.%2 N"
               "  JOIN KORVA_VEN.%2 I ON I.%3 = N.%3"
               "  %7 JOIN KORVA_FIS.MDE_CONSULTARETORNO MDE ON MDE.ID_MDE_CONSULTARETORNO ="
               "       (SELECT MAX(M2.ID_MDE_CONSULTARETORNO) FROM KORVA_FIS.MDE_CONSULTARETORNO M2"
               "         WHERE M2.CHAVE = N.CTE_CHAVE_ACESSO)"
               "  LEFT JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR"
               "  LEFT JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE"
               "  LEFT JOIN KORVA_MAT.NOTA_ENTRADA NE ON NE.SEQUENCIAL_NOTA_ENTRADA ="
               "       (SELECT MAX(NE2.SEQUENCIAL_NOTA_ENTRADA) FROM KORVA_MAT.NOTA_ENTRADA NE2"
               "         WHERE NE2.CHAVE_ACESSO_NFE = N.CTE_CHAVE_ACESSO)"
               " WHERE N.CODIGO_EMPRESA = :CODIGO_EMPRESA AND NVL(N.CTE_FINALIZADO, 0) = 0"
               "   /*FILTRO*/"
               "   AND (N.DATA_EMISSAO BETWEEN :DATA_INICIAL AND :DATA_FINAL + 0.99999 OR :ELIMINAR_FILTRO_DATA = 1)")
        .arg(QString::fromLatin1(tipo), QString::fromLatin1(tabela), QString::fromLatin1(id),
             complementar ? QStringLiteral("NULL SEQUENCIAL_ROMANEIO, NULL SEQUENCIAL_PEDIDO,")
                          : QStringLiteral("N.SEQUENCIAL_ROMANEIO, N.SEQUENCIAL_PEDIDO,"),
             complementar ? QStringLiteral("NULL PROTOCOLO_INTEGRACAO_CARGA, NULL TOKEN_NF,")
                          : QStringLiteral("N.PROTOCOLO_INTEGRACAO_CARGA, N.TOKEN_NF,"),
             complementar ? QStringLiteral("NULL CTE_PDF,") : QStringLiteral("N.CTE_PDF,"),
             complementar ? QStringLiteral("") : QStringLiteral("LEFT"));
}

} // namespace

// Sets the query first, then the grid over its columns, then the buttons. removeColumns drops what
// the grid had before, so the tab ends up with just the columns of cols.
void OperacoesImportacaoXML::montaAbaMultiCte()
{
    using namespace platform::ui;
    db::Query& q = j.Q_MultiCTE();
    q.close();
    // The manifestation row and the invoice are picked by the highest id, so several of them for
    // one key do not multiply the CT-e's row. The end date gets 0.99999 of a day added, 86399
    // seconds, so an emission at 23:59:59 on the last day is still inside the period. The outer
    // SELECT sorts the ids of both tables together under the first branch's column name.
    q.setSql(QStringLiteral("SELECT * FROM (") + RamoMultiCte("MultiCTe", "ITEM_MULTICTE", "ID_ITEM_MULTICTE", false)
             + QStringLiteral(" UNION ALL ")
             + RamoMultiCte("MultiCTe Complementar", "MULTICTE_COMPLEMENTAR", "ID_MULTICTE_COMPLEMENTAR", true)
             + QStringLiteral(") X ORDER BY ID_ITEM_MULTICTE DESC"));
    q.setCachedUpdates(true);
    j.setSQLOriginalMultiCTE(q.sql().text());

    Grid* g = &j.GradeAba(nota_entrada::Aba::MultiCte);
    g->removeColumns();
    const int cte = g->addBand(QStringLiteral("Multi CTe"));
    const int nota = g->addBand(QStringLiteral("Nota Entrada"));
    struct Col {
        const char* campo;
        const char* titulo;
        int largura;
        int banda;
    };
    // Each campo must be a column that RamoMultiCte yields. Both bands have a "Documento", a
    // "Série" and a "Data Emissão", so the band is what tells the CT-e's data from the invoice's.
    const Col cols[] = {
        {"CTE_NUMERO", "Documento", 75, cte},       {"CTE_SERIE", "Série", 45, cte},
        {"CTE_CHAVE_ACESSO", "Chave de Acesso", 300, cte}, {"CTE_DATA_EMISSAO", "Data Emissão", 82, cte},
        {"CTE_LOG_ERROS", "Erro", 220, cte},        {"DESCRICAO_CTE_SITUACAO", "Situação", 95, cte},
        {"TIPO", "Tipo", 130, cte},                 {"SERIE_NOTA_ENTRADA", "Série", 45, nota},
        {"DOCUMENTO_NOTA_ENTRADA", "Documento", 75, nota}, {"EMISSAO_NOTA_ENTRADA", "Data Emissão", 82, nota},
    };
    for (const Col& c : cols) {
        const bool log = qstrcmp(c.campo, "CTE_LOG_ERROS") == 0;
        GridColumn* col = g->addColumn(QString::fromLatin1(c.campo), QString::fromUtf8(c.titulo),
                                       log ? GridColumn::Memo : GridColumn::Text, QStringLiteral("view_MultiCTE_") + c.campo);
        col->width = c.largura;
        col->readOnly = true;
        // The substring catches both date columns, CTE_DATA_EMISSAO and EMISSAO_NOTA_ENTRADA; a
        // new column with EMISSAO in its name would get the date format too.
        if (QByteArray(c.campo).contains("EMISSAO"))
            col->displayFormat = QStringLiteral("dd/mm/yyyy");
        if (log) {
            // The cell shows the error's start, its hint and its button (on every row) the whole error.
            col->kind = GridColumn::ButtonEdit;
            col->buttonHint = QStringLiteral("Mostra o erro completo da importação deste CT-e");
            col->onGetCellHint = [](const GridRow& r) { return r.text(QStringLiteral("CTE_LOG_ERROS")); };
            col->onButtonClick = [this](GridColumn&) { mostraErroMultiCte(); };
        }
        g->moveColumnToBand(col, c.banda);
    }
    g->columnsChanged();
    g->setReadOnly(true);
    g->onDblClick = [this] { ui::firewall([&] { btnPosicinarInconcistenciaClick(); }); };

    TabSheet& pagina = j.PaginaAba(nota_entrada::Aba::MultiCte);
    auto* l = qobject_cast<QVBoxLayout*>(pagina.layout());
    auto* barra = new QHBoxLayout;
    btnImportarMultiCTE = new Button(&pagina, QStringLiteral("btnImportarMultiCTE"), QStringLiteral("Importar Multi CTe"));
    btnImportarMultiCTE->setToolTip(QStringLiteral("Importa o CT-e da linha selecionada na grade (um CT-e por vez)"));
    btnPosicinarInconcistencia =
        new Button(&pagina, QStringLiteral("btnPosicinarInconcistencia"), QStringLiteral("Posicionar na Inconsistência"));
    barra->addWidget(btnImportarMultiCTE);
    barra->addWidget(btnPosicinarInconcistencia);
    barra->addStretch(1);
    // The waiting panel is a child of the list and belongs to no layout, so
    // btnImportarMultiCTEClick has to size and centre it before showing it.
    pnlGerandoNota = new Panel(&j, QStringLiteral("pnlGerandoNota"));
    auto* pl = new QHBoxLayout(pnlGerandoNota);
    pl->addWidget(new Label(pnlGerandoNota, QStringLiteral("lbGerandoNota"), QStringLiteral("Aguarde, criando nota!")));
    pnlGerandoNota->setFrameShape(QFrame::Box);
    pnlGerandoNota->setVisible(false);
    if (l)
        l->insertLayout(1, barra);
    QObject::connect(btnImportarMultiCTE, &QPushButton::clicked, &j, [this] { ui::firewall([&] { btnImportarMultiCTEClick(); }); });
    QObject::connect(btnPosicinarInconcistencia, &QPushButton::clicked, &j,
                     [this] { ui::firewall([&] { btnPosicinarInconcistenciaClick(); }); });
}

// Works on the query's current row. A null log and a blank one both come back empty from
// campoMulti and give the sentence that no error was recorded, which is also what a row not yet
// imported shows.
void OperacoesImportacaoXML::mostraErroMultiCte()
{
    db::Query& q = j.Q_MultiCTE();
    if (!q.active() || q.isEmpty())
        return;
    const QString erro = campoMulti(q, "CTE_LOG_ERROS");
    ui::dialogs().information(erro.isEmpty() ? QStringLiteral("A importação deste CT-e não registrou erro.") : erro,
                              QStringLiteral("Erro - CT-e ") + campoMulti(q, "CTE_NUMERO"));
}

// Replaces the log of the rows with this protocol and does not append, so a caller that wants to
// keep the earlier text must read it first. The type decides the table: "MultiCTe Complementar" in
// upper case equals the constant and goes to MULTICTE_COMPLEMENTAR; other text, empty included,
// goes to ITEM_MULTICTE.
void OperacoesImportacaoXML::GravaLogErroMultiCTE(double FProtocoloIntegracao, const QString& FMessage)
{
    // While an import runs, the type noted at the click is used, so the log reaches the right
    // table even if the query has moved meanwhile.
    const QString tipo = m_importandoMultiCte ? m_tipoMultiCte : campoMulti(j.Q_MultiCTE(), "TIPO");
    db::Query q;
    q.setSql(tipo.toUpper() == QStringLiteral("MULTICTE COMPLEMENTAR")
                 ? QStringLiteral("UPDATE KORVA_VEN.MULTICTE_COMPLEMENTAR SET CTE_LOG_ERROS = :CTE_LOG_ERROS"
                                  " WHERE PROTOCOLO_INTEGRACAO = :PROTOCOLO_INTEGRACAO")
                 : QStringLiteral("UPDATE KORVA_VEN.ITEM_MULTICTE SET CTE_LOG_ERROS = :CTE_LOG_ERROS"
                                  " WHERE PROTOCOLO_INTEGRACAO = :PROTOCOLO_INTEGRACAO"));
    q.paramByName(QStringLiteral("CTE_LOG_ERROS")).setAsString(FMessage);
    q.paramByName(QStringLiteral("PROTOCOLO_INTEGRACAO")).setAsFloat(FProtocoloIntegracao);
    q.execSQL();
}

// MAX makes the query return one row even when none has the protocol; the null then becomes an
// empty string. It relies on the type and protocol noted by btnImportarMultiCTEClick.
QString OperacoesImportacaoXML::logAtualMultiCte()
{
    const bool complementar = m_tipoMultiCte.toUpper() == QStringLiteral("MULTICTE COMPLEMENTAR");
    return db::mainConnection()
        .scalar(complementar ? QStringLiteral("SELECT MAX(CTE_LOG_ERROS) FROM KORVA_VEN.MULTICTE_COMPLEMENTAR WHERE PROTOCOLO_INTEGRACAO = :1")
                             : QStringLiteral("SELECT MAX(CTE_LOG_ERROS) FROM KORVA_VEN.ITEM_MULTICTE WHERE PROTOCOLO_INTEGRACAO = :1"),
                {m_protocoloMultiCte})
        .toString();
}

void OperacoesImportacaoXML::logMultiCte(const QString& texto)
{
    GravaLogErroMultiCTE(m_protocoloMultiCte, texto);
}

// Called from catch blocks and by the scoped handler in ImportaMultiCTe, so it must not throw
// itself. The message takes the place of what the log held.
void OperacoesImportacaoXML::NotificarErroMultiCTE(std::exception_ptr E)
{
    try {
        logMultiCte(ui::exceptionMessage(E));
    } catch (...) {
        // The log itself failed: nothing more can be written for this row.
    }
}

// Goes through stages that each end in a log line when they refuse: tax rules active, emission
// date, category, cost object, then the import. The type and protocol noted at the start are what
// the log methods work from.
void OperacoesImportacaoXML::btnImportarMultiCTEClick()
{
    db::Query& q = j.Q_MultiCTE();
    if (!q.active() || q.isEmpty())
        return;
    // Comes before the flag is raised, so a refusal for lack of rights leaves no import marked as
    // running.
    exigeDireitoInclusao();
    m_protocoloMultiCte = q.fieldByName(QStringLiteral("PROTOCOLO_INTEGRACAO")).asFloat();
    m_tipoMultiCte = campoMulti(q, "TIPO");
    m_importandoMultiCte = true;
    const QString chave = campoMulti(q, "CTE_CHAVE_ACESSO"), numero = campoMulti(q, "CTE_NUMERO");
    const QDate emissao = q.fieldByName(QStringLiteral("CTE_DATA_EMISSAO")).asDateTime().date();
    try {
        // Clears the log of an earlier attempt, so that text found there afterwards comes from
        // this one.
        logMultiCte(QString());
        const QVariant inicio = InicioImpostoEntradaAutomatico();
        if (!ImpostoEntradaAutomaticoAtivo()) {
            logMultiCte(QStringLiteral("É necessário ativar as Regras de Imposto Automático para realizar a importação do Multi Cte"));
        } else if (!emissao.isValid() || emissao < inicio.toDateTime().date()) {
            // Dates are compared without their times: with rules active from 10 March, a CT-e of 9
            // March stops here and one of 10 March goes on. A CT-e without a valid date stops here
            // as well.
            logMultiCte(QStringLiteral("Data de Emissão é \"anterior\" a data de ativação das Regras de Imposto Automático"));
        } else {
            db::Query p;
            // The company's own parameters sort first (0), before those of the company it is a
            // branch of (1), and only the first row is read. The account is an inner join, so
            // parameters whose account is not found give no row; the cost object is a left join
            // and may be missing.
            p.setSql(QStringLiteral(
                "SELECT NVL(P.MULTICTE_CATEGORIA, 0) MULTICTE_CATEGORIA, NVL(P.MULTICTE_COMP_CATEGORIA, 0) MULTICTE_COMP_CATEGORIA,"
                "       NVL(P.MULTICTE_CONTA_CONTABIL, '0') MULTICTE_CONTA_CONTABIL, NVL(P.MULTICTE_OBJETO_CUSTO, 0) MULTICTE_OBJETO_CUSTO,"
                "       CC.DESCRICAO DESCR_CONTA_CONTABIL_MC, NVL(CC.POSSUI_CENTRO_CUSTO, 0) POSSUI_CENTRO_CUSTO, CC.CONTA,"
                "       OC.DESCRICAO DESCR_OBJETO_CUSTO_MC"
                "  FROM KORVA_VEN.PARAMETROS P"
                "  JOIN KORVA_FIS.CONTA_CONTABIL CC ON CC.CONTA = P.MULTICTE_CONTA_CONTABIL"
                "   AND (CC.CODIGO_EMPRESA = :EMPRESA OR CC.CODIGO_EMPRESA IN"
                "        (SELECT FI.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL FI WHERE FI.CODIGO_EMPRESA_FILIAL = :EMPRESA))"
                "  LEFT JOIN KORVA_GER.OBJETO_CUSTO OC ON OC.CODIGO_OBJETO_CUSTO = P.MULTICTE_OBJETO_CUSTO"
                " WHERE P.CODIGO_EMPRESA = :EMPRESA OR P.CODIGO_EMPRESA IN"
                "       (SELECT FI.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL FI WHERE FI.CODIGO_EMPRESA_FILIAL = :EMPRESA)"
                " ORDER BY CASE WHEN P.CODIGO_EMPRESA = :EMPRESA THEN 0 ELSE 1 END"));
            p.paramByName(QStringLiteral("EMPRESA")).setAsFloat(empresa());
            p.open();
            const bool complementar = m_tipoMultiCte.toUpper() == QStringLiteral("MULTICTE COMPLEMENTAR");
            // No parameter row counts as category 0. That ends in the first message below, so the
            // later conditions do not read fields of an empty result.
            j.setId_categoria_MultiCTe(p.isEmpty() ? 0
                                                   : p.fieldByName(complementar ? QStringLiteral("MULTICTE_COMP_CATEGORIA")
                                                                                : QStringLiteral("MULTICTE_CATEGORIA"))
                                                         .asFloat());
            if (j.id_categoria_MultiCTe() == 0) {
                logMultiCte(QStringLiteral("Não foi configurado uma \"Categoria de Entrada\" para a importação do Multi Cte!\r"
                                           "Verifique em: Parâmetros Módulo de Vendas -> Aba \"Multi CTe\" -> \"Categoria CTe\"."));
            } else if (p.fieldByName(QStringLiteral("POSSUI_CENTRO_CUSTO")).asInteger() == 1
                       && p.fieldByName(QStringLiteral("MULTICTE_OBJETO_CUSTO")).asFloat() == 0) {
                // The cost object is demanded only when the account has POSSUI_CENTRO_CUSTO = 1;
                // otherwise the import may go on with object 0.
                logMultiCte(QStringLiteral("Não foi configurado um \"Objeto de Custo\" para a importação do Multi Cte!\r"
                                           "Verifique em: Parâmetros Módulo de Vendas -> Aba \"Multi CTe\" -> Distribuição "
                                           "Financeira -> \"Objeto de Custo\"."));
            } else {
                m_parametrosMultiCte = {p.fieldByName(QStringLiteral("CONTA")).asString().toDouble(),
                                        p.fieldByName(QStringLiteral("MULTICTE_OBJETO_CUSTO")).asFloat(),
                                        campoMulti(p, "DESCR_CONTA_CONTABIL_MC"), campoMulti(p, "DESCR_OBJETO_CUSTO_MC"), emissao};
                pnlGerandoNota->adjustSize();
                // Centres the panel: in a list 1000 wide, a panel of 200 starts at 400. adjustSize
                // has to come first because the position is worked out from the panel's size.
                pnlGerandoNota->move((j.width() - pnlGerandoNota->width()) / 2, (j.height() - pnlGerandoNota->height()) / 2);
                pnlGerandoNota->setVisible(true);
                pnlGerandoNota->raise();
                struct Esconde {
                    ui::Panel* p;
                    ~Esconde() { p->setVisible(false); }
                } esconde{pnlGerandoNota};
                // Nothing is shown while the row imports: a box a step would show (the editor's
                // close checks its items) is a line of the row's log, after what the import wrote.
                QStringList ditas;
                {
                    // The scripted boxes last only for this inner block. The import's exception is
                    // caught inside it, so the boxes recorded before a failure are still read
                    // below.
                    ui::ScriptedDialogs caixas;
                    caixas.setAutoAnswerOk(true);
                    try {
                        ImportaMultiCTe(empresa(), chave, numero);
                    } catch (...) {
                        NotificarErroMultiCTE(std::current_exception());
                    }
                    for (const ui::DialogCall& c : caixas.calls())
                        if (c.dialog == ui::DialogKind::Message && (c.kind == ui::MsgKind::Error || c.kind == ui::MsgKind::Warning)
                            && !ditas.contains(c.text))
                            ditas << c.text;
                }
                if (!ditas.isEmpty()) {
                    // logMultiCte overwrites, so the present log is read back and put in front:
                    // log A with boxes B and C becomes A, B, C, separated by carriage returns.
                    const QString antes = logAtualMultiCte();
                    logMultiCte((antes.isEmpty() ? QString() : antes + QStringLiteral("\r")) + ditas.join(QStringLiteral("\r")));
                }
            }
        }
    } catch (...) {
        NotificarErroMultiCTE(std::current_exception());
    }
    m_importandoMultiCte = false;
    // The list is searched again after a refusal as after a success, so the row shows its new log
    // or its invoice.
    j.btnLocalizaClick();
}

// Runs in two passes. The first reads the XML through ImportaCTeMapeamento, where an unsupported
// version or a refusal becomes one log line and ends the import. The second loads it into a fresh
// window and saves the invoice. CTE_XML comes from the query's current row, so the query must
// still be on the row that was clicked.
void OperacoesImportacaoXML::ImportaMultiCTe(double emp, const QString& chave, const QString& numero)
{
    (void)numero;
    // Both lines are needed before ImportaCTeMapeamento, which takes the state from
    // Q_ParametrosEDoc and the company from the list's codEmpresa.
    Q_ParametrosEDoc = edoc::LeParametrosManager(emp);
    j.setCodEmpresa(emp);
    const QString texto = campoMulti(j.Q_MultiCTE(), "CTE_XML");
    if (texto.isEmpty()) {
        logMultiCte(QStringLiteral("Erro ao importar XML do CTe: Chave de Acesso: ") + chave + QStringLiteral(" não encontrada!"));
        return;
    }
    try {
        if (const QString recusa = RecusaDocumentoFiscal(texto, QStringLiteral("CTE"), emp); !recusa.isEmpty())
            throw db::Error(recusa);
        ImportaCTeMapeamento(texto, QStringLiteral("CTE"));
    } catch (...) {
        logMultiCte(QStringLiteral("Erro ao importar XML: ") + ui::exceptionMessage(std::current_exception())
                    + QStringLiteral(" - Chave de Acesso: ") + chave);
        return;
    }
    F_Nota_Entrada_DE_PARA_Produtos_V3_Novo.reset();
    const QString versao = VersaoDocumento(texto, QStringLiteral("CTE"));
    // The order of the declarations matters. Locals are destroyed in reverse, so the window goes
    // first, while the batch mode and this handler are still in force; then the batch mode ends,
    // and the handler goes last.
    ui::ScopedExceptionHandler tratador([this](std::exception_ptr e) { NotificarErroMultiCTE(e); });
    // The batch mode ends with the import, whatever window handled the row and however it ended.
    struct EncerraLote {
        ~EncerraLote() { nota_entrada::EncerraMultiCTeEmLote(); }
    } encerra;
    const ParametrosMultiCte& pm = m_parametrosMultiCte;
    // Only 3.00 and 4.00 get this far, since ImportaCTeMapeamento throws for other versions, so
    // the second choice stands for 4.00.
    std::unique_ptr<JanelaMapeamento> w =
        criaMapeamento(versao == QStringLiteral("3.00") ? GeracaoMapeamento::V3 : GeracaoMapeamento::V2);
    w->CodigoEmpresa = emp;
    w->UfEmpresa = Q_ParametrosEDoc.uf;
    w->nChaveAcesso = chave;
    w->nEspecie = QStringLiteral("CTE");
    nota_entrada::IniciaMultiCTeEmLote([this](const QString& m) { logMultiCte(m); });
    w->CarregaXML(texto.toUtf8());
    w->ExecutaWS(QStringLiteral("CTE"));
    // The two generations are prepared differently: V3 through two calls of its own, V2 through
    // its FormShow, called by hand because the window is not shown here.
    if (versao == QStringLiteral("3.00")) {
        w->HabilitaDesabilitaImpostoEntradaAutomatico();
        w->CarregaDadosNotaFiscal();
    } else {
        w->FormShow();
    }
    // These values are set after the document is loaded and before B_GravaClick saves. The
    // category travels as whole-number text: 12.0 becomes "12".
    w->DefineDatas(pm.emissao);
    w->DefineCategoria(QString::number(qint64(j.id_categoria_MultiCTe())));
    w->MultiCte_CONTA = pm.conta;
    w->MultiCte_OBJETO_CUSTO = pm.objetoCusto;
    w->MultiCte_DESCR_CONTA_CONTABIL_MC = pm.descricaoConta;
    w->MultiCte_DESCR_OBJETO_CUSTO_MC = pm.descricaoObjeto;
    w->B_GravaClick();
}

// Leads from the CT-e's row to the place where it can be dealt with: without an invoice, its
// document on the XML import tab; with one, the invoice itself, opened for change when its
// situation is A or D.
void OperacoesImportacaoXML::btnPosicinarInconcistenciaClick()
{
    db::Query& q = j.Q_MultiCTE();
    if (!q.active() || q.isEmpty())
        return;
    const QString chave = campoMulti(q, "CTE_CHAVE_ACESSO");
    const bool semNota = q.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).isNull();
    // The search bar of the tab gone to comes back as the user left it when the operation
    // ends (the Multi CTe tab keeps its own).
    const nota_entrada::Aba destino = semNota ? nota_entrada::Aba::ImportacaoXML : nota_entrada::Aba::NotasEntrada;
    struct Restaura {
        TF_Nota_Entrada_Novo& j;
        TF_Nota_Entrada_Novo::Pesquisa antes;
        ~Restaura() { j.DefinePesquisa(antes); }
    } restaura{j, j.PesquisaDaAba(destino)};
    // The tab is searched for the key, so that its current row is the CT-e's document.
    j.LocalizaChaveNaAba(destino, chave);
    if (semNota)
        return;
    // The change button is clicked while the search still stands on the key; restaura gives the
    // user's own search back only when the method returns.
    db::Query& n = j.Q_Nota_Entrada();
    const QString situacao = campoMulti(n, "SITUACAO");
    if (n.active() && !n.isEmpty() && (situacao == QStringLiteral("A") || situacao == QStringLiteral("D")))
        j.B_Altera->click();
}
