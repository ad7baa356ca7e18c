/*
 * Runs the order groups of the incoming invoice's editor: purchase, cattle and fuelling orders and
 * the freight letter. The constructor prepares the queries at once but builds buttons and grids
 * only for an editor with a screen; otherwise the first FormShow that finds one does it. FormShow
 * rereads the lists for the invoice in the editor's header dataset and hooks onto the items'
 * scroll, which drives the order lines below an item and the history button. Adding an order saves
 * the header first, and the changes to the lists are written straight away instead of waiting for
 * the invoice's save. Work on the header or the invoice number needs an open invoice, otherwise
 * Cabecalho throws.
 */
#include "invoice_items/ordens/NotaEntradaOrdens.h"
#include "incoming_invoice/U_Nota_Entrada_Detalhe_Novo.h"

#include "incoming_invoice/AbasNotaEntrada.h"
#include "incoming_invoice/EditorSemTela.h"
#include "incoming_invoice/NotaEntradaValores.h"
#include "invoice_items/ordens/U_Nota_Entrada_Detalhe_OC_Novo.h"
#include "invoice_items/ordens/U_Nota_Entrada_Detalhe_Ordem_Novo.h"
#include "invoice_items/ItensNotaEntrada.h"

#include "shell/C_Comum.h"
#include "shell/C_PesquisaGlobal5.h"
#include "shell/U_KORVA.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/Grid.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

#include <string_view>

using namespace platform;
namespace ui = platform::ui;
using platform::db::Dataset;

namespace {

// Gives a key as plain digits for SQL text that is filled in with arg() instead of bound
// parameters. Going through qint64 avoids decimals and exponents, so 1234567.0 becomes "1234567";
// an empty value becomes "0".
QString inteiro(const QVariant& v) { return QString::number(qint64(v.toDouble())); }

// The payment term of an order: the payment condition its supplier offered in the
// order's quotation, else the order's agreed payment forms; at most 40 characters.
const char* const prazoPagamento =
    "SUBSTR(NVL((SELECT MIN(CP.DESCRICAO) FROM KORVA_MAT.COTACAO_COMPRA_FORNECEDOR CF"
    "  JOIN KORVA_MAT.CONDICAO_PAGAMENTO_COMPRA CP ON CP.ID_CONDICAO_PAGAMENTO_COMPRA = CF.ID_CONDICAO_PAGAMENTO_COMPRA"
    "  WHERE CF.ANO_PROCESSO = OC.ANO_PROCESSO AND CF.NUMERO_PROCESSO = OC.NUMERO_PROCESSO"
    "    AND (OC.CODIGO_FORNECEDOR IS NULL OR CF.CODIGO_FORNECEDOR = OC.CODIGO_FORNECEDOR)),"
    " KORVA_MAT.PKG_ORDEM_COMPRA.CONCATENA_FORMA_PAGAMENTO(OC.NUMERO_ORDEM_COMPRA, OC.ANO_ORDEM_COMPRA)), 1, 40)";

// The suppliers of the invoice's group for the reference tax number :cgc.
const char* const grupoFornecedor =
    " OC.CODIGO_FORNECEDOR IN (SELECT G.CODIGO_FORNECEDOR FROM KORVA_MAT.FORNECEDOR G WHERE G.CGC = :cgc"
    "   OR G.CGC_MATRIZ = :cgc"
    "   OR G.CGC_MATRIZ = (SELECT MAX(M.CGC_MATRIZ) FROM KORVA_MAT.FORNECEDOR M WHERE M.CGC = :cgc)"
    "   OR G.CGC = (SELECT MAX(M.CGC_MATRIZ) FROM KORVA_MAT.FORNECEDOR M WHERE M.CGC = :cgc))";

} // namespace

void AbaOrdensNota::Registra() { RegistraAbaUmaVez<AbaOrdensNota>(); }

// Finds the object that the constructor entered for this editor with Entra and that the destructor
// takes out again with Sai.
AbaOrdensNota* AbaOrdensNota::DoEditor(const TF_Nota_Entrada_Detalhe_Novo& e) { return AbasPorEditor<AbaOrdensNota>::Do(e); }

QString AbaOrdensNota::SqlPrazoPagamento() { return QString::fromLatin1(prazoPagamento); }

// Returns only the FROM and WHERE. The caller puts its own SELECT list in front and has to bind
// :cgc, and :empresa as well when livres is true. The join gives one row for each open item, so an
// order with three open items comes back three times unless the caller groups it.
QString AbaOrdensNota::SqlOrdensEntregaveis(bool livres)
{
    // An item is open while less was received than ordered, with empty quantities counting as 0:
    // 10 ordered and nothing recorded as received is open, 10 of 10 is not. The order itself must
    // be sent, approved and not closed.
    QString sql = QStringLiteral(
        " FROM KORVA_MAT.ORDEM_COMPRA OC JOIN KORVA_MAT.ITEM_COMPRA I ON I.NUMERO_ORDEM_COMPRA = OC.NUMERO_ORDEM_COMPRA"
        " LEFT JOIN KORVA_FIN.INDICE X ON X.CODIGO_INDICE = OC.CODIGO_INDICE"
        " WHERE NVL(I.QUANTIDADE_RECEBIDA, 0) < NVL(I.QUANTIDADE, 0) AND I.APROVADO = 1 AND OC.ENVIADA = 1"
        "   AND OC.DATA_BAIXA IS NULL AND OC.APROVADO = 'S' AND");
    sql += QString::fromLatin1(grupoFornecedor);
    // Also leaves out an order that is already linked to an invoice whose situation is not 'F'. An
    // empty situation is read as 'A', so it holds the order back too.
    if (livres)
        sql += QStringLiteral(
            " AND OC.CODIGO_EMPRESA = :empresa"
            " AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.ORDEM_COMPRA_ENTREGUE E JOIN KORVA_MAT.NOTA_ENTRADA N"
            "   ON N.SEQUENCIAL_NOTA_ENTRADA = E.SEQUENCIAL_NOTA_ENTRADA"
            "   WHERE E.NUMERO_ORDEM_COMPRA = OC.NUMERO_ORDEM_COMPRA AND NVL(N.SITUACAO, 'A') <> 'F')");
    return sql;
}

AbaOrdensNota::AbaOrdensNota(TF_Nota_Entrada_Detalhe_Novo& e) : m_e(e)
{
    AbasPorEditor<AbaOrdensNota>::Entra(e, this);
    // Asked while the editor is being built and kept, because later calls pass it to SemTela
    // together with the editor.
    m_semTela = nota_entrada::ConstruindoSemTela();
    PreparaOrdensCompra();
    PreparaOrdensGado();
    PreparaOrdensAbastecimento();
    PreparaCartaFrete();
    PreparaItensOrdemCompra();
    // An editor nobody sees gets the groups' buttons and grids at its first show.
    if (!m_semTela)
        Monta();
}

TF_Nota_Entrada_Detalhe_Ordem_Novo& AbaOrdensNota::Detalhe() const
{
    // The detail form is made at its first use and then kept, so an editor in which no order is
    // added or removed does not create it. The method is const for its callers, while the form
    // needs this object writable, hence the cast.
    if (!m_detalhe)
        m_detalhe = std::make_unique<TF_Nota_Entrada_Detalhe_Ordem_Novo>(nullptr, const_cast<AbaOrdensNota&>(*this));
    return *m_detalhe;
}

void AbaOrdensNota::PreparaOrdensCompra()
{
    // The order is joined only for the payment term. As a LEFT JOIN it keeps the linked row in the
    // list even when the order is not found.
    Q_Ordem_Compra_Entregue.sql().add(
        QStringLiteral("SELECT /*PRG #1754*/ V.ID_ORDEM_COMPRA_ENTREGUE, V.SEQUENCIAL_NOTA_ENTRADA, V.ANO_ORDEM_COMPRA,"
                       " V.NUMERO_ORDEM_COMPRA, V.NUMERO_ORDEM, V.CODIGO_EMPENHO, V.VALOR_TOTAL, V.DATA_EMISSAO, ")
        + QString::fromLatin1(prazoPagamento)
        + QStringLiteral(" PRAZO_PAGAMENTO FROM KORVA_MAT.V_ORDEM_COMPRA_ENTREGUE V"
                         " LEFT JOIN KORVA_MAT.ORDEM_COMPRA OC ON OC.NUMERO_ORDEM_COMPRA = V.NUMERO_ORDEM_COMPRA"
                         " WHERE V.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA ORDER BY V.ID_ORDEM_COMPRA_ENTREGUE"));
    // Posts and deletes first go into the dataset's cache. The statements below tell it how to
    // write them, since the query reads from a view with joined columns.
    Q_Ordem_Compra_Entregue.setCachedUpdates(true);
    // A delivered order is the invoice's by the order's year and number; the row's own key
    // comes from the database (bizdb's write trigger), the order's issue date from the order.
    Upd_Ordem_Compra_Entregue.insertSQL().add(QStringLiteral(
        "INSERT INTO KORVA_MAT.ORDEM_COMPRA_ENTREGUE (SEQUENCIAL_NOTA_ENTRADA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA)"
        " VALUES (:SEQUENCIAL_NOTA_ENTRADA, :ANO_ORDEM_COMPRA, :NUMERO_ORDEM_COMPRA)"));
    // The row is found by its OLD_ values, because an edit may change the very year and number
    // that identify it. Searching by the new values would miss the stored row.
    Upd_Ordem_Compra_Entregue.modifySQL().add(QStringLiteral(
        "UPDATE KORVA_MAT.ORDEM_COMPRA_ENTREGUE SET SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA,"
        " ANO_ORDEM_COMPRA = :ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA = :NUMERO_ORDEM_COMPRA"
        " WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA AND ANO_ORDEM_COMPRA = :OLD_ANO_ORDEM_COMPRA"
        " AND NUMERO_ORDEM_COMPRA = :OLD_NUMERO_ORDEM_COMPRA"));
    Upd_Ordem_Compra_Entregue.deleteSQL().add(QStringLiteral(
        "DELETE FROM KORVA_MAT.ORDEM_COMPRA_ENTREGUE WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA"
        " AND ANO_ORDEM_COMPRA = :OLD_ANO_ORDEM_COMPRA AND NUMERO_ORDEM_COMPRA = :OLD_NUMERO_ORDEM_COMPRA"));
    Q_Ordem_Compra_Entregue.setUpdateObject(&Upd_Ordem_Compra_Entregue);
    Q_Ordem_Compra_Entregue.afterOpen = [](Dataset& ds) {
        ds.fieldByName(QStringLiteral("VALOR_TOTAL")).displayFormat = QStringLiteral("###,###,##0.00");
    };
    // A new row gets its invoice number here, so code that appends to the list has to supply only
    // the order. nota() throws when no invoice is open, and so the insert fails as well.
    Q_Ordem_Compra_Entregue.afterInsert = [this](Dataset& ds) {
        ds.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setValue(nota());
    };
    Q_Ordem_Compra_Entregue.beforePost = [this](Dataset&) { Q_Ordem_Compra_EntregueBeforePost(); };
    // Each change of the list is written at once; none waits for the invoice's save.
    const auto grava = [](Dataset& ds) {
        // Apply comes before commit. If applying throws, for instance on a database error, the
        // commit is not reached.
        ds.applyUpdates();
        ds.commitUpdates();
    };
    Q_Ordem_Compra_Entregue.afterPost = grava;
    Q_Ordem_Compra_Entregue.afterDelete = grava;
}

void AbaOrdensNota::PreparaOrdensGado()
{
    qryOrdCompAnimais.sql().add(QStringLiteral(
        "SELECT N.ID_NOTA_ENTRADA_ORD_COMP_GADO, N.SEQUENCIAL_NOTA_ENTRADA, N.ID_ORDEM_COMPRA_GADO, E.NOME PECUARISTA,"
        " P.NOME PROPRIEDADE, O.VALOR_TOTAL FROM KORVA_MAT.NOTA_ENTRADA_ORDEM_COMPRA_GADO N"
        " LEFT JOIN KORVA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = N.ID_ORDEM_COMPRA_GADO"
        " LEFT JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = O.ID_ENTIDADE_PROPRIETARIO"
        " LEFT JOIN KORVA_PEC.PROPRIEDADE_RURAL P ON P.ID_PROPRIEDADE_RURAL = O.ID_PROPRIEDADE_RURAL"
        " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA ORDER BY N.ID_NOTA_ENTRADA_ORD_COMP_GADO"));
    // Cached like the purchase orders but without events that write. The two click handlers call
    // applyUpdates and commitUpdates themselves, and new code that posts or removes a row here
    // must do the same.
    qryOrdCompAnimais.setCachedUpdates(true);
    updOrdCompAnimais.insertSQL().add(QStringLiteral(
        "INSERT INTO KORVA_MAT.NOTA_ENTRADA_ORDEM_COMPRA_GADO (ID_NOTA_ENTRADA_ORD_COMP_GADO, SEQUENCIAL_NOTA_ENTRADA,"
        " ID_ORDEM_COMPRA_GADO) VALUES (:ID_NOTA_ENTRADA_ORD_COMP_GADO, :SEQUENCIAL_NOTA_ENTRADA, :ID_ORDEM_COMPRA_GADO)"));
    // Here the row's own key identifies it, so its order can be changed without the OLD_ values of
    // the other columns.
    updOrdCompAnimais.modifySQL().add(QStringLiteral(
        "UPDATE KORVA_MAT.NOTA_ENTRADA_ORDEM_COMPRA_GADO SET SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA,"
        " ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO WHERE ID_NOTA_ENTRADA_ORD_COMP_GADO = :OLD_ID_NOTA_ENTRADA_ORD_COMP_GADO"));
    updOrdCompAnimais.deleteSQL().add(QStringLiteral(
        "DELETE FROM KORVA_MAT.NOTA_ENTRADA_ORDEM_COMPRA_GADO WHERE ID_NOTA_ENTRADA_ORD_COMP_GADO = :OLD_ID_NOTA_ENTRADA_ORD_COMP_GADO"));
    qryOrdCompAnimais.setUpdateObject(&updOrdCompAnimais);
    qryOrdCompAnimais.afterOpen = [](Dataset& ds) {
        ds.fieldByName(QStringLiteral("VALOR_TOTAL")).displayFormat = QStringLiteral("###,###,##0.00");
    };
    qryOrdCompAnimais.afterInsert = [this](Dataset& ds) {
        // The key is drawn from the sequence as soon as the row is inserted, so an insert that is
        // given up leaves a gap in the numbers.
        ds.fieldByName(QStringLiteral("ID_NOTA_ENTRADA_ORD_COMP_GADO"))
            .setAsFloat(ProximoSequencial(QStringLiteral("korva_mat.SQ_NOTA_ENTRADA_ORD_COMP_GADO")));
        ds.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setValue(nota());
    };
}

void AbaOrdensNota::PreparaOrdensAbastecimento()
{
    // No update object here. The link to the invoice is a column of the fuelling row itself, which
    // the click handlers set and clear with direct UPDATEs before they reread this list.
    Q_OrdemAbastecimento.sql().add(QStringLiteral(
        "SELECT /*PRG #1754*/ A.ID_CTE_VIAGEM_ABASTECIMENTO, A.CODIGO_ORDEM_ABASTECIMENTO, A.ID_CTE_VIAGEM, V.DATA_EMISSAO"
        " FROM KORVA_FIS.CTE_VIAGEM_ABASTECIMENTO A LEFT JOIN KORVA_FIS.CTE_VIAGEM V ON V.ID_CTE_VIAGEM = A.ID_CTE_VIAGEM"
        " WHERE A.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA ORDER BY A.ID_CTE_VIAGEM_ABASTECIMENTO"));
    Q_OrdemAbastecimento.afterOpen = [](Dataset& ds) {
        // Pads the code to five digits, so 42 is shown as 00042.
        ds.fieldByName(QStringLiteral("CODIGO_ORDEM_ABASTECIMENTO")).displayFormat = QStringLiteral("#00000");
    };
}

// The freight letter: its CT-e, number (series and number), value and company.
void AbaOrdensNota::PreparaCartaFrete()
{
    // Series and number are joined as text before they become a number: series 1 with document
    // 2345 gives 12345. Both must therefore consist of digits.
    Q_CartaFrete.sql().add(QStringLiteral(
        "SELECT CF.SEQUENCIAL_CARTA_FRETE, C.ID_CTE, C.NUMERO_DOCUMENTO,"
        " TO_NUMBER(C.SERIE || C.NUMERO_DOCUMENTO) NUMERO_CARTA_FRETE, CF.VALOR_SUBCONTRATACAO,"
        " C.VALOR_PRESTACAO_SERVICO_TOTAL, C.CODIGO_EMPRESA || ' - ' || E.RAZAO_SOCIAL EMPRESA"
        " FROM KORVA_FIS.CTE_CARTA_FRETE CF JOIN KORVA_FIS.CTE C ON C.ID_CTE = CF.ID_CTE"
        " LEFT JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = C.CODIGO_EMPRESA"
        " WHERE CF.SEQUENCIAL_CARTA_FRETE = :SEQUENCIAL_CARTA_FRETE"));
    Q_CartaFrete.afterOpen = [](Dataset& ds) {
        for (const char* c : {"VALOR_SUBCONTRATACAO", "VALOR_PRESTACAO_SERVICO_TOTAL"})
            ds.fieldByName(QString::fromLatin1(c)).displayFormat = QStringLiteral("##,###,##0.00");
    };
}

void AbaOrdensNota::PreparaItensOrdemCompra()
{
    // Lists the order lines of one material over the invoice's orders. The parameters are called
    // NOTA and MATERIAL, so abre(), which fills SEQUENCIAL_NOTA_ENTRADA, does not fit and the
    // callers bind both themselves. The balance treats empty quantities as 0: 10 ordered and 4
    // received leave 6.
    Q_ItensOrdemCompra.sql().add(QStringLiteral(
        "SELECT I.ANO_ORDEM_COMPRA, I.NUMERO_ORDEM_COMPRA, I.ID_ITEM_COMPRA, I.CODIGO_MATERIAL, M.DESCRICAO NOME_MATERIAL,"
        " I.QUANTIDADE, I.QUANTIDADE_RECEBIDA, M.CODIGO_UNIDADE_MEDIDA UNIDADE, I.VALOR_UNITARIO, I.FRETE,"
        " NVL(I.VALOR_ICMS_ST, 0) + NVL(I.VALOR_IPI, 0) IMPOSTOS, I.DESCONTO_VALOR, I.ACRESCIMO_VALOR, I.VALOR_TOTAL,"
        " I.ANO_ORDEM_COMPRA || '/' || I.NUMERO_ORDEM_COMPRA ANO_NUMERO_ORDEM_COMPRA,"
        " NVL(I.QUANTIDADE, 0) - NVL(I.QUANTIDADE_RECEBIDA, 0) QUANTIDADE_SALDO,"
        " I.CODIGO_MATERIAL || ' - ' || M.DESCRICAO CODIGO_DESCRICAO_MATERIAL"
        " FROM KORVA_MAT.ORDEM_COMPRA_ENTREGUE E JOIN KORVA_MAT.ITEM_COMPRA I ON I.NUMERO_ORDEM_COMPRA = E.NUMERO_ORDEM_COMPRA"
        " JOIN KORVA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL"
        " WHERE E.SEQUENCIAL_NOTA_ENTRADA = :NOTA AND I.CODIGO_MATERIAL = :MATERIAL ORDER BY E.ID_ORDEM_COMPRA_ENTREGUE"));
    Q_ItensOrdemCompra.afterOpen = [](Dataset& ds) {
        for (const char* c : {"VALOR_UNITARIO", "FRETE", "IMPOSTOS", "ACRESCIMO_VALOR", "DESCONTO_VALOR", "VALOR_TOTAL"})
            ds.fieldByName(QString::fromLatin1(c)).displayFormat = QStringLiteral("#,###,###,##0.00");
        for (const char* c : {"QUANTIDADE", "QUANTIDADE_RECEBIDA", "QUANTIDADE_SALDO"})
            ds.fieldByName(QString::fromLatin1(c)).displayFormat = QStringLiteral("#,###,###,##0.0000 UN");
    };
    // Rechecks the button whenever this list moves, also when the move comes from opening the
    // list.
    Q_ItensOrdemCompra.afterScroll = [this](Dataset&) { AtualizaBotaoHistoricoOC(); };
}

// The buttons and grids of the three order groups and the freight letter's line, written into
// the groups the editor made; the tables are the tab order.
void AbaOrdensNota::MontaGrupos()
{
    using namespace platform::ui;
    using namespace platform::ui::form;
    // The groups are looked up by name in the editor, so a group renamed there must be renamed
    // here too. Each builder gets the data source from which its texts or grid read.
    auto* carta = m_e.component<ui::GroupBox>("gbCartaFrete");
    ui::FormBuilder(carta, carta->layout(), &DS_CartaFrete).add({
        cells(Arrange::Row, boxed(), {
            label ("", "Carta Frete",   boxed()), dbText("DBTextNUMERO_CARTA_FRETE",            "NUMERO_CARTA_FRETE",            boxed()),
            label ("", "Valor",         boxed()), dbText("DBTextVALOR_SUBCONTRATACAO",          "VALOR_SUBCONTRATACAO",          boxed()),
            label ("", "Valor CT-e",    boxed()), dbText("DBTextVALOR_PRESTACAO_SERVICO_TOTAL", "VALOR_PRESTACAO_SERVICO_TOTAL", boxed()),
            label ("", "Empresa",       boxed()), dbText("DBTextEMPRESA",                       "EMPRESA",                       boxed()),
        }, -1),
    });
    auto* ordens = m_e.component<ui::GroupBox>("GroupBox1");
    // Each to() stores the finished control in the member that LigaEventos and the click handlers
    // use later. The history button starts hidden until AtualizaBotaoHistoricoOC finds an order
    // line for the current item. The add button is not made here; it belongs to the editor and is
    // looked up by name.
    ui::FormBuilder(ordens, ordens->layout(), &DS_Ordem_Compra_Entregue).add({
        speedButton("b_exclui_ordem", "Exclui", boxed()).to(b_exclui_ordem),
        speedButton("b_Historico_OC", "Histórico OC", boxed()).hidden().to(b_Historico_OC),
        dataGrid("view_Ordem_Compra", {{"ANO_ORDEM_COMPRA", "Ano"}, {"NUMERO_ORDEM", "Número"},
                 {"CODIGO_EMPENHO", "Conta Contábil"}, {"PRAZO_PAGAMENTO", "Prazo Pagamento"}}, boxed())
            .to(view_Ordem_Compra),
    });
    auto* gado = m_e.component<ui::GroupBox>("groupOrdemCompraAnimais");
    ui::FormBuilder(gado, gado->layout(), &dsOrdCompAnimais).add({
        speedButton("btnAdicionaOc", "Adiciona", boxed()).to(btnAdicionaOc),
        speedButton("btnExcluiOc", "Exclui", boxed()).to(btnExcluiOc),
        dataGrid("view_OrdCompAnimais", {{"ID_ORDEM_COMPRA_GADO", "Número"}, {"PECUARISTA", "Pecuarista"},
                 {"PROPRIEDADE", "Propriedade"}, {"VALOR_TOTAL", "Valor"}}, boxed())
            .to(view_OrdCompAnimais),
    });
    auto* abastecimento = m_e.component<ui::GroupBox>("gbOrdemAbastecimento");
    ui::FormBuilder(abastecimento, abastecimento->layout(), &DS_OrdemAbastecimento).add({
        speedButton("btnAdicionaOrdemAbastecimento", "Adiciona", boxed()).to(btnAdicionaOrdemAbastecimento),
        speedButton("btnExcluiOrdemAbastecimento", "Exclui", boxed()).to(btnExcluiOrdemAbastecimento),
        dataGrid("view_OrdemAbastecimento", {{"CODIGO_ORDEM_ABASTECIMENTO", "Abastecimento"}, {"ID_CTE_VIAGEM", "Viagem"},
                 {"DATA_EMISSAO", "Data Emissão"}}, boxed())
            .to(view_OrdemAbastecimento),
    });
}

void AbaOrdensNota::Monta()
{
    if (m_montada)
        return;
    // Set before the building starts, so that a call arriving while the controls are being made
    // does not build them a second time. MontaGrupos has to run first, because LigaEventos uses
    // the control members it fills.
    m_montada = true;
    MontaGrupos();
    LigaEventos();
}

void AbaOrdensNota::LigaEventos()
{
    TF_Nota_Entrada_Detalhe_Novo& e = m_e;
    const std::vector<platform::ui::MenuItem*> itensAbastecimento =
        MenuDaGrade(e, view_OrdemAbastecimento, "PopupOrdemAbastecimento",
                    {{"MenuItem13", "Adiciona", QKeySequence(Qt::Key_Insert), btnAdicionaOrdemAbastecimento},
                     {"MenuItem15", "Exclui", QKeySequence(Qt::CTRL | Qt::Key_Delete), btnExcluiOrdemAbastecimento}});
    // The items come back in the order of the list above, 0 for adding and 1 for removing. An
    // entry put in between would shift which ones ativaDesativaTela locks.
    MenuItem13 = itensAbastecimento[0];
    MenuItem15 = itensAbastecimento[1];
    MenuDaGrade(e, view_Ordem_Compra, "PopupOrdemCompra",
                {{"MenuItemAdicionaOrdem", "Adiciona", QKeySequence(Qt::Key_Insert), e.component<platform::ui::SpeedButton>("b_add_ordem")},
                 {"MenuItemExcluiOrdem", "Exclui", QKeySequence(Qt::CTRL | Qt::Key_Delete), b_exclui_ordem}});
    AoClicar(e.component<platform::ui::SpeedButton>("b_add_ordem"), e.component<platform::ui::GroupBox>("GroupBox1"), [this] { b_add_ordemClick(); });
    AoClicar(b_exclui_ordem, e.component<platform::ui::GroupBox>("GroupBox1"), [this] { b_exclui_ordemClick(); });
    AoClicar(b_Historico_OC, e.component<platform::ui::GroupBox>("GroupBox1"), [this] { b_Historico_OCClick(); });
    AoClicar(btnAdicionaOc, e.component<platform::ui::GroupBox>("groupOrdemCompraAnimais"), [this] { btnAdicionaOcClick(); });
    AoClicar(btnExcluiOc, e.component<platform::ui::GroupBox>("groupOrdemCompraAnimais"), [this] { btnExcluiOcClick(); });
    AoClicar(btnAdicionaOrdemAbastecimento, e.component<platform::ui::GroupBox>("gbOrdemAbastecimento"), [this] { btnAdicionaOrdemAbastecimentoClick(); });
    AoClicar(btnExcluiOrdemAbastecimento, e.component<platform::ui::GroupBox>("gbOrdemAbastecimento"), [this] { btnExcluiOrdemAbastecimentoClick(); });
}

// Undoes the Entra of the constructor, so DoEditor does not hand out an object that is gone.
AbaOrdensNota::~AbaOrdensNota() { AbasPorEditor<AbaOrdensNota>::Sai(m_e); }

// Throws instead of returning null, so the code that uses it needs no test of its own. Methods
// that may run without an invoice ask m_e.Cabecalho() first, as FormShow and
// AtualizaBotaoHistoricoOC do.
Dataset& AbaOrdensNota::Cabecalho() const
{
    Dataset* h = m_e.Cabecalho();
    if (!h)
        throw db::Error(QStringLiteral("Nenhuma nota de entrada aberta!"));
    return *h;
}

QVariant AbaOrdensNota::nota() const { return Cabecalho().fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).value(); }

void AbaOrdensNota::abre(db::Query& q)
{
    // Closed first so that the open runs the query again with the new invoice number. Fits only
    // queries with a SEQUENCIAL_NOTA_ENTRADA parameter, which leaves out the freight letter and
    // the order lines.
    q.close();
    q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setValue(nota());
    q.open();
}

void AbaOrdensNota::AbreOrdens() { abre(Q_Ordem_Compra_Entregue); }

void AbaOrdensNota::FormShow()
{
    // Asked again at each show, because an editor built without a screen may have one by now.
    // Monta returns at once if the controls are already there.
    if (!nota_entrada::SemTela(m_e, m_semTela))
        Monta();
    // Without an invoice the controls may exist, but the lists are not read and the items are not
    // hooked.
    if (!m_e.Cabecalho())
        return;
    // The lists fill only the groups' grids: an editor nobody sees reads them at its show,
    // which runs this again (none keeps the rows of an invoice shown before).
    if (nota_entrada::SemTela(m_e, m_semTela)) {
        for (db::Query* q : {&Q_Ordem_Compra_Entregue, &qryOrdCompAnimais, &Q_OrdemAbastecimento, &Q_CartaFrete})
            q->close();
    } else {
        abre(Q_Ordem_Compra_Entregue);
        abre(qryOrdCompAnimais);
        abre(Q_OrdemAbastecimento);
        // Has its own method because its parameter is the letter's number from the header, not the
        // invoice's number.
        AbreCartaFrete();
    }
    ItensNotaEntrada* itens = ItensNotaEntrada::De(m_e);
    // Needs the controls of this object built, since the handler it sets works on the history
    // button.
    if (itens && m_montada)
        MontaNivelDosItens(*itens);
    // The items tab's scroll moves the history button along.
    if (itens && !m_ligadoAosItens) {
        // The hook is set once for each editor. Without this flag each further show would wrap the
        // handler of the show before it, and one scroll would run SegueItem several times.
        m_ligadoAosItens = true;
        // The event goes on the items' dataset without reading them (an editor nobody sees
        // reads them later).
        db::Dataset& q = *itens->DS_Item_Entrada()->dataset();
        // A copy of the handler already there, taken before it is replaced. The new one calls it
        // first, so whatever listened to the scroll before keeps working.
        const Dataset::Event anterior = q.afterScroll;
        q.afterScroll = [this, anterior, itens](Dataset& ds) {
            if (anterior)
                anterior(ds);
            // The unit-cost refresh scrolls over every item: the button follows the item
            // it ends on.
            if (itens->EmRenovacao()) {
                // The flag lets a whole refresh ask for one callback: with 50 items scrolled over,
                // SegueItem runs once at the end instead of 50 times with its queries.
                if (!m_historicoAoFimDaRenovacao) {
                    m_historicoAoFimDaRenovacao = true;
                    itens->AoFimDaRenovacao([this] {
                        // Cleared before SegueItem runs, so that the next refresh can ask for its
                        // callback again.
                        m_historicoAoFimDaRenovacao = false;
                        SegueItem();
                    });
                }
                return;
            }
            SegueItem();
        };
    }
    // The hook answers only to later scrolls, so the item that is current at the show is followed
    // here.
    if (!nota_entrada::SemTela(m_e, m_semTela))
        SegueItem();
}

void AbaOrdensNota::MontaNivelDosItens(ItensNotaEntrada& itens)
{
    // The items' grid may not exist yet. The flag is set only after this test, so a later FormShow
    // tries again until the grid is there.
    if (m_nivelDosItens || !itens.view_ItensEntrada)
        return;
    m_nivelDosItens = true;
    using platform::ui::GridColumn;
    platform::ui::Grid& grade = *itens.view_ItensEntrada;
    // Master and detail are linked by the material code, the same value with which
    // AbreItensOrdemCompra opens the detail query.
    platform::ui::Grid* nivel = grade.setDetailLevel(&DS_ItensOrdemCompra, QStringLiteral("CODIGO_MATERIAL"),
                                                     QStringLiteral("CODIGO_MATERIAL"));
    const std::pair<const char*, const char*> colunas[] = {
        {"ANO_NUMERO_ORDEM_COMPRA", "Ordem Compra"}, {"QUANTIDADE", "Quantidade"},
        {"QUANTIDADE_RECEBIDA", "Recebida"}, {"QUANTIDADE_SALDO", "Saldo"}, {"UNIDADE", "Unidade"},
        {"VALOR_UNITARIO", "Valor Unitário"}, {"FRETE", "Frete"}, {"IMPOSTOS", "Impostos"},
        {"DESCONTO_VALOR", "Desconto"}, {"ACRESCIMO_VALOR", "Acréscimo"}, {"VALOR_TOTAL", "Valor Total"}};
    for (const auto& [campo, titulo] : colunas) {
        // Titles carry accents and are read as UTF-8; the column names are plain ASCII, for which
        // Latin-1 is enough.
        GridColumn* c = nivel->addColumn(QString::fromLatin1(campo), QString::fromUtf8(titulo));
        // Amounts are aligned to the right; the order number and the unit are the two text
        // columns. string_view compares the characters, where comparing the bare pointers would
        // compare addresses.
        if (std::string_view(campo) != "ANO_NUMERO_ORDEM_COMPRA" && std::string_view(campo) != "UNIDADE")
            c->alignment = Qt::AlignRight | Qt::AlignVCenter;
    }
    nivel->setReadOnly(true);
    // Collapsing an item hides the history button; opening one changes nothing.
    grade.onCollapsed = [this](int) {
        if (b_Historico_OC)
            b_Historico_OC->hide();
    };
}

void AbaOrdensNota::AbreItensOrdemCompra()
{
    // Only a shown editor has the grid that shows them.
    if (!m_nivelDosItens)
        return;
    const QVariant material = materialDoItem();
    // Without orders or without a current material there is nothing to list. The query is closed,
    // so the lines of the item before do not stay on screen.
    if (!Q_Ordem_Compra_Entregue.active() || Q_Ordem_Compra_Entregue.isEmpty() || db::isNull(material)) {
        Q_ItensOrdemCompra.close();
        return;
    }
    Q_ItensOrdemCompra.close();
    Q_ItensOrdemCompra.paramByName(QStringLiteral("NOTA")).setValue(nota());
    Q_ItensOrdemCompra.paramByName(QStringLiteral("MATERIAL")).setValue(material);
    Q_ItensOrdemCompra.open();
}

void AbaOrdensNota::SegueItem()
{
    // The button is refreshed separately, because the first call can return without opening the
    // query, and then the query's own scroll event cannot be counted on to do it.
    AbreItensOrdemCompra();
    AtualizaBotaoHistoricoOC();
}

// Gives an empty value when there is no items object, or its list is closed or has no rows; the
// callers that depend on a material test for that with db::isNull.
QVariant AbaOrdensNota::materialDoItem() const
{
    ItensNotaEntrada* itens = ItensNotaEntrada::De(m_e);
    if (!itens || !itens->Q_Item_Entrada().active() || itens->Q_Item_Entrada().isEmpty())
        return {};
    return itens->Q_Item_Entrada().fieldByName(QStringLiteral("CODIGO_MATERIAL")).value();
}

void AbaOrdensNota::AtualizaBotaoHistoricoOC()
{
    if (!b_Historico_OC || !m_e.Cabecalho())
        return;
    const QVariant material = materialDoItem();
    // Counts in the database and not in Q_ItensOrdemCompra, which stays unopened while the items'
    // grid has no detail level. Without a material the && stops before the count, so no query is
    // sent.
    b_Historico_OC->setVisible(
        !db::isNull(material)
        && db::mainConnection()
                   .scalar(QStringLiteral("SELECT COUNT(*) FROM KORVA_MAT.ORDEM_COMPRA_ENTREGUE E JOIN KORVA_MAT.ITEM_COMPRA I"
                                          " ON I.NUMERO_ORDEM_COMPRA = E.NUMERO_ORDEM_COMPRA"
                                          " WHERE E.SEQUENCIAL_NOTA_ENTRADA = :1 AND I.CODIGO_MATERIAL = :2"),
                           {nota(), material})
                   .toInt()
               > 0);
}

void AbaOrdensNota::b_Historico_OCClick()
{
    // Opens the lines itself instead of calling AbreItensOrdemCompra, which does nothing until the
    // detail level exists.
    Q_ItensOrdemCompra.close();
    Q_ItensOrdemCompra.paramByName(QStringLiteral("NOTA")).setValue(nota());
    Q_ItensOrdemCompra.paramByName(QStringLiteral("MATERIAL")).setValue(materialDoItem());
    Q_ItensOrdemCompra.open();
    if (Q_ItensOrdemCompra.isEmpty())
        return;
    // The viewer works on this object's query and not on a copy. It lives on the stack, which is
    // enough because showModal returns only when it is closed.
    TF_Nota_Entrada_Detalhe_OC_Novo visor(nullptr, Q_ItensOrdemCompra);
    // Right after opening, the query stands on its first row, so the viewer starts with the order
    // that was linked to the invoice first.
    visor.AbreNotas(Q_ItensOrdemCompra.fieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).value(),
                    Q_ItensOrdemCompra.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).value(),
                    Q_ItensOrdemCompra.fieldByName(QStringLiteral("CODIGO_MATERIAL")).value());
    visor.showModal();
}

void AbaOrdensNota::AbreCartaFrete()
{
    // Closed before the test, so that an invoice without a freight letter shows an empty line and
    // not the letter of the invoice before.
    Q_CartaFrete.close();
    const QVariant carta = Cabecalho().fieldByName(QStringLiteral("SEQUENCIAL_CARTA_FRETE")).value();
    if (db::isNull(carta))
        return;
    Q_CartaFrete.paramByName(QStringLiteral("SEQUENCIAL_CARTA_FRETE")).setValue(carta);
    Q_CartaFrete.open();
}

void AbaOrdensNota::ativaDesativaTela(bool Ativa)
{
    // The control and menu members are filled by Monta; before that there is nothing to lock.
    if (!m_montada)
        return;
    for (QWidget* w : std::initializer_list<QWidget*>{b_exclui_ordem, btnAdicionaOc, btnExcluiOc, btnAdicionaOrdemAbastecimento,
                                                      btnExcluiOrdemAbastecimento})
        w->setEnabled(Ativa);
    MenuItem13->setEnabled(Ativa);
    MenuItem15->setEnabled(Ativa);
}

// The leading :: picks the free function. Without it the name would find this member, which takes
// no arguments.
void AbaOrdensNota::SalvaCabecalho() { ::SalvaCabecalho(m_e, Cabecalho()); }

QString AbaOrdensNota::CgcReferencia() const
{
    // The head office's tax number when there is one, else the supplier's own. TRIM makes a field
    // of blanks count as none, because Oracle treats the empty text as null. The result feeds :cgc
    // in the supplier group condition.
    auto st = db::mainConnection().prepare(QStringLiteral("SELECT NVL(TRIM(CGC_MATRIZ), CGC) FROM KORVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = :1"));
    // Positions in bind count from 0, so 0 fills :1.
    st->bind(0, Cabecalho().fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).value());
    st->execute();
    return st->next() ? st->asString(0) : QString();
}

bool AbaOrdensNota::validar_emissao_compra() const
{
    // The check is on only for the value 1; an empty setting is read as 0 and leaves it off.
    return db::mainConnection()
               .scalar(QStringLiteral("SELECT /*PRG #1754*/ NVL(VALIDAR_EMISSAO_ORDEM_COMPRA, 0) FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA"
                                      " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :1"),
                       {Cabecalho().fieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA")).value()})
               .toInt()
           == 1;
}

namespace {
// Shared by the add button and the check before a post, which refuse for the same reason at
// different moments.
const QString variasOrdens = QStringLiteral(
    "Operação não permitida! Está configurado nos Parâmetros Nota Entrada que não permite Várias Ordens de Compra para a mesma"
    " nota fiscal. Por favor verifique.");

bool permiteVariasOrdens(const QVariant& empresa)
{
    // MAX returns a row even when the company has no parameters. NVL then makes it 0 and several
    // orders are refused. With more than one parameter row, the highest value decides.
    return db::mainConnection()
               .scalar(QStringLiteral("SELECT NVL(MAX(PERMITE_VARIAS_ORDENS_COMPRA), 0) FROM KORVA_MAT.NOTA_ENTRADA_PARAMETROS"
                                      " WHERE CODIGO_EMPRESA = :1"),
                       {empresa})
               .toInt()
           == 1;
}
} // namespace

void AbaOrdensNota::b_add_ordemClick()
{
    // Tests the button's state again, so a call that does not come from a click on the button
    // itself respects the lock as well.
    if (!m_e.component<platform::ui::SpeedButton>("b_add_ordem")->isEnabled())
        return;
    // The question appears only when the invoice already has items, and any answer other than Yes
    // leaves everything as it was.
    if (db::mainConnection().scalar(QStringLiteral("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :1"), {nota()}).toInt() > 0
        && ui::dialogs().confirm(QStringLiteral("Atencão! Existem itens lançados na Nota de Entrada. Confirmar a Operação ?"))
               != ui::ModalResult::Yes)
        return;
    // Comes before the order is added, because the order row is written to the database at once
    // with this invoice's number.
    SalvaCabecalho();
    // Counts the stored rows, not those in the grid. An invoice with one order is stopped here
    // before the detail form opens; Q_Ordem_Compra_EntregueBeforePost repeats the rule for each
    // post.
    if (!permiteVariasOrdens(Cabecalho().fieldByName(QStringLiteral("CODIGO_EMPRESA")).value())
        && db::mainConnection()
                   .scalar(QStringLiteral("SELECT COUNT(*) FROM KORVA_MAT.ORDEM_COMPRA_ENTREGUE WHERE SEQUENCIAL_NOTA_ENTRADA = :1"),
                           {nota()})
                   .toInt()
               > 0) {
        ui::dialogs().error(variasOrdens);
        // The message has been shown by now; the exception ends the operation, so neither the
        // detail form nor the recalculation below is reached.
        throw db::Abort();
    }
    // Rereads the list first, so the new record is added to the rows of the current invoice.
    AbreOrdens();
    Detalhe().NovoRegistro(Q_Ordem_Compra_Entregue);
    // the weight and totals of the items and values the order brought
    nota_entrada::PesoNota(m_e);
    m_e.DBEdit7Exit();
    m_e.DBEdit29Exit();
    // A second save, because the recalculations above come after the first one and would otherwise
    // stay unsaved in the header.
    SalvaCabecalho();
}

void AbaOrdensNota::b_exclui_ordemClick()
{
    if (!b_exclui_ordem->isEnabled() || !Q_Ordem_Compra_Entregue.active() || Q_Ordem_Compra_Entregue.isEmpty())
        return;
    // The removal is handed to the detail form. A delete on this dataset is written at once by its
    // afterDelete event.
    Detalhe().ExcluiRegistro(Q_Ordem_Compra_Entregue);
}

// Turns the order number typed by the user into the order's key before the row is stored. It first
// applies the rule of one order per invoice, then looks for the number within the supplier group,
// copies the order's data into the row and last compares the issue dates. Each refusal throws
// db::Abort, so the post does not go through and afterPost does not write the row.
void AbaOrdensNota::Q_Ordem_Compra_EntregueBeforePost()
{
    db::Query& q = Q_Ordem_Compra_Entregue;
    Dataset& h = Cabecalho();
    const QString numero = q.fieldByName(QStringLiteral("NUMERO_ORDEM")).asString().trimmed();
    // One order per invoice, when the parameters say so
    // The stored orders of the invoice besides the one this row was stored as (by its stored
    // year and number; a new row has none).
    const auto outrasOrdens = [&] {
        // A new row counts against all stored orders of the invoice: with one stored order the
        // count is 1 and the new one is refused.
        if (q.state() == db::DatasetState::Insert)
            return db::mainConnection()
                .scalar(QStringLiteral("SELECT COUNT(*) FROM KORVA_MAT.ORDEM_COMPRA_ENTREGUE WHERE SEQUENCIAL_NOTA_ENTRADA = :1"), {nota()})
                .toInt();
        // A changed row leaves itself out through its old year and number. With one stored order
        // that is being corrected the count is 0, and the change is allowed. NVL with -1 lets two
        // empty values match, which a plain comparison with null would not.
        return db::mainConnection()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM KORVA_MAT.ORDEM_COMPRA_ENTREGUE WHERE SEQUENCIAL_NOTA_ENTRADA = :1"
                                   " AND NOT (NVL(ANO_ORDEM_COMPRA, -1) = NVL(:2, -1) AND NVL(NUMERO_ORDEM_COMPRA, -1) = NVL(:3, -1))"),
                    {nota(), q.fieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).oldValue(),
                     q.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).oldValue()})
            .toInt();
    };
    // The count comes last in the condition, so it is queried only when the company allows a
    // single order and a number was typed.
    if (!permiteVariasOrdens(h.fieldByName(QStringLiteral("CODIGO_EMPRESA")).value()) && !numero.isEmpty()
        && outrasOrdens() > 0) {
        ui::dialogs().error(variasOrdens);
        throw db::Abort();
    }
    // Nothing typed
    if (numero.isEmpty())
        throw db::Abort();
    // An order of the invoice's supplier group
    auto st = db::mainConnection().prepare(QStringLiteral("SELECT OC.NUMERO_ORDEM_COMPRA, OC.ANO_ORDEM_COMPRA, OC.CODIGO_EMPENHO, ")
                                + QString::fromLatin1(prazoPagamento)
                                + QStringLiteral(", OC.DATA_EMISSAO FROM KORVA_MAT.ORDEM_COMPRA OC WHERE TRIM(OC.NUMERO_ORDEM) = :numero AND")
                                + QString::fromLatin1(grupoFornecedor));
    st->bind(QStringLiteral("NUMERO"), numero);
    // Uses the head office number when the supplier has one, so an order placed with another
    // branch of the group is accepted too.
    st->bind(QStringLiteral("CGC"), CgcReferencia());
    st->execute();
    if (!st->next()) {
        // Releases the statement before the box opens, so it is not held while the box waits for
        // the user.
        st.reset();
        ui::dialogs().error(QStringLiteral("Ordem compra inexistente ou não pertence ao mesmo fornecedor da nota !"));
        throw db::Abort();
    }
    // Copied out before the reset, since the statement can no longer be read after it.
    const QVariant numeroOrdem = st->value(0), ano = st->value(1), empenho = st->value(2), prazo = st->value(3),
                   emissao = st->value(4);
    st.reset();
    // The order's identity, account and payment term
    q.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).setValue(numeroOrdem);
    q.fieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).setValue(ano);
    q.fieldByName(QStringLiteral("CODIGO_EMPENHO")).setValue(empenho);
    q.fieldByName(QStringLiteral("PRAZO_PAGAMENTO")).setValue(prazo);
    q.fieldByName(QStringLiteral("DATA_EMISSAO")).setValue(emissao);
    // An order issued after the invoice, when the category checks it
    const QDateTime emissaoNota = h.fieldByName(QStringLiteral("DATA_EMISSAO")).asDateTime();
    // Compares days, not times: an order issued at 15:00 on the day of an invoice from 08:00
    // passes, one issued the day after is refused. If either date is missing the comparison is
    // skipped.
    if (validar_emissao_compra() && !db::isNull(emissao) && emissaoNota.isValid()
        && emissaoNota.date() < emissao.toDateTime().date()) {
        ui::dialogs().error(QStringLiteral("A emissão da ordem compra (%1) não pode ser maior que a emissão da nota (%2) !")
                                .arg(emissao.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy")),
                                     emissaoNota.date().toString(QStringLiteral("dd/MM/yyyy"))));
        throw db::Abort();
    }
}

// Adds up the figures of the invoice's linked orders and puts them into the header. It only fills
// the fields and calls no save of its own, so the caller has to see to that.
void AbaOrdensNota::atualizaDados()
{
    Dataset& h = Cabecalho();
    double desconto = 0, ipi = 0, acrescimo = 0, produtos = 0, servicos = 0;
    // Gives one row for each linked order. The discount counts only if the parameters of the
    // order's company say so, otherwise it is 0. The parameters are joined strictly, so an order
    // takes part only if its company has a row there. An empty material type becomes a blank and
    // counts as product; without that NVL it would fall out of both sums.
    auto st = db::mainConnection().prepare(QStringLiteral(
        "SELECT CASE WHEN NVL(P.CONSIDERA_DESC_OC_NE, 0) = 1 THEN NVL(OC.VALOR_DESCONTOS, 0) ELSE 0 END, NVL(OC.IPI, 0),"
        " NVL(OC.VALOR_ACRESCIMOS, 0),"
        " NVL((SELECT SUM(I.VALOR_TOTAL) FROM KORVA_MAT.ITEM_COMPRA I JOIN KORVA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL"
        "      WHERE I.NUMERO_ORDEM_COMPRA = OC.NUMERO_ORDEM_COMPRA AND NVL(M.TIPO_MATERIAL, ' ') <> 'S'), 0),"
        " NVL((SELECT SUM(I.VALOR_TOTAL) FROM KORVA_MAT.ITEM_COMPRA I JOIN KORVA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL"
        "      WHERE I.NUMERO_ORDEM_COMPRA = OC.NUMERO_ORDEM_COMPRA AND M.TIPO_MATERIAL = 'S'), 0)"
        " FROM KORVA_MAT.ORDEM_COMPRA_ENTREGUE E JOIN KORVA_MAT.ORDEM_COMPRA OC ON OC.NUMERO_ORDEM_COMPRA = E.NUMERO_ORDEM_COMPRA"
        " JOIN KORVA_MAT.PARAMETRO_MATERIAIS P ON P.CODIGO_EMPRESA = OC.CODIGO_EMPRESA"
        " WHERE E.SEQUENCIAL_NOTA_ENTRADA = :1 ORDER BY E.ID_ORDEM_COMPRA_ENTREGUE"));
    st->bind(0, nota());
    st->execute();
    // Sums over the orders: two orders with products of 100 and 250 give 350. Without a linked
    // order the totals remain 0, and they are still written below.
    while (st->next()) {
        desconto += st->asDouble(0);
        ipi += st->asDouble(1);
        acrescimo += st->asDouble(2);
        produtos += st->asDouble(3);
        servicos += st->asDouble(4);
    }
    st.reset();
    // The header may be only in browsing state; it is put into edit before its fields are set.
    if (!h.isEditing())
        h.edit();
    h.fieldByName(QStringLiteral("TOTAL_PRODUTOS")).setAsFloat(produtos);
    h.fieldByName(QStringLiteral("VALOR_SERVICO")).setAsFloat(servicos);
    h.fieldByName(QStringLiteral("VALOR_IPI")).setAsFloat(ipi);
    // Without services, a discount of 0 leaves the header's present DESCONTOS alone, and so does a
    // discount on orders without products. As soon as there are services the field is written,
    // even with 0.
    if ((desconto > 0 && produtos > 0) || servicos > 0) {
        h.fieldByName(QStringLiteral("DESCONTOS")).setAsFloat(desconto);
        m_e.DBEdit8Exit();
    }
    // The same rule for the surcharges: 30 with products of 500 is written, 0 with products alone
    // leaves the field as it is.
    if ((acrescimo > 0 && produtos > 0) || servicos > 0) {
        h.fieldByName(QStringLiteral("DESPESAS_ACESSORIAS")).setAsFloat(acrescimo);
        m_e.DBEdit9Exit();
    }
}

// ------------------------------------------------------------------ cattle orders

void AbaOrdensNota::btnAdicionaOcClick()
{
    if (!btnAdicionaOc->isEnabled())
        return;
    // Switched off only for this save. It has to be true again on both ways out, which is why the
    // error path sets it back before passing the exception on.
    m_e.setValida_ordem_compra_animais(false);
    try {
        SalvaCabecalho();
    } catch (...) {
        m_e.setValida_ordem_compra_animais(true);
        throw;
    }
    m_e.setValida_ordem_compra_animais(true);
    if (ui::canFocus(view_OrdCompAnimais))
        view_OrdCompAnimais->setFocus();
    // Stays empty when the search form does not exist or gives nothing back; then no row is added
    // and the list is merely reread.
    QVariant escolhida;
    if (F_PesquisaGlobal5)
        escolhida = F_PesquisaGlobal5->Open(
            QStringLiteral("SELECT O.ID_ORDEM_COMPRA_GADO \"Número\", TO_CHAR(O.VALOR_TOTAL, 'FM999G999G999D90') \"Valor\","
                           " O.ID_ENTIDADE_PROPRIETARIO \"Código\", E.NOME \"Pecuarista\", P.NOME \"Propriedade\""
                           " FROM KORVA_PEC.ORDEM_COMPRA_GADO O LEFT JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = O.ID_ENTIDADE_PROPRIETARIO"
                           " LEFT JOIN KORVA_PEC.PROPRIEDADE_RURAL P ON P.ID_PROPRIEDADE_RURAL = O.ID_PROPRIEDADE_RURAL"
                           " WHERE NVL(O.VALOR_TOTAL, 0) > 0 AND O.ID_ORDEM_COMPRA_GADO NOT IN (SELECT G.ID_ORDEM_COMPRA_GADO"
                           " FROM KORVA_MAT.NOTA_ENTRADA_ORDEM_COMPRA_GADO G WHERE G.SEQUENCIAL_NOTA_ENTRADA = %1)"
                           " ORDER BY O.DATA_EMISSAO DESC")
                .arg(inteiro(nota())),
            1, 4, 1, pgStyle::pgWordSearch);
    if (!db::isNull(escolhida)) {
        // Opened for the current invoice before the append. The afterInsert event supplies the key
        // and the invoice number, so only the chosen order is set here.
        abre(qryOrdCompAnimais);
        qryOrdCompAnimais.append();
        qryOrdCompAnimais.fieldByName(QStringLiteral("ID_ORDEM_COMPRA_GADO")).setValue(escolhida);
        qryOrdCompAnimais.post();
        qryOrdCompAnimais.applyUpdates();
        qryOrdCompAnimais.commitUpdates();
    }
    // Reread because the farmer, the property and the value come from joined tables and were not
    // filled in on the row just added.
    abre(qryOrdCompAnimais);
}

void AbaOrdensNota::btnExcluiOcClick()
{
    if (!btnExcluiOc->isEnabled() || !qryOrdCompAnimais.active() || qryOrdCompAnimais.isEmpty())
        return;
    if (ui::dialogs().confirm(QStringLiteral("Deseja excluir registro?")) != ui::ModalResult::Yes)
        return;
    // This list has no event that writes after a delete, so the removal stays in the cache until
    // the next line applies it.
    qryOrdCompAnimais.remove();
    qryOrdCompAnimais.applyUpdates();
    qryOrdCompAnimais.commitUpdates();
}

// ------------------------------------------------------------------ fuelling orders

void AbaOrdensNota::btnAdicionaOrdemAbastecimentoClick()
{
    if (!btnAdicionaOrdemAbastecimento->isEnabled())
        return;
    if (ui::canFocus(view_OrdemAbastecimento))
        view_OrdemAbastecimento->setFocus();
    SalvaCabecalho();
    // Read after the save and used twice, as the filter of the search and as a condition of the
    // UPDATE, so both speak of the same supplier.
    const QVariant fornecedor = Cabecalho().fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).value();
    QVariant codigo;
    if (F_PesquisaGlobal5)
        codigo = F_PesquisaGlobal5->Open(
            QStringLiteral("SELECT /*PRG #1754*/ A.CODIGO_ORDEM_ABASTECIMENTO \"Abastecimento\", A.ID_CTE_VIAGEM \"Viagem\","
                           " V.DATA_EMISSAO \"Data Emissão\" FROM KORVA_FIS.CTE_VIAGEM_ABASTECIMENTO A"
                           " LEFT JOIN KORVA_FIS.CTE_VIAGEM V ON V.ID_CTE_VIAGEM = A.ID_CTE_VIAGEM"
                           " WHERE A.DATA_CANCELAMENTO IS NULL AND A.SEQUENCIAL_NOTA_ENTRADA IS NULL AND A.CODIGO_FORNECEDOR = %1")
                .arg(inteiro(fornecedor)),
            1, 1, 1, pgStyle::pgWordSearch);
    // The UPDATE repeats the search's conditions that the order is free and not cancelled. If
    // another invoice took the order while the search was open, no row matches and the order stays
    // with that invoice; the list reread below shows what was really linked.
    if (!db::isNull(codigo))
        // Only the supplier's free order of that code: another supplier's order with the
        // same code is never paid by this invoice.
        db::mainConnection().execute(QStringLiteral("UPDATE KORVA_FIS.CTE_VIAGEM_ABASTECIMENTO SET SEQUENCIAL_NOTA_ENTRADA = :1"
                                         " WHERE CODIGO_ORDEM_ABASTECIMENTO = :2 AND CODIGO_FORNECEDOR = :3"
                                         " AND SEQUENCIAL_NOTA_ENTRADA IS NULL AND DATA_CANCELAMENTO IS NULL"),
                          {nota(), codigo, fornecedor});
    abre(Q_OrdemAbastecimento);
}

void AbaOrdensNota::btnExcluiOrdemAbastecimentoClick()
{
    // The button and its menu item are locked with the invoice; the removal itself asks only.
    if (!Q_OrdemAbastecimento.active() || Q_OrdemAbastecimento.isEmpty())
        return;
    if (ui::dialogs().confirm(QStringLiteral("Deseja remover a Ordem de Abastecimento selecionada?")) != ui::ModalResult::Yes)
        return;
    // Finds the row by its own key, not by the order code, which need not be unique among
    // suppliers. Clearing the invoice number keeps the order itself and, unless it was cancelled,
    // lets the search of the add button offer it again.
    db::mainConnection().execute(QStringLiteral("UPDATE KORVA_FIS.CTE_VIAGEM_ABASTECIMENTO SET SEQUENCIAL_NOTA_ENTRADA = NULL"
                                     " WHERE ID_CTE_VIAGEM_ABASTECIMENTO = :1"),
                      {Q_OrdemAbastecimento.fieldByName(QStringLiteral("ID_CTE_VIAGEM_ABASTECIMENTO")).value()});
    abre(Q_OrdemAbastecimento);
}
