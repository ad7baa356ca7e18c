// Demo rows of the undo billing of a load (the document manager's "Desfazer Faturamento"):
// load 5621 of company 1 with order 5621 billed by NF-e 56210 in typing (a receivable title),
// order 5622 billed by the authorised NF-e 56220 (refused: it must be cancelled first) and
// order 5623 of load 5620 redelivered on load 5621 with its authorised NF-e 56230.
//
// Company 1's carrier entity 7602 issues CT-e (the CT-e voiding dialog's issuer).
//
// Road: korva-host --edoc romaneio:5621 → tick 56210 → "Desfazer Faturamento" → Yes; the load
// asks about its unticked redelivery, then "Processamento Concluído!" and the row is gone.
#include "bizdb/demo/Demo.h"

#include <QDate>
#include <QVariant>

namespace bizdb::demo {

void edocFaturamento(platform::db::Connection& c)
{
    const QDate hoje = QDate::currentDate();
    c.execute(QStringLiteral("INSERT INTO korva_ven.romaneio (sequencial_romaneio, codigo_empresa, data_romaneio) VALUES (5620, 1, :1)"),
              {hoje.addDays(-3)});
    c.execute(QStringLiteral("INSERT INTO korva_ven.romaneio (sequencial_romaneio, codigo_empresa, data_romaneio) VALUES (5621, 1, :1)"),
              {hoje});
    struct Nota {
        int pedido, romaneio;
        qint64 numero;
        const char* situacao;
        double valor, peso;
    };
    static const Nota notas[] = {
        {5621, 5621, 56210, "D", 1840.50, 412.300},
        {5622, 5621, 56220, "A", 2210.00, 498.750},
        {5623, 5620, 56230, "A", 960.00, 205.100},
    };
    for (const Nota& n : notas) {
        const qint64 id = c.scalar(QStringLiteral("SELECT korva_nfe.sq_nota_fiscal.NEXTVAL FROM dual")).toLongLong();
        const bool autorizada = QByteArray(n.situacao) == "A";
        c.execute(QStringLiteral("INSERT INTO korva_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente,"
                                 " sequencial_romaneio, data_emissao, situacao) VALUES (:1, :1, 1, 201, :2, :3, 'F')"),
                  {n.pedido, n.romaneio, hoje});
        c.execute(QStringLiteral("INSERT INTO korva_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, sequencial_nota, situacao,"
                                 " forma_emissao, emitente, usuario_criacao, data_criacao, tipo_documento, data_emissao, serie,"
                                 " numero_documento, especie, origem, id_entidade_dest, nome_dest, cnpj_dest, uf_dest, cidade_dest,"
                                 " natureza_operacao, data_saida_entrada, id_modelo_documento_efd, valor_produtos, valor_total,"
                                 " modalidade_frete, numero_protocolo, data_autorizacao)"
                                 " VALUES (:1, 1, :2, :3, 1, 0, 'KORVA', SYSDATE, 1, :4, '1', :2, 'NFE', 'F', 201,"
                                 " 'MERCADO CENTRAL DE CARNES LTDA', '07526557000100', 'SP', 'SAO PAULO', 'VENDA DE PRODUCAO', :4, 1,"
                                 " :5, :5, 9, :6, :7)"),
                  {id, n.numero, QString::fromLatin1(n.situacao), hoje, n.valor,
                   autorizada ? QVariant(QStringLiteral("1502600005%1").arg(n.numero)) : QVariant(),
                   autorizada ? QVariant(hoje) : QVariant()});
        c.execute(QStringLiteral("INSERT INTO korva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, serie, especie,"
                                 " sequencial_pedido, sequencial_romaneio, situacao, data_saida, valor_total, peso_bruto, codigo_cliente,"
                                 " data_emissao, id_nota_fiscal, sequencial_pedido_faturado)"
                                 " VALUES (:1, 1, :1, '1', 'NFE', :2, :3, 'A', :4, :5, :6, 201, :4, :7, :2)"),
                  {n.numero, n.pedido, n.romaneio, hoje, n.valor, n.peso, id});
    }
    // The title of the NF-e in typing, removed with its invoice when the billing is undone.
    c.execute(QStringLiteral("INSERT INTO korva_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, codigo_cliente,"
                             " numero_titulo, parcela, data_emissao, data_vencimento, valor) VALUES (56210, 1, 201, '56210', '1', :1,"
                             " :2, 1840.50)"),
              {hoje, hoje.addDays(28)});
    c.execute(QStringLiteral("INSERT INTO korva_fin.relacionamento_titulo_receber (sequencial_titulo_receber, sequencial_nota_saida,"
                             " sequencial_pedido) VALUES (56210, 56210, 5621)"));
    // Order 5623 came back from load 5620 and goes out again on load 5621.
    c.execute(QStringLiteral("INSERT INTO korva_ven.romaneio_reentrega (sequencial_romaneio, sequencial_pedido, sequencial_nota_saida,"
                             " data_reentrega) VALUES (5621, 5623, 56230, :1)"),
              {hoje});
    // Company 1's own entity issues its CT-e: the CT-e voiding dialog proposes it.
    c.execute(QStringLiteral("UPDATE korva_ven.transportadora SET gerar_conhecimento_transporte = 1 WHERE sequencial_transportadora = 7602"));
}

} // namespace bizdb::demo
