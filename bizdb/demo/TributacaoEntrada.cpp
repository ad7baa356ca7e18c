#include "bizdb/demo/Demo.h"

#include "platform/text/AccessKey.h"

namespace bizdb::demo {

// Invoice `numero` of company 1: a copy of the header of invoice `origem` (Demo.h).
void copiaCabecalhoNota(platform::db::Connection& c, int origem, int numero)
{
    auto st = c.prepare(QStringLiteral("SELECT * FROM korva_mat.nota_entrada WHERE codigo_empresa = 1 AND nota_entrada = :1"));
    st->bind(0, origem);
    st->execute();
    QStringList colunas, valores;
    for (int i = 0; i < st->columnCount(); ++i) {
        const QString nome = st->columnName(i).toLower();
        colunas << nome;
        if (nome == QLatin1String("sequencial_nota_entrada"))
            valores << QStringLiteral("korva_mat.sq_nota_entrada.NEXTVAL");
        else if (nome == QLatin1String("nota_entrada"))
            valores << QString::number(numero);
        else if (nome == QLatin1String("senha"))
            valores << QStringLiteral("NULL");
        else if (nome == QLatin1String("chave_acesso_nfe"))
            valores << QStringLiteral(":1");
        else
            valores << nome;
    }
    QString chave;
    const int iChave = colunas.indexOf(QStringLiteral("chave_acesso_nfe"));
    if (iChave >= 0 && st->next() && st->asString(iChave).size() == 44) {
        // The number is at 26-34 (nine digits).
        chave = st->asString(iChave).left(43);
        chave = completaChaveAcesso(chave.replace(25, 9, QStringLiteral("%1").arg(numero, 9, 10, QLatin1Char('0'))));
    }
    c.execute(QStringLiteral("INSERT INTO korva_mat.nota_entrada (%1) SELECT %2 FROM korva_mat.nota_entrada"
                             " WHERE codigo_empresa = 1 AND nota_entrada = %3")
                  .arg(colunas.join(QStringLiteral(", ")), valores.join(QStringLiteral(", ")), QString::number(origem)),
              {chave.isEmpty() ? QVariant() : QVariant(chave)});
}

QString completaChaveAcesso(const QString& chave43)
{
    return chave43 + QString::number(platform::text::modulo11CheckDigit(chave43, 9));
}

// The taxes of an invoice and its items: the kinds ICMS, IPI, PIS and COFINS, a withheld
// CSLL that asks for its withholding code and generates titles without title parameters
// at company 1, a social contribution at a fixed rate with a cumulative base, a withheld
// COFINS; the kinds the country allows;
// withholding codes; default observations of the operation 1102. Invoice 4149 of company 1
// (supplier 101; its header copied from the open invoice 4148, whose items are other demo
// rows' roads) carries three packaging items of 100.00 (one package of 25 each) with a discount of 10.00 shared
// 3.34 / 3.33 / 3.33 (the residue on the first of the equal items), its automatic tax rows
// rebuilt from them and one row typed by hand. Sales orders with their invoices and the
// category 11 that shows the "Invoices" tab.
void tributacaoEntrada(platform::db::Connection& c)
{
    copiaCabecalhoNota(c, 4148, 4149);
    const char* const rows[] = {
        "INSERT INTO korva_fis.tipo_imposto (codigo_tipo_imposto, descricao, retencao_fonte, gera_titulo_pagar, entrada)"
        " VALUES (1, 'ICMS', 0, 0, 1)",
        "INSERT INTO korva_fis.tipo_imposto (codigo_tipo_imposto, descricao, retencao_fonte, gera_titulo_pagar, entrada)"
        " VALUES (2, 'IPI', 0, 0, 1)",
        "INSERT INTO korva_fis.tipo_imposto (codigo_tipo_imposto, descricao, retencao_fonte, gera_titulo_pagar, entrada)"
        " VALUES (3, 'PIS', 0, 0, 1)",
        "INSERT INTO korva_fis.tipo_imposto (codigo_tipo_imposto, descricao, retencao_fonte, gera_titulo_pagar, entrada)"
        " VALUES (4, 'COFINS', 0, 0, 1)",
        "INSERT INTO korva_fis.tipo_imposto (codigo_tipo_imposto, descricao, retencao_fonte, gera_titulo_pagar, incluir_dirf,"
        " entrada) VALUES (20, 'CSLL RETIDA', 1, 1, 1, 1)",
        "INSERT INTO korva_fis.tipo_imposto (codigo_tipo_imposto, descricao, retencao_fonte, gera_titulo_pagar,"
        " base_calculo_cumulativa, tipo_aliquota_imp_retencao, aliquota_fixa_imp_retencao, entrada)"
        " VALUES (21, 'CONTRIBUICAO SOCIAL RURAL', 1, 0, 1, 'F', 1.5, 1)",
        "INSERT INTO korva_fis.tipo_imposto (codigo_tipo_imposto, descricao, retencao_fonte, gera_titulo_pagar, entrada)"
        " VALUES (22, 'COFINS RETIDA', 1, 0, 1)",
        "INSERT INTO korva_fis.pais_tipo_imposto (codigo_pais, codigo_tipo_imposto)"
        " SELECT 1058, codigo_tipo_imposto FROM korva_fis.tipo_imposto",
        "INSERT INTO korva_fis.tipo_imposto_titulo (codigo_tipo_imposto, codigo_empresa, codigo_fornecedor, dias_vencimento)"
        " VALUES (12, 1, 101, 20)",
        "INSERT INTO korva_fis.tipo_retencao_irrf (id_tipo_retencao_irrf, codigo_retencao, descricao)"
        " VALUES (1, 5952, 'RETENCAO DE CONTRIBUICOES - CSLL, COFINS E PIS')",
        "INSERT INTO korva_fis.tipo_retencao_irrf (id_tipo_retencao_irrf, codigo_retencao, descricao)"
        " VALUES (2, 1708, 'IRRF - REMUNERACAO DE SERVICOS PROFISSIONAIS')",
        "INSERT INTO korva_fis.tipo_imposto_ret_permitido (codigo_tipo_imposto, id_tipo_retencao_irrf) VALUES (20, 1)",
        "INSERT INTO korva_fis.tipo_imposto_ret_permitido (codigo_tipo_imposto, id_tipo_retencao_irrf) VALUES (11, 2)",
        "INSERT INTO korva_mat.observacao_imposto (id_observacao_imposto, sequencial_natureza_operacao, codigo_tipo_imposto,"
        " codigo_tipo_tributacao, observacao) VALUES (11, 1102, 1, 2, 'ISENTO CONFORME O REGULAMENTO DO ICMS')",
        "INSERT INTO korva_mat.observacao_imposto (id_observacao_imposto, sequencial_natureza_operacao, codigo_tipo_imposto,"
        " codigo_tipo_tributacao, codigo_empresa, observacao) VALUES (12, 1102, 1, 3, 1, 'OUTRAS - MATERIAL DE CONSUMO')",
        // The PIS/COFINS credit type and base of the in-state operation 1102.
        "INSERT INTO korva_fis.tipo_credito_cfop (codigo_tipo_credito, codigo_natureza_operacao) VALUES (101, 1102)",
        "INSERT INTO korva_fis.base_credito_cfop (codigo_base_credito, codigo_natureza_operacao) VALUES (2, 1102)",
        // Invoice 4149: three items of 100.00, a discount of 10.00.
        "UPDATE korva_mat.nota_entrada SET total_produtos = 300, descontos = 10, valor_total = 290"
        " WHERE codigo_empresa = 1 AND nota_entrada = 4149",
    };
    for (const char* r : rows)
        c.execute(QString::fromUtf8(r));
    // Its three packaging items differ only in their share of the discount, the ICMS and
    // PIS/COFINS bases that follow from it, the PIS value and the unit cost.
    struct Item {
        double desconto, base, pis, unitario;
    };
    const Item itens[] = {{3.34, 96.66, 1.59, 3.2092}, {3.33, 96.67, 1.60, 3.2096}, {3.33, 96.67, 1.60, 3.2096}};
    for (const Item& i : itens)
        c.execute(QStringLiteral(
                      "INSERT INTO korva_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, codigo_material,"
                      " codigo_almoxarifado, codigo_empresa, codigo_unidade_medida, unidade_entrada, quantidade_conversao,"
                      " quantidade_und, valor_unitario_item, valor_mercadoria, valor_total, desconto_nota,"
                      " codigo_natureza_operacao, codigo_situacao_tributaria, codigo_tipo_tributacao, situacao_tributaria_ipi,"
                      " situacao_tributaria_pis, situacao_tributaria_cofins, icms, base_calculo_icms, valor_icms_nfe,"
                      " aliquota_percentual_pis, aliquota_percentual_cofins, base_calculo_pis, base_calculo_cofins,"
                      " valor_pis_nfe, valor_cofins_nfe, credita_icms, credita_ipi, credita_pis, credita_cofins,"
                      " valor_unitario, utilizacao)"
                      " SELECT korva_mat.sq_item_entrada.NEXTVAL, sequencial_nota_entrada, 1002, 1, 1, 'UN', 'PCT', 1, 25, 100,"
                      " 100, 100, :desconto, 1102, '000', 1, '003', '50', '50', 17, :base, 16.43, 1.65, 7.6, :base, :base, :pis,"
                      " 7.35, 1, 0, 1, 1, :unitario, 'C' FROM korva_mat.nota_entrada WHERE codigo_empresa = 1 AND nota_entrada = 4149"),
                  {i.desconto, i.base, i.pis, i.unitario});
    const char* const depois[] = {
        "INSERT INTO korva_mat.tributacao_entrada (sequencial_tributacao_entrada, sequencial_nota_entrada, codigo_tipo_imposto,"
        " codigo_tipo_tributacao, codigo_natureza_operacao, base_calculo, aliquota, imposto_creditado, observacoes, origem)"
        " SELECT korva_mat.sq_tributacao_entrada.NEXTVAL, sequencial_nota_entrada, 1, 3, 1102, 50, 0, 0,"
        " 'OUTRAS - MATERIAL DE CONSUMO', 'M' FROM korva_mat.nota_entrada WHERE codigo_empresa = 1 AND nota_entrada = 4149",
        // Sales orders and their invoices; category 11 links an invoice's expenses to them.
        "INSERT INTO korva_ven.ordem_venda (id_ordem_venda, descricao, numero_referencia_frigorifico, valor_adiantamento, nome_navio,"
        " codigo_incoterms, desc_incoterms, numero_container) VALUES (1, 'EXPORTACAO CARNE BOVINA - HONG KONG', 'FRG-2024-001', 284.5,"
        " 'MSC AURORA', 'CFR', 'COST AND FREIGHT', 'MSCU1234565')",
        "INSERT INTO korva_ven.ordem_venda (id_ordem_venda, descricao) VALUES (2, 'EXPORTACAO MIUDOS - EGITO')",
        "INSERT INTO korva_ven.invoice (id_invoice, numero_invoice, id_ordem_venda) VALUES (1, 'INV-2024-001', 1)",
        "INSERT INTO korva_ven.invoice (id_invoice, numero_invoice, id_ordem_venda) VALUES (2, 'INV-2024-002', 1)",
        "INSERT INTO korva_ven.invoice (id_invoice, numero_invoice, id_ordem_venda) VALUES (3, 'INV-2024-003', 2)",
        "INSERT INTO korva_mat.categoria_nota_entrada (sequencial_categoria_entrada, nome_categoria, ativa, devolucao,"
        " nota_complemento, id_modelo_documento_efd, utiliza_invoice) VALUES (11, 'DESPESAS DE EXPORTACAO POR INVOICE', 1, 0, 0, 1, 1)",
    };
    for (const char* r : depois)
        c.execute(QString::fromUtf8(r));
    const QVariant nota = c.scalar(
        QStringLiteral("SELECT sequencial_nota_entrada FROM korva_mat.nota_entrada WHERE codigo_empresa = 1 AND nota_entrada = 4149"));
    c.execute(QStringLiteral("BEGIN korva_mat.pkg_tributacao_entrada.gera_tributacao_item(:1); END;"), {nota});
}

} // namespace bizdb::demo
