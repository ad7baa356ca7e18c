// The header of the third mapping window: entry category (where the items are first
// mapped), entry date, the search lists, the DANFE preview, the rule viewer and the
// routines of the save that read the category, the purchase orders and the warehouses.
#include "xml_import/NucleoDePara.h"
#include "xml_import/NucleoDeParaControles.h"

#include "incoming_invoice/ModosImportacao.h"
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_RegrasImposto.h"
#include "shell/C_PesquisaGlobal5.h"
#include "shell/U_KORVA.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/NumEdit.h"

#include <QCoreApplication>

using namespace platform;

namespace {

// The category number of the field: a whole number, 0 when the text holds none.
double numeroCategoria(const ui::TNumEdit* e)
{
    return e->Value();
}

} // namespace

void NucleoDePara::edt_CategoriaEntradaExit()
{
    m_vRealizaApontamentoRetornoNotaRemessa = 0;
    vIdModalidadeTransporte = 0;
    m_vCategoriaServico = 0;
    const double categoria = numeroCategoria(ctl->edt_CategoriaEntrada);
    ctl->lblCategoria->setText(BuscaValor(QStringLiteral("KORVA_MAT.CATEGORIA_NOTA_ENTRADA"), QStringLiteral("DESCRICAO"),
                                     QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA"), QString(), categoria)
                              .toString());
    if (categoria > 0) {
        // A window whose rows stay those of the first category keeps its row and its key too.
        const bool fixa = Geracao.categoriaFixaAposMapeamento && m_old_Categoria != 0;
        // The category the rows were mapped with, left again after another: its own row and
        // key back, so the save writes the category it checks.
        const bool outraAberta = SeqCategoriaEntrada().isValid() && SeqCategoriaEntrada().toDouble() != categoria;
        if ((categoria != m_old_Categoria || outraAberta) && !fixa) {
            m_permiteAlterarAliqPISCOFINS = false;
            m_q_CategoriaEntrada.close();
            m_q_CategoriaEntrada.setSql(QStringLiteral(
                "SELECT SEQUENCIAL_CATEGORIA_ENTRADA \"Código\", DESCRICAO \"Descrição\", RELACIONAR_DOCUMENTOS, DEVOLUCAO,"
                " NVL(REALIZAR_APONTAMENTO_RET_REM, 0) REALIZAR_APONTAMENTO_RET_REM, UTILIZA_QUANTIDADE_CAIXA,"
                " NOTA_COMPLEMENTO, NVL(SERVICOS, 0) SERVICOS, ID_MODALIDADE_TRANSPORTE"
                " FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA"));
            m_q_CategoriaEntrada.paramByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA")).setAsFloat(categoria);
            m_q_CategoriaEntrada.open();
            if (ui::GridColumn* c = ctl->cxGrid1DBBandedTableView1->column(QStringLiteral("QtdeCxPc"));
                c && Geracao.colunaQtdeCaixa) {
                c->visible = !m_q_CategoriaEntrada.isEmpty()
                             && m_q_CategoriaEntrada[QStringLiteral("UTILIZA_QUANTIDADE_CAIXA")].asInteger() == 1;
                ctl->cxGrid1DBBandedTableView1->columnsChanged();
            }
            if (m_q_CategoriaEntrada.isEmpty()) {
                ui::focusControl(ctl->edt_CategoriaEntrada);
                recusaAviso(Aviso::Categoria, QStringLiteral("Categoria de entrada não cadastrada"));
            }
            setSeqCategoriaEntrada(categoria);
            if (m_old_Categoria == 0) {
                // A pass that fails leaves nothing behind: the category can be left again
                // to map the document once the cause is mended.
                // The grid hears of the rows once they are all built.
                struct GradeCongelada {
                    db::Dataset& t;
                    ~GradeCongelada() { t.enableControls(); }
                } congelada{(m_RxMemoryData.disableControls(), m_RxMemoryData)};
                try {
                    buscaDeParaCategoria();
                } catch (...) {
                    m_old_Categoria = 0;
                    if (m_RxMemoryData.isEditing())
                        m_RxMemoryData.cancel();
                    m_RxMemoryData.emptyTable();
                    m_RxMemoryOrdemCompra.emptyTable();
                    throw;
                }
                atualizaOrdensCompra();
            }
        }
        // The category's flags, also when the field is left again with the category the
        // items were mapped for (its row is still open): the remittance column, the service
        // header and the transport modality keep following the category.
        if (m_q_CategoriaEntrada.active() && !m_q_CategoriaEntrada.isEmpty()) {
            m_vRealizaApontamentoRetornoNotaRemessa = int(m_q_CategoriaEntrada[QStringLiteral("REALIZAR_APONTAMENTO_RET_REM")].asInteger());
            m_vCategoriaServico = int(m_q_CategoriaEntrada[QStringLiteral("SERVICOS")].asInteger());
            vIdModalidadeTransporte = int(m_q_CategoriaEntrada[QStringLiteral("ID_MODALIDADE_TRANSPORTE")].asInteger());
        }
        geraTitulosAutomaticos();
    }
    exibeColunaNotaRemessa();
    if (!m_RxMemoryData.isEmpty()) {
        db::Query q(QStringLiteral("SELECT TIPO_TRIBUTACAO_ICMS, TIPO_REDUCAO_ICMS FROM KORVA_FIS.SITUACAO_TRIBUTARIA"
                                   " WHERE CODIGO_SITUACAO_TRIBUTARIA = :CODIGO"));
        const QString de = m_RxMemoryData[QStringLiteral("IcmsDe")].asString();
        q.paramByName(QStringLiteral("CODIGO")).setAsString(de.isEmpty() ? QStringLiteral("0") : de);
        q.open();
        const bool tributado = !q.isEmpty() && q[QStringLiteral("TIPO_TRIBUTACAO_ICMS")].asInteger() == 1;
        if (ui::GridColumn* c = ctl->cxGrid1DBBandedTableView1->column(QStringLiteral("ReducaoIcms"))) {
            c->visible = tributado && q[QStringLiteral("TIPO_REDUCAO_ICMS")].asInteger() != 0;
            ctl->cxGrid1DBBandedTableView1->columnsChanged();
        }
    }
    AtualizaDicaPreenchimento();
    // The second generation decided automatic entry taxation when the window was shown.
    if (Geracao.impostoAutomaticoPelaData)
        HabilitaDesabilitaImpostoEntradaAutomatico();
    else
        HabilitaDesabilitaColunasImpostoAuto();
}

void NucleoDePara::exibeColunaNotaRemessa()
{
    // A window that lists no remittance invoices has no remittance column to show.
    if (!Geracao.listaDeRemessa)
        return;
    if (ui::GridColumn* c = ctl->cxGrid1DBBandedTableView1->column(QStringLiteral("NotaRemessa"))) {
        c->visible = m_vRealizaApontamentoRetornoNotaRemessa == 1;
        ctl->cxGrid1DBBandedTableView1->columnsChanged();
    }
}

void NucleoDePara::edt_CategoriaEntradaKeyDown(int& key)
{
    if (key == Qt::Key_F3)
        ctl->b_Pesquisa->click();
}

void NucleoDePara::b_PesquisaClick()
{
    const QString codigo = abrePesquisa(QStringLiteral(
                                            "SELECT SEQUENCIAL_CATEGORIA_ENTRADA \"Código\", DESCRICAO \"Descrição\""
                                            " FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA ORDER BY DESCRICAO"))
                               .toString();
    if (codigo.isEmpty())
        return;
    ctl->edt_CategoriaEntrada->setText(codigo);
    edt_CategoriaEntradaExit();
}

void NucleoDePara::edt_CategoriaEntradaChange()
{
    AtualizaDicaPreenchimento();
}

void NucleoDePara::edt_DataPropertiesChange()
{
    AtualizaDicaPreenchimento();
}

void NucleoDePara::edt_DataPropertiesEditValueChanged()
{
    AtualizaDicaPreenchimento();
    if (Geracao.impostoAutomaticoPelaData)
        HabilitaDesabilitaImpostoEntradaAutomatico();
}

void NucleoDePara::btnVisualizaRegrasImpostosClick()
{
    if (m_RxMemoryData.isEmpty())
        return;
    // One viewer for the window, whatever the number of clicks. Made here rather than with
    // the window: its creation runs the pending events, which an unseen import must not do.
    if (!m_regrasImposto)
        m_regrasImposto = std::make_unique<TF_Nota_Entrada_Detalhe_Item_RegrasImposto>(nullptr);
    m_regrasImposto->ChamaTela(m_RxMemoryData[QStringLiteral("id_parametro_imp_ent_ICMS")].asFloat(),
                     m_RxMemoryData[QStringLiteral("id_parametro_imp_ent_IPI")].asFloat(),
                     m_RxMemoryData[QStringLiteral("id_parametro_imp_ent_PISCOFINS")].asFloat());
}

bool NucleoDePara::categoriaObrigaOrdemCompra(double categoria)
{
    db::Query q(QStringLiteral("SELECT OBRIGATORIO_ORDEM_COMPRA FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA"
                               " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :CATEGORIA"));
    q.paramByName(QStringLiteral("CATEGORIA")).setAsFloat(categoria);
    q.open();
    return !q.isEmpty() && q[QStringLiteral("OBRIGATORIO_ORDEM_COMPRA")].asInteger() == 1;
}

bool NucleoDePara::validaAlmoxarifadoMaterial(double almoxarifado, double material)
{
    db::Query q(QStringLiteral("SELECT 1 FROM KORVA_MAT.ESTOQUE WHERE CODIGO_ALMOXARIFADO = :ALMOXARIFADO"
                               " AND CODIGO_MATERIAL = :MATERIAL"));
    q.paramByName(QStringLiteral("ALMOXARIFADO")).setAsFloat(almoxarifado);
    q.paramByName(QStringLiteral("MATERIAL")).setAsFloat(material);
    q.open();
    if (!q.isEmpty())
        return true;
    const QString texto = QStringLiteral("ATENÇÃO: O almoxarifado %1 não está permitido para o material/produto %2!\r\n"
                                         "Verifique no Cadastro de Materiais, aba Estoque, os almoxarifados permitidos.")
                              .arg(qlonglong(almoxarifado))
                              .arg(qlonglong(material));
    if (Unseen())
        throw db::Error(texto);
    ui::dialogs().information(texto);
    return false;
}

void NucleoDePara::gravaXMLNotaEntrada(double SequencialNota)
{
    // The document exactly as received, whatever its length; inside the save's transaction,
    // so that an invoice is never committed without it.
    db::Query q(QStringLiteral("UPDATE KORVA_MAT.NOTA_ENTRADA SET ARQUIVO_XML = :ARQUIVO_XML"
                               " WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"));
    q.paramByName(QStringLiteral("ARQUIVO_XML")).setKind(db::FieldKind::Clob);
    q.paramByName(QStringLiteral("ARQUIVO_XML")).setAsString(QString::fromUtf8(m_XMLRecebido));
    q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(SequencialNota);
    q.execSQL();
}

QVariant NucleoDePara::abrePesquisa(const QString& sql)
{
    const QVariant v = F_PesquisaGlobal5->Open(sql, 1, 2, 3, pgStyle::pgWordSearch, QString());
    return v.isNull() || !v.isValid() ? QVariant(QString()) : v;
}

bool NucleoDePara::Unseen() const
{
    return m_ModoAutomatico || nota_entrada::ImportacaoMultiCTeEmLote();
}

int NucleoDePara::chaveClausula(int lista)
{
    while (m_chavesClausula.size() <= lista)
        m_chavesClausula << int(ProximoSequencial(QStringLiteral("KORVA.SQ_CHAVE_CLAUSULA_IN")));
    return m_chavesClausula[lista];
}
