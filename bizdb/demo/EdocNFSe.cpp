// Demo rows of the NFS-e page: company 1's service invoice 861 (series A1, in typing), a
// deboning service for its customer 201, with one receivable title.
//
// Road: `korva-host --edoc nfse:9861` → the page "NFSe" with the invoice ticked → "Envia"
// builds its RPS (the manager's standard pattern: Campo Grande is not Birigui), the demo
// manager registers and resolves it and it comes back "Autorizada"; "Reenvia Email" mails it.
#include "bizdb/demo/Demo.h"

namespace bizdb::demo {

void edocNFSe(platform::db::Connection& c)
{
    const char* const linhas[] = {
        "UPDATE korva_ven.entidade SET inscricao_municipal = '778899' WHERE id_entidade = 7",
        "UPDATE korva_ven.parametros SET serie_nfse = 'A1' WHERE codigo_empresa = 1",
        "INSERT INTO korva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, serie, especie, situacao, codigo_cliente,"
        " data_emissao, valor_total, observacoes_corpo, codigo_atividade_servico, id_nota_fiscal)"
        " VALUES (9861, 1, 861, 'A1', 'NFSE', 'F', 201, TRUNC(SYSDATE), 2500, 'Servico de desossa de 120 carcacas', '0107', 9861)",
        "INSERT INTO korva_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, sequencial_nota, situacao, forma_emissao, emitente,"
        " usuario_criacao, data_criacao, tipo_documento, data_emissao, serie, numero_documento, especie, origem, id_entidade_dest,"
        " nome_dest, cnpj_dest, ie_dest, uf_dest, cidade_dest, codigo_ibge_dest, natureza_operacao, data_saida_entrada,"
        " valor_produtos, base_icms, valor_icms, valor_total, modalidade_frete)"
        " VALUES (9861, 1, 9861, 'D', 1, 0, 'KORVA', SYSDATE, 1, TRUNC(SYSDATE), 'A1', 861, 'NFSE', 'F', 7,"
        " 'FRIOS E CONGELADOS PAULISTA LTDA', '45987321000110', 'ISENTO', 'SP', 'SAO PAULO', 3550308, 'PRESTACAO DE SERVICO',"
        " TRUNC(SYSDATE), 2500, 0, 0, 2500, 9)",
        "INSERT INTO korva_nfe.item_nota (id_item_nota, id_nota_fiscal, numero_item, codigo_produto, descricao, unidade, quantidade,"
        " valor_unitario, valor_total) VALUES (9861, 9861, 1, 'SRV-DESOSSA', 'SERVICO DE DESOSSA DE CARCACAS', 'UN', 120, 20.8333333333,"
        " 2500)",
        "INSERT INTO korva_mat.item_nota_servico (sequencial_item_nota_servico, sequencial_nota_saida, id_item_nota, quantidade,"
        " valor_unitario, valor_total, base_pis, aliquota_pis, base_cofins, aliquota_cofins, csll, irrf, inss, aliquota_issqn_nfe, descricao, unidade)"
        " VALUES (9861, 9861, 9861, 120, 20.8333333333, 2500, 2500, 0.65, 2500, 3, 1, 1.5, 0, 5, 'SERVICO DE DESOSSA DE CARCACAS', 'UN')",
        // a boleto of Bradesco's account 12 (remittance SM) after the send
        "INSERT INTO korva_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, codigo_cliente, numero_titulo, data_emissao,"
        " data_vencimento, valor, codigo_banco, sequencial_conta_corrente, id_especie_cobranca)"
        " VALUES (9861, 1, 201, '861/1', TRUNC(SYSDATE), TRUNC(SYSDATE) + 30, 2500, 237, 12, 5913)",
        "INSERT INTO korva_fin.relacionamento_titulo_receber (sequencial_titulo_receber, sequencial_nota_saida) VALUES (9861, 9861)",
    };
    for (const char* l : linhas)
        c.execute(QString::fromUtf8(l));
}

} // namespace bizdb::demo
