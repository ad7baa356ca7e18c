#include "connectors/Webhooks_API_Reclassificacao.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QMetaType>

namespace Webhooks_API_Reclassificacao {

using namespace Qt::StringLiterals;
using platform::db::Dataset;
using platform::db::Field;
using platform::db::FieldKind;
using platform::db::Query;
using Webhooks_API_Conn::EIntegracao;
using Webhooks_API_Conn::Json;
using Webhooks_API_Conn::TConexao;

namespace {

// The reclassification of an incoming invoice (type NF): the invoice, when one of its gate
// receptions (same number, series and supplier's entity) holds a product that is the parent
// or a child of a composition whose parent's material is an item of the invoice. Of a shipped
// load (type FAT): each order of the load with an item whose stock-entry account is of a
// product with an EFD item type and with a batch row. Of a reclassification production table
// (type OP, operation 'C'): the table, when an order's product has a material with an EFD
// item type and one of its items has a batch of the same table and product. Of a production
// table of a composed product (type EP): the table, when an order with a deboning weighing
// makes a product that is the parent of a composition.
void sqlCabecalho(Query& q)
{
    q.sql().add(u"SELECT t.codigo_empresa, t.data_criacao data, 'OP' || t.id_tabela_pcp documento"_s);
    q.sql().add(u"  FROM korva_pcp.tabela_pcp t"_s);
    q.sql().add(u" WHERE :tipo = 'OP'"_s);
    q.sql().add(u"   AND t.id_tabela_pcp = :id_reclassificacao"_s);
    q.sql().add(u"   AND t.operacao = 'C'"_s);
    q.sql().add(u"   AND EXISTS (SELECT 1"_s);
    q.sql().add(u"                 FROM korva_pcp.ordem_producao op"_s);
    q.sql().add(u"                 JOIN korva_ven.produto po ON po.sequencial_produto = op.sequencial_produto"_s);
    q.sql().add(u"                 JOIN korva_mat.material m ON m.codigo_material = po.codigo_material"_s);
    q.sql().add(u"                 JOIN korva_fis.tipo_item_efd te ON te.codigo_tipo_item_efd = m.codigo_tipo_item_efd"_s);
    q.sql().add(u"                WHERE op.id_tabela_pcp = t.id_tabela_pcp)"_s);
    q.sql().add(u"   AND EXISTS (SELECT 1"_s);
    q.sql().add(u"                 FROM korva_pcp.item_tabela_pcp it"_s);
    q.sql().add(u"                 JOIN korva_pcp.lote_entrada le ON le.id_tabela_pcp = it.id_tabela_pcp"_s);
    q.sql().add(u"                                              AND le.sequencial_produto = it.sequencial_produto"_s);
    q.sql().add(u"                WHERE it.id_tabela_pcp = t.id_tabela_pcp)"_s);
    q.sql().add(u"UNION ALL"_s);
    q.sql().add(u"SELECT n.codigo_empresa, n.data_entrada data, 'NE' || n.sequencial_nota_entrada documento"_s);
    q.sql().add(u"  FROM korva_mat.nota_entrada n"_s);
    q.sql().add(u" WHERE :tipo = 'NF'"_s);
    q.sql().add(u"   AND n.sequencial_nota_entrada = :id_reclassificacao"_s);
    q.sql().add(u"   AND EXISTS (SELECT 1"_s);
    q.sql().add(u"                 FROM korva_ven.recepcao_produto rp"_s);
    q.sql().add(u"                 JOIN korva_ven.item_recepcao_produto irp ON irp.id_recepcao_produto = rp.id_recepcao_produto"_s);
    q.sql().add(u"                 JOIN korva_mat.fornecedor f ON f.id_entidade = rp.id_entidade"_s);
    q.sql().add(u"                WHERE rp.numero_nota_entrada = n.nota_entrada AND rp.serie = n.serie"_s);
    q.sql().add(u"                  AND f.codigo_fornecedor = n.codigo_fornecedor"_s);
    q.sql().add(u"                  AND EXISTS (SELECT 1"_s);
    q.sql().add(u"                                FROM korva_ven.composicao c"_s);
    q.sql().add(u"                                JOIN korva_ven.produto pp ON pp.sequencial_produto = c.sequencial_produto"_s);
    q.sql().add(u"                                JOIN korva_mat.item_entrada ie ON ie.codigo_material = pp.codigo_material"_s);
    q.sql().add(u"                               WHERE ie.sequencial_nota_entrada = n.sequencial_nota_entrada"_s);
    q.sql().add(u"                                 AND (irp.sequencial_produto = c.sequencial_produto"_s);
    q.sql().add(u"                                      OR irp.sequencial_produto = c.sequencial_produto_composicao)))"_s);
    q.sql().add(u"UNION ALL"_s);
    q.sql().add(u"SELECT pd.codigo_empresa, pd.data_emissao data, 'ROM' || pd.sequencial_romaneio documento"_s);
    q.sql().add(u"  FROM korva_ven.pedido pd"_s);
    q.sql().add(u" WHERE :tipo = 'FAT'"_s);
    q.sql().add(u"   AND pd.sequencial_romaneio = :id_reclassificacao"_s);
    q.sql().add(u"   AND EXISTS (SELECT 1"_s);
    q.sql().add(u"                 FROM korva_ven.item_pedido ip"_s);
    q.sql().add(u"                 JOIN korva_ven.conta_corrente_produto cc ON cc.seq_conta_corrente = ip.seq_conta_corrente_entrada"_s);
    q.sql().add(u"                 JOIN korva_ven.produto pe ON pe.sequencial_produto = cc.sequencial_produto"_s);
    q.sql().add(u"                 JOIN korva_mat.material m ON m.codigo_material = pe.codigo_material"_s);
    q.sql().add(u"                 JOIN korva_fis.tipo_item_efd te ON te.codigo_tipo_item_efd = m.codigo_tipo_item_efd"_s);
    q.sql().add(u"                WHERE ip.sequencial_pedido = pd.sequencial_pedido"_s);
    q.sql().add(u"                  AND EXISTS (SELECT 1 FROM korva_ven.item_pedido_lote ipl"_s);
    q.sql().add(u"                               WHERE ipl.sequencial_item_pedido = ip.sequencial_item_pedido))"_s);
    q.sql().add(u"UNION ALL"_s);
    q.sql().add(u"SELECT t.codigo_empresa, t.data_criacao data, 'EP' || t.id_tabela_pcp documento"_s);
    q.sql().add(u"  FROM korva_pcp.tabela_pcp t"_s);
    q.sql().add(u" WHERE :tipo = 'EP'"_s);
    q.sql().add(u"   AND t.id_tabela_pcp = :id_reclassificacao"_s);
    q.sql().add(u"   AND EXISTS (SELECT 1"_s);
    q.sql().add(u"                 FROM korva_pcp.ordem_producao op"_s);
    q.sql().add(u"                 JOIN korva_pec.pesagem_desossa pd ON pd.id_ordem_producao = op.id_ordem_producao"_s);
    q.sql().add(u"                WHERE op.id_tabela_pcp = t.id_tabela_pcp"_s);
    q.sql().add(u"                  AND EXISTS (SELECT 1 FROM korva_ven.composicao c"_s);
    q.sql().add(u"                               WHERE c.sequencial_produto = op.sequencial_produto))"_s);
    q.sql().add(u" ORDER BY 2, 3"_s);
}

// The moved products of the document, grouped by origin, destination and warehouse. Of an
// invoice: the products received for it, each against the composition parent it comes from
// (the largest parent material that is an item of the invoice). Quantity per received row:
// the sum of the product's composition quantities when it ships as its composition, else 1
// when its shipped quantity is not measured, else the row's quantity (1 when it has none).
void sqlItens(Query& q)
{
    q.sql().add(u"SELECT x.origem codigo_produto_origem, x.almoxarifado codigo_almoxarifado_origem, ' ' id_endereco_origem,"_s);
    q.sql().add(u"       x.destino codigo_produto_destino, x.almoxarifado codigo_almoxarifado_destino, ' ' id_endereco_destino,"_s);
    q.sql().add(u"       SUM(x.quantidade) quantidade, SUM(x.peso) peso"_s);
    q.sql().add(u"  FROM (SELECT (SELECT TO_CHAR(MAX(pp.codigo_material))"_s);
    q.sql().add(u"                  FROM korva_ven.composicao c"_s);
    q.sql().add(u"                  JOIN korva_ven.produto pp ON pp.sequencial_produto = c.sequencial_produto"_s);
    q.sql().add(u"                  JOIN korva_mat.item_entrada ie ON ie.codigo_material = pp.codigo_material"_s);
    q.sql().add(u"                 WHERE ie.sequencial_nota_entrada = n.sequencial_nota_entrada"_s);
    q.sql().add(u"                   AND (irp.sequencial_produto = c.sequencial_produto"_s);
    q.sql().add(u"                        OR irp.sequencial_produto = c.sequencial_produto_composicao)) origem,"_s);
    q.sql().add(u"               TO_CHAR(p.codigo_material) destino,"_s);
    q.sql().add(u"               irp.codigo_almoxarifado almoxarifado,"_s);
    q.sql().add(u"               CASE WHEN NVL(p.romaneio_composicao, 0) = 1"_s);
    q.sql().add(u"                    THEN (SELECT NVL(SUM(c2.quantidade), 0) FROM korva_ven.composicao c2"_s);
    q.sql().add(u"                           WHERE c2.sequencial_produto = p.sequencial_produto)"_s);
    q.sql().add(u"                    WHEN NVL(p.apuracao_quantidade_expedida, 0) = 0 THEN 1"_s);
    q.sql().add(u"                    WHEN NVL(irp.quantidade, 0) = 0 THEN 1"_s);
    q.sql().add(u"                    ELSE irp.quantidade END quantidade,"_s);
    q.sql().add(u"               irp.peso, NULL grupo"_s);
    q.sql().add(u"          FROM korva_mat.nota_entrada n"_s);
    q.sql().add(u"          JOIN korva_mat.fornecedor f ON f.codigo_fornecedor = n.codigo_fornecedor"_s);
    q.sql().add(u"          JOIN korva_ven.recepcao_produto rp ON rp.numero_nota_entrada = n.nota_entrada AND rp.serie = n.serie"_s);
    q.sql().add(u"                                            AND rp.id_entidade = f.id_entidade"_s);
    q.sql().add(u"          JOIN korva_ven.item_recepcao_produto irp ON irp.id_recepcao_produto = rp.id_recepcao_produto"_s);
    q.sql().add(u"          JOIN korva_ven.produto p ON p.sequencial_produto = irp.sequencial_produto"_s);
    q.sql().add(u"         WHERE :tipo = 'NF'"_s);
    q.sql().add(u"           AND n.sequencial_nota_entrada = :id_reclassificacao"_s);
    // A load: each shipped batch goes from its own product to the product of its order
    // item's stock-entry account, one unit and the batch's weight per batch.
    q.sql().add(u"        UNION ALL"_s);
    q.sql().add(u"        SELECT TO_CHAR(po.codigo_produto) origem, TO_CHAR(pe.codigo_produto) destino,"_s);
    q.sql().add(u"               ipl.codigo_almoxarifado almoxarifado, 1 quantidade, ipl.peso, NULL grupo"_s);
    q.sql().add(u"          FROM korva_ven.pedido pd"_s);
    q.sql().add(u"          JOIN korva_ven.item_pedido ip ON ip.sequencial_pedido = pd.sequencial_pedido"_s);
    q.sql().add(u"          JOIN korva_ven.item_pedido_lote ipl ON ipl.sequencial_item_pedido = ip.sequencial_item_pedido"_s);
    q.sql().add(u"          JOIN korva_ven.produto po ON po.sequencial_produto = ipl.sequencial_produto"_s);
    q.sql().add(u"          JOIN korva_ven.conta_corrente_produto cc ON cc.seq_conta_corrente = ip.seq_conta_corrente_entrada"_s);
    q.sql().add(u"          JOIN korva_ven.produto pe ON pe.sequencial_produto = cc.sequencial_produto"_s);
    q.sql().add(u"          JOIN korva_mat.material m ON m.codigo_material = pe.codigo_material"_s);
    q.sql().add(u"          JOIN korva_fis.tipo_item_efd te ON te.codigo_tipo_item_efd = m.codigo_tipo_item_efd"_s);
    q.sql().add(u"         WHERE :tipo = 'FAT'"_s);
    q.sql().add(u"           AND pd.sequencial_romaneio = :id_reclassificacao"_s);
    // A reclassification table: each batch of one of its items' products goes from the
    // order's product to the batch's own product, one unit and the batch's weight per batch.
    q.sql().add(u"        UNION ALL"_s);
    q.sql().add(u"        SELECT TO_CHAR(po.codigo_produto) origem, TO_CHAR(pl.codigo_produto) destino,"_s);
    q.sql().add(u"               le.codigo_almoxarifado almoxarifado, 1 quantidade, le.peso, NULL grupo"_s);
    q.sql().add(u"          FROM korva_pcp.tabela_pcp t"_s);
    q.sql().add(u"          JOIN korva_pcp.ordem_producao op ON op.id_tabela_pcp = t.id_tabela_pcp"_s);
    q.sql().add(u"          JOIN korva_ven.produto po ON po.sequencial_produto = op.sequencial_produto"_s);
    q.sql().add(u"          JOIN korva_mat.material m ON m.codigo_material = po.codigo_material"_s);
    q.sql().add(u"          JOIN korva_fis.tipo_item_efd te ON te.codigo_tipo_item_efd = m.codigo_tipo_item_efd"_s);
    q.sql().add(u"          JOIN korva_pcp.lote_entrada le ON le.id_tabela_pcp = t.id_tabela_pcp"_s);
    q.sql().add(u"          JOIN korva_ven.produto pl ON pl.sequencial_produto = le.sequencial_produto"_s);
    q.sql().add(u"         WHERE :tipo = 'OP'"_s);
    q.sql().add(u"           AND t.id_tabela_pcp = :id_reclassificacao"_s);
    q.sql().add(u"           AND t.operacao = 'C'"_s);
    q.sql().add(u"           AND EXISTS (SELECT 1 FROM korva_pcp.item_tabela_pcp it"_s);
    q.sql().add(u"                        WHERE it.id_tabela_pcp = t.id_tabela_pcp"_s);
    q.sql().add(u"                          AND it.sequencial_produto = le.sequencial_produto)"_s);
    // A composed product's table: each deboning weighing whose exit movement (a
    // reclassification type, pieces and weight above zero) took a child of the order's
    // product goes from the child's material to the product, one unit and the weighing's
    // weight per weighing.
    q.sql().add(u"        UNION ALL"_s);
    q.sql().add(u"        SELECT TO_CHAR(pf.codigo_material) origem, TO_CHAR(po.codigo_produto) destino,"_s);
    q.sql().add(u"               po.codigo_almoxarifado almoxarifado, 1 quantidade, pd.peso, c.codigo_almoxarifado grupo"_s);
    q.sql().add(u"          FROM korva_pcp.tabela_pcp t"_s);
    q.sql().add(u"          JOIN korva_pcp.ordem_producao op ON op.id_tabela_pcp = t.id_tabela_pcp"_s);
    q.sql().add(u"          JOIN korva_ven.produto po ON po.sequencial_produto = op.sequencial_produto"_s);
    q.sql().add(u"          JOIN korva_pec.pesagem_desossa pd ON pd.id_ordem_producao = op.id_ordem_producao"_s);
    q.sql().add(u"          JOIN korva_ven.composicao c ON c.sequencial_produto = op.sequencial_produto"_s);
    q.sql().add(u"          JOIN korva_ven.produto pf ON pf.sequencial_produto = c.sequencial_produto_composicao"_s);
    q.sql().add(u"         WHERE :tipo = 'EP'"_s);
    q.sql().add(u"           AND t.id_tabela_pcp = :id_reclassificacao"_s);
    q.sql().add(u"           AND EXISTS (SELECT 1"_s);
    q.sql().add(u"                         FROM korva_ven.conta_corrente_produto cc"_s);
    q.sql().add(u"                         JOIN korva_mat.tipo_movimentacao tm ON tm.codigo_tipo_movimentacao = cc.codigo_tipo_movimentacao"_s);
    q.sql().add(u"                        WHERE cc.documento = t.id_tabela_pcp AND cc.operacao = 'S'"_s);
    q.sql().add(u"                          AND cc.quantidade > 0 AND cc.quantidade2 > 0"_s);
    q.sql().add(u"                          AND cc.sequencial_produto = c.sequencial_produto_composicao"_s);
    q.sql().add(u"                          AND cc.id_pesagem_desossa = pd.id_pesagem_desossa"_s);
    q.sql().add(u"                          AND tm.classificacao = 'R')) x"_s);
    q.sql().add(u" WHERE x.origem IS NOT NULL AND x.origem <> x.destino"_s);
    // grupo: the composition's warehouse, which keeps apart the weighings of a composed
    // product whose children come from different warehouses.
    q.sql().add(u" GROUP BY x.origem, x.destino, x.almoxarifado, x.grupo"_s);
    q.sql().add(u" ORDER BY x.origem, x.destino"_s);
}

void parametros(Query& q, double id, const QString& tipo)
{
    q.paramByName(u"id_reclassificacao"_s).setAsFloat(id);
    q.paramByName(u"tipo"_s).setAsString(tipo);
}

// A column as a JSON member, by the column's type: text "" for null, integer and float 0
// for null, exact decimal null, dates as "yyyy-mm-dd hh:nn:ss" (a date only "yyyy-mm-dd").
Json valorJson(const Field& f)
{
    switch (f.kind()) {
    case FieldKind::Text:
    case FieldKind::Clob:
        return f.asString().toStdString();
    case FieldKind::Integer:
        return f.asInteger();
    case FieldKind::Float:
        return f.asFloat();
    case FieldKind::Decimal:
        if (f.isNull()) return nullptr;
        return f.asFloat();
    case FieldKind::Date:
        if (f.isNull()) return nullptr;
        return f.asDateTime().toString(u"yyyy-MM-dd"_s).toStdString();
    case FieldKind::DateTime:
        if (f.isNull()) return nullptr;
        return f.asDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s).toStdString();
    default:
        break;
    }
    // A computed column whose type the driver does not give: by its value.
    const QVariant v = f.asVariant();
    if (!v.isValid() || v.isNull()) return nullptr;
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return v.toLongLong();
    case QMetaType::Double:
        return v.toDouble();
    case QMetaType::QDateTime:
        return v.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s).toStdString();
    default:
        return v.toString().toStdString();
    }
}

Json linhaJson(Dataset& q)
{
    Json j = Json::object();
    for (int i = 0; i < q.fieldCount(); ++i) {
        const Field& f = q.field(i);
        j[f.fieldName().toLower().toStdString()] = valorJson(f);
    }
    return j;
}

} // namespace

Json TReclassificacao::Documento(const QString& AId_Reclassificacao, const QString& AOperacao,
                                 const QString& ATipoReclassificacao)
{
    bool numero = false;
    double id = AId_Reclassificacao.trimmed().toDouble(&numero);
    if (!numero) id = 0;

    Query cabecalho;
    sqlCabecalho(cabecalho);
    parametros(cabecalho, id, ATipoReclassificacao);
    cabecalho.open();
    if (cabecalho.isEmpty()) return Json();

    Query TItemReclassificacao;
    sqlItens(TItemReclassificacao);
    parametros(TItemReclassificacao, id, ATipoReclassificacao);
    TItemReclassificacao.open();
    if (TItemReclassificacao.isEmpty())
        throw EIntegracao(u"Não foi encontrado o item para a Reclassificacao informada: "_s + AId_Reclassificacao);

    Json dados = linhaJson(cabecalho);
    Json lista = Json::array();
    for (TItemReclassificacao.first(); !TItemReclassificacao.eof(); TItemReclassificacao.next()) lista.push_back(linhaJson(TItemReclassificacao));
    dados["itens"] = std::move(lista);

    Json documento = TConexao::RetornaHeadJson(u"Reclassificacao"_s, TConexao::RetornaOperacao(AOperacao),
                                               numero ? AId_Reclassificacao.trimmed() : u"0"_s);
    documento["dados"] = std::move(dados);
    return documento;
}

QString TReclassificacao::Post_Reclassificacao(const QString& AId_Reclassificacao, const QString& AOperacao,
                                               const QString& ATipoReclassificacao, const QString& AJsonRetorno)
{
    const QString api = QString::fromLatin1(NomeApiWebhooks);
    const QString recurso = QString::fromLatin1(NomeRecursoReclassificacao);
    TConexao conexao;
    if (!conexao.RecursoHabilitado(api, recurso)) return u"OK"_s;
    try {
        const Json documento = Documento(AId_Reclassificacao, AOperacao, ATipoReclassificacao);
        if (documento.is_null()) return u"OK"_s;
        const QString servico = conexao.RetornaNomeServico(api, recurso);
        int status = 0;
        return conexao.RequestJson(api, u"I"_s, servico, AId_Reclassificacao, documento, status, AOperacao, AJsonRetorno);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

} // namespace Webhooks_API_Reclassificacao
