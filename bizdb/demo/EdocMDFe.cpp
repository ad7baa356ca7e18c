// Demo rows of the MDF-e road of the fiscal-document manager: company 1's manifests of its
// own loads, carried by carrier 1 (TRANSPORTES RIO PARDO LTDA), and the carrier e-mail of
// the loads.
//
// Roads: `korva-host --edoc mdfe:5801,5802` → manifest 5801 (closed for typing, in typing:
// load 5001's two authorised NF-e 15001 and 15002 unloaded in SAO PAULO, vehicle HTK2B45
// with a trailer, driver MARIA, insurance with an endorsement, a freight payment in two
// instalments) → "Envia" → the demo manager authorises it (green "MDFe: 5801 : Resultado"
// line); manifest 5802 (authorised, with CT-e 7702) → "Encerra" closes it, "Incluir Condutor"
// adds driver 58 (JOSE CARLOS PEREIRA, of the drivers' function 58). Carrier 1 is told by e-mail (text 58) which NF-e travel on load 5001.
// `korva-host --edoc cte:5851` → "Documentos" → "Carta Frete": a letter with a CIOT.
// `korva-host --edoc viagem:7711` → the trip page, with the MDF-e page beside it listing the
// trip's manifest 5711 (in typing, of the trip's CT-e 7704).
#include "bizdb/demo/Demo.h"

#include <QDate>
#include <QDateTime>
#include <QVariant>

namespace bizdb::demo {

namespace {

// The key of a document company 1 issues in Mato Grosso do Sul (model 55 or 58).
QString chaveEmpresa1MDFe(const QDate& emissao, const char* modelo, int serie, qint64 numero, int codigo)
{
    return completaChaveAcesso(QStringLiteral("50") + emissao.toString(QStringLiteral("yyMM")) + QStringLiteral("12345678000195")
                               + QLatin1String(modelo) + QStringLiteral("%1").arg(serie, 3, 10, QLatin1Char('0'))
                               + QStringLiteral("%1").arg(numero, 9, 10, QLatin1Char('0')) + QStringLiteral("1")
                               + QStringLiteral("%1").arg(codigo, 8, 10, QLatin1Char('0')));
}

// The manifest's columns; the values of :1 to :14 in the order of the statement.
void insereMdfe(platform::db::Connection& c, const std::vector<QVariant>& valores)
{
    c.execute(QStringLiteral(
        "INSERT INTO korva_fis.mdfe (id_mdfe, codigo_empresa, numero_mdfe, serie, chave_acesso, situacao_mdfe, situacao_fechamento,"
        " emitente_id_entidade, tipo_ambiente, tipo_emitente, tipo_transportador, data_emissao, uf_carregamento_inicial,"
        " uf_descarregamento_final, total_quantidade_cte, total_quantidade_nfe, total_valor_mercadoria_transp,"
        " total_unidade_medida_carga, total_peso_bruto_carga, informacao_complementar, tipo_carga, produto_predominante,"
        " id_classificacao_fiscal, cep_inicial, cep_final, rntrc, sequencial_romaneio, id_cte_viagem, usuario_criacao, data_criacao,"
        " data_autorizacao, numero_protocolo, usuario_transmissao)"
        " VALUES (:1, 1, :2, 1, :3, :4, 'F', 7701, 2, 2, NULL, :5, 'MS', 'SP', :6, :7, :8, '01', :9, :10, 5,"
        " 'CONTRA FILE BOVINO RESFRIADO', 9601, '79002-000', '01503-000', '12345678', :11, NULL, 'KORVA', :5, :12, :13, :14)"),
              valores);
}

// Load 5001's invoices as authorised NF-e of company 1.
void mdfeNotasDoRomaneio(platform::db::Connection& c, const QDate& hoje, const QDateTime& agora)
{
    const struct {
        int id, saida;
        qint64 numero;
        const char* nome;
        double valor;
    } notas[] = {{58001, 8001, 15001, "FRIOS PAULISTA LTDA", 285000.55}, {58002, 8002, 15002, "CASA DE CARNES PAULISTA LTDA", 11200}};
    for (const auto& n : notas) {
        const QString chave = chaveEmpresa1MDFe(hoje, "55", 1, n.numero, n.id);
        c.execute(QStringLiteral("INSERT INTO korva_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, sequencial_nota, chave_acesso,"
                                 " situacao, forma_emissao, emitente, usuario_criacao, data_criacao, tipo_documento, data_emissao, serie,"
                                 " numero_documento, especie, origem, nome_dest, uf_dest, cidade_dest, valor_total, numero_protocolo,"
                                 " data_autorizacao) VALUES (:1, 1, :2, :3, 'A', 1, 1, 'KORVA', :4, 1, :4, '1', :5, 'NFE', 'S', :6, 'SP',"
                                 " 'SAO PAULO', :7, :8, :4)"),
                  {n.id, n.saida, chave, agora, n.numero, QString::fromLatin1(n.nome), n.valor,
                   QStringLiteral("150260005%1").arg(n.id)});
        c.execute(QStringLiteral("UPDATE korva_mat.nota_saida SET id_nota_fiscal = :1 WHERE sequencial_nota_saida = :2"), {n.id, n.saida});
    }
}

// Manifest 5801 (closed for typing, in typing) of load 5001 and manifest 5802 (authorised).
void mdfeManifestos(platform::db::Connection& c, const QDate& hoje, const QDateTime& agora)
{
    const QString chave5801 = chaveEmpresa1MDFe(hoje, "58", 1, 5801, 5801);
    const QString chave5802 = chaveEmpresa1MDFe(hoje, "58", 1, 5802, 5802);
    insereMdfe(c, {5801, 5801, chave5801, QStringLiteral("D"), agora, 0, 2, 296200.55, 10662.76,
                   QStringLiteral("Carga refrigerada entre -2 e 4 graus."), 5001, QVariant(), QVariant(), QVariant()});
    insereMdfe(c, {5802, 5802, chave5802, QStringLiteral("A"), agora.addDays(-1), 1, 0, 1850, 4200,
                   QStringLiteral("Carga do CT-e 7702."), QVariant(), agora.addDays(-1), QStringLiteral("958260000000580"),
                   QStringLiteral("KORVA")});
}

// Where the manifests load, the states on the way and where they unload, the documents
// carried, the seal, the trucks and their driver.
void mdfeLocaisDocumentosEVeiculos(platform::db::Connection& c)
{
    executaLinhas(c, {
        "INSERT INTO korva_fis.mdfe_local_carregamento (id_mdfe_local_carregamento, id_mdfe, municipio_codigo, municipio_nome)"
        " VALUES (5801, 5801, 5002704, 'CAMPO GRANDE')",
        "INSERT INTO korva_fis.mdfe_local_carregamento (id_mdfe_local_carregamento, id_mdfe, municipio_codigo, municipio_nome)"
        " VALUES (5802, 5802, 5002704, 'CAMPO GRANDE')",
        "INSERT INTO korva_fis.mdfe_uf_percurso (id_mdfe_uf_percurso, id_mdfe, uf) VALUES (5801, 5801, 'PR')",
        "INSERT INTO korva_fis.mdfe_documento (id_mdfe_documento, id_mdfe, modelo_tipo, id_nota_fiscal, municipio_descarregamento_id,"
        " valor_total_carga) VALUES (5801, 5801, 3, 58001, 3550308, 285000.55)",
        "INSERT INTO korva_fis.mdfe_documento (id_mdfe_documento, id_mdfe, modelo_tipo, id_nota_fiscal, municipio_descarregamento_id,"
        " valor_total_carga) VALUES (5802, 5801, 3, 58002, 3550308, 11200)",
        "INSERT INTO korva_fis.mdfe_documento (id_mdfe_documento, id_mdfe, modelo_tipo, id_cte, municipio_descarregamento_id,"
        " valor_total_carga) VALUES (5803, 5802, 1, 7702, 5002704, 1850)",
        "INSERT INTO korva_fis.mdfe_lacre (id_mdfe_lacre, id_mdfe, lacre) VALUES (5801, 5801, 'LC-058001')",
        "INSERT INTO korva_fis.mdfe_veiculo (id_mdfe_veiculo, id_mdfe, ordem, codigo, placa, tara, capacidade_kg, capacidade_m3,"
        " outro_proprietario, tipo_rodado, tipo_carroceria, uf) VALUES (5801, 5801, 1, '58', 'HTK2B45', 9200, 24000, 90, 0, '03', '02', 'MS')",
        "INSERT INTO korva_fis.mdfe_veiculo (id_mdfe_veiculo, id_mdfe, ordem, codigo, placa, tara, capacidade_kg, capacidade_m3,"
        " outro_proprietario, proprietario_tipo, proprietario_cpf_cnpj, proprietario_rntc, proprietario_nome, proprietario_ie,"
        " proprietario_uf, tipo_carroceria, uf) VALUES (5802, 5801, 2, '59', 'HTK3C56', 7000, 30000, 95, 1, 'J', '45723174000110',"
        " '7654321', 'TRANSPORTES RIO PARDO LTDA', '283111222', 'MS', '02', 'MS')",
        "INSERT INTO korva_fis.mdfe_veiculo (id_mdfe_veiculo, id_mdfe, ordem, codigo, placa, tara, capacidade_kg, capacidade_m3,"
        " outro_proprietario, tipo_rodado, tipo_carroceria, uf) VALUES (5803, 5802, 1, '58', 'HTK2B45', 9200, 24000, 90, 0, '03', '02', 'MS')",
        "INSERT INTO korva_fis.mdfe_motorista (id_mdfe_motorista, id_mdfe, id_entidade, nome, cpf) VALUES"
        " (5801, 5801, 2, 'MARIA APARECIDA DOS SANTOS', '11144477735')",
        "INSERT INTO korva_fis.mdfe_motorista (id_mdfe_motorista, id_mdfe, id_entidade, nome, cpf) VALUES"
        " (5802, 5802, 2, 'MARIA APARECIDA DOS SANTOS', '11144477735')",
    });
}

// Manifest 5801's insurance with its endorsement, and the freight paid in two instalments.
void mdfeSeguroEFrete(platform::db::Connection& c)
{
    executaLinhas(c, {
        "INSERT INTO korva_fis.mdfe_seguro (id_mdfe_seguro, id_mdfe, responsavel_seguro, cnpj_responsavel, nome_seguradora,"
        " cnpj_seguradora, numero_apolice) VALUES (5801, 5801, 1, '12345678000195', 'SEGURADORA CENTRO OESTE S/A', '61074175000138',"
        " 'AP-2026-0580')",
        "INSERT INTO korva_fis.mdfe_seguro_averbacao (id_mdfe_seguro_averbacao, id_mdfe_seguro, numero_averbacao) VALUES"
        " (5801, 5801, '0580100000000001')",
        "INSERT INTO korva_fis.mdfe_pagamento_frete (id_mdfe_pagamento_frete, id_mdfe, id_responsavel_pagamento, valor_contrato,"
        " tipo_pagamento, codigo_banco, agencia, digito_agencia) VALUES (5801, 5801, 4, 4800, 1, '1', '3344', '5')",
        "INSERT INTO korva_fis.mdfe_componentes_pag_frete (id_mdfe_componentes_pag_frete, id_mdfe_pagamento_frete, tipo_componente,"
        " valor_componente, descricao) VALUES (5801, 5801, 99, 4800, 'FRETE PESO')",
    });
}

// The carrier's e-mail of the loads: its flag, text and address; the company's sender.
void mdfeEmailTransportadora(platform::db::Connection& c)
{
    executaLinhas(c, {
        "INSERT INTO korva.auto_texto (id_auto_texto, id_processo_notificacao, assunto, mensagem) VALUES (58, 1,"
        " 'Carregamento <sequencial_romaneio> - <razao_social_empresa>', 'Prezada <razao_social_transportadora>, seguem as notas"
        " do romaneio <sequencial_romaneio> no veículo <placa_veiculo>:\r\n<lista_dados_notas>')",
        "UPDATE korva_ven.transportadora SET enviar_email_transportadora = 1, id_auto_texto = 58 WHERE sequencial_transportadora = 1",
        "INSERT INTO korva_ven.entidade_email (id_entidade_email, id_entidade, tipo_mail, email) VALUES"
        " (5801, 4, 'FA', 'expedicao@riopardo.com.br')",
        "UPDATE korva_fis.empresa SET mail_faturamento_saida = 'faturamento@valeverde.com.br' WHERE codigo_empresa = 1",
    });
}

// The technical notes of the manifest's newer fields, in force.
void mdfeNotasTecnicas(platform::db::Connection& c)
{
    executaLinhas(c, {
        "INSERT INTO korva_pdv.nota_tecnica_vigencia (nota_tecnica, versao, modelo, data_producao, data_homologacao)"
        " VALUES ('2021.001', '1.01', '58', DATE '2021-06-01', DATE '2021-04-01')",
        "INSERT INTO korva_pdv.nota_tecnica_vigencia (nota_tecnica, versao, modelo, data_producao, data_homologacao)"
        " VALUES ('2021.002', '1.02', '58', DATE '2021-10-04', DATE '2021-08-02')",
        "INSERT INTO korva_pdv.nota_tecnica_vigencia (nota_tecnica, versao, modelo, data_producao, data_homologacao)"
        " VALUES ('2022.001', '1', '58', DATE '2023-04-03', DATE '2023-02-01')",
    });
}

// The drivers a manifest may add: the employees of function 58.
void mdfeMotoristasDaFuncao(platform::db::Connection& c)
{
    executaLinhas(c, {
        "INSERT INTO korva_ven.entidade (id_entidade, nome, tipo_pessoa, cpf_cnpj, uf, cidade, ativa, codigo_entidade) VALUES"
        " (5801, 'JOSE CARLOS PEREIRA', 'F', '39053344705', 'MS', 'CAMPO GRANDE', 1, 5801)",
        "INSERT INTO korva_rh.funcionario (codigo_funcionario, nome, id_entidade, codigo_empresa, ativo, codigo_funcao) VALUES"
        " (58, 'JOSE CARLOS PEREIRA', 5801, 1, 1, 58)",
        "UPDATE korva_rh.funcionario SET codigo_funcao = 58 WHERE codigo_funcionario = 2",
        "UPDATE korva.config_korva SET codigo_funcao_motorista = 58",
    });
}

// Trip 7601 (CT-e 7601 and 7602): its truck burning diesel, issued by the Dourados branch,
// driven by employee 58, and a second fuelling order that fills the tank.
void mdfeViagem7601(platform::db::Connection& c)
{
    executaLinhas(c, {
        "INSERT INTO korva_fro.equipamento (codigo_equipamento, numero_placa, ativo_inativo, codigo_material) VALUES"
        " (5811, 'RTM5F81', 'A', 1021)",
        "UPDATE korva_fis.cte SET id_categoria_cte = 1 WHERE id_cte IN (7601, 7602)",
        "UPDATE korva_fis.cte_viagem SET codigo_veiculo = 5811, id_emitente = 7701 WHERE id_cte_viagem = 7601",
        "INSERT INTO korva_fis.cte_viagem_motorista (id_cte_viagem_motorista, id_cte_viagem, codigo_funcionario) VALUES (5811, 7601, 58)",
        "INSERT INTO korva_ven.entidade (id_entidade, nome, tipo_pessoa, cpf_cnpj, uf, cidade, ativa, codigo_entidade) VALUES"
        " (5811, 'MARCOS ANTONIO RIBEIRO', 'F', '52998224725', 'MS', 'DOURADOS', 1, 5811)",
        "UPDATE korva_mat.fornecedor SET cidade = 'DOURADOS' WHERE codigo_fornecedor = 7601",
        "UPDATE korva_fis.cte_viagem_abastecimento SET quantidade = 300, id_entidade_gerente = 5811"
        " WHERE id_cte_viagem_abastecimento = 7601",
        "INSERT INTO korva_fis.cte_viagem_abastecimento (id_cte_viagem_abastecimento, codigo_ordem_abastecimento, id_cte_viagem,"
        " codigo_fornecedor, completar_tanque, id_entidade_gerente) VALUES (5811, 7602, 7601, 7601, 1, 5811)",
    });
}

// The freight's two instalments of manifest 5801, and the key of the CT-e manifest 5802 carries.
void mdfeParcelasEChaveDoCTe(platform::db::Connection& c, const QDate& hoje)
{
    for (int i = 0; i < 2; ++i)
        c.execute(QStringLiteral("INSERT INTO korva_fis.mdfe_pagamento_prazo (id_mdfe_pagamento_prazo, id_mdfe_pagamento_frete,"
                                 " data_vencimento, valor_contrato) VALUES (:1, 5801, :2, 2400)"),
                  {5801 + i, hoje.addDays(15 * (i + 1))});
    const QString cte7702 = c.scalar(QStringLiteral("SELECT chave_acesso FROM korva_fis.cte WHERE id_cte = 7702")).toString();
    c.execute(QStringLiteral("UPDATE korva_fis.mdfe_documento SET chave_acesso = :1 WHERE id_mdfe_documento = 5803"), {cte7702});
}

// Trip 7711's manifest 5711, closed for typing and in typing, of the trip's CT-e 7704
// (also in typing): the MDF-e page shows it beside the trip.
void mdfeDaViagem7711(platform::db::Connection& c, const QDate& hoje, const QDateTime& agora)
{
    const QString chave5711 = chaveEmpresa1MDFe(hoje, "58", 1, 5711, 5711);
    const QString cte7704 = c.scalar(QStringLiteral("SELECT chave_acesso FROM korva_fis.cte WHERE id_cte = 7704")).toString();
    insereMdfe(c, {5711, 5711, chave5711, QStringLiteral("D"), agora, 1, 0, 1850, 4200,
                   QStringLiteral("Carga da viagem 7711."), QVariant(), QVariant(), QVariant(), QVariant()});
    c.execute(QStringLiteral("UPDATE korva_fis.mdfe SET id_cte_viagem = 7711 WHERE id_mdfe = 5711"));
    executaLinhas(c, {
        "INSERT INTO korva_fis.mdfe_local_carregamento (id_mdfe_local_carregamento, id_mdfe, municipio_codigo, municipio_nome)"
        " VALUES (5711, 5711, 5002704, 'CAMPO GRANDE')",
        "INSERT INTO korva_fis.mdfe_documento (id_mdfe_documento, id_mdfe, modelo_tipo, id_cte, municipio_descarregamento_id,"
        " valor_total_carga) VALUES (5711, 5711, 1, 7704, 3550308, 1850)",
        "INSERT INTO korva_fis.mdfe_veiculo (id_mdfe_veiculo, id_mdfe, ordem, codigo, placa, tara, capacidade_kg, capacidade_m3,"
        " outro_proprietario, tipo_rodado, tipo_carroceria, uf) VALUES (5711, 5711, 1, '58', 'HTK2B45', 9200, 24000, 90, 0, '03', '02', 'MS')",
        "INSERT INTO korva_fis.mdfe_motorista (id_mdfe_motorista, id_mdfe, id_entidade, nome, cpf) VALUES"
        " (5711, 5711, 2, 'MARIA APARECIDA DOS SANTOS', '11144477735')",
    });
    c.execute(QStringLiteral("UPDATE korva_fis.mdfe_documento SET chave_acesso = :1 WHERE id_mdfe_documento = 5711"), {cte7704});
}

// CT-e 5851, authorised like 7702 and issued by the transport firm 7601 (TRANSPORTES SERRA
// AZUL LTDA), whose freight letter 5851 carries a CIOT and an advance: its letter prints
// as a transport contract with the issuer's header, which the firm keeps only on letters
// with a CIOT. `korva-host --edoc cte:5851` → "Documentos" → "Carta Frete".
// Its trip 5851, subcontracted to the same outside firm, offers the letter among the transport
// documents.
void cteCartaComCiot(platform::db::Connection& c, const QDate& hoje)
{
    c.execute(QStringLiteral(
                  "INSERT INTO korva_fis.cte (id_cte, codigo_empresa, especie, serie, numero_documento, data_emissao, chave_acesso,"
                  " valor_prestacao_servico_total, valor_prestacao_serv_receber, situacao, id_entidade_remetente,"
                  " id_entidade_destinatario, id_entidade_tomador, tipo_cte, forma_emissao, tomador_papel, fechado, versao_modal,"
                  " id_categoria_cte, cct, cfop, natureza_operacao, tipo_impressao, tipo_ambiente, modal, tipo_servico, retira,"
                  " cidade_inicio, uf_inicio, cidade_fim, uf_fim, valor_total_carga, produto_predominante, icms_cst,"
                  " icms_base_calculo, icms_aliquota, icms_valor, mrodo_rntrc, data_autorizacao, numero_protocolo, arquivo_cte,"
                  " id_entidade_emitente, registro_ciot)"
                  " SELECT 5851, codigo_empresa, especie, serie, 5851, data_emissao, :1,"
                  " valor_prestacao_servico_total, valor_prestacao_serv_receber, situacao, id_entidade_remetente,"
                  " id_entidade_destinatario, id_entidade_tomador, tipo_cte, forma_emissao, tomador_papel, fechado, versao_modal,"
                  " id_categoria_cte, '00005851', cfop, natureza_operacao, tipo_impressao, tipo_ambiente, modal, tipo_servico, retira,"
                  " cidade_inicio, uf_inicio, cidade_fim, uf_fim, valor_total_carga, produto_predominante, icms_cst,"
                  " icms_base_calculo, icms_aliquota, icms_valor, mrodo_rntrc, data_autorizacao, '150260000585101', arquivo_cte,"
                  " 7601, '580000000051' FROM korva_fis.cte WHERE id_cte = 7702"),
              {chaveEmpresa1MDFe(hoje, "57", 1, 5851, 5851)});
    executaLinhas(c, {
        "INSERT INTO korva_fis.cte_veiculo (id_cte_veiculo, id_cte, codigo_interno, renavam, placa, tara, capacidade_kg,"
        " capacidade_m3, tipo_propriedade_veiculo, tipo_rodado, tipo_carroceria, uf) VALUES"
        " (5851, 5851, '58', '987654321', 'RTM5F81', 9200, '27000', 90, 'T', '03', '02', 'MS')",
        "INSERT INTO korva_fis.cte_motorista (id_cte_motorista, id_cte, nome, cpf) VALUES (5851, 5851, 'JOSE CARLOS PEREIRA', '390.533.447-05')",
        "INSERT INTO korva_fis.cte_carta_frete (sequencial_carta_frete, id_cte, valor_subcontratacao, valor_pedagio, valor_inss,"
        " valor_sest_senat, valor_irrf, valor_adiantamento) VALUES (5851, 5851, 2400, 120, 0, 0, 0, 800)",
        "INSERT INTO korva_fis.cte_viagem (id_cte_viagem, data_emissao, subcontratacao, subcontratado_id_entidade)"
        " VALUES (5851, TRUNC(SYSDATE), 1, 7601)",
        "INSERT INTO korva_fis.cte_viagem_pedido (id_cte_viagem_pedido, id_cte_viagem, id_cte) VALUES (5851, 5851, 5851)",
        "UPDATE korva_ven.parametros SET sequencial_transportadora = 7601, retirar_cabecalho_carta_frete = 1 WHERE codigo_empresa = 1",
    });
}

} // namespace

void edocMDFe(platform::db::Connection& c)
{
    const QDate hoje = QDate::currentDate();
    const QDateTime agora(hoje, QTime(8, 30, 0));
    mdfeNotasDoRomaneio(c, hoje, agora);
    mdfeManifestos(c, hoje, agora);
    mdfeLocaisDocumentosEVeiculos(c);
    mdfeSeguroEFrete(c);
    mdfeEmailTransportadora(c);
    mdfeNotasTecnicas(c);
    mdfeMotoristasDaFuncao(c);
    mdfeViagem7601(c);
    mdfeParcelasEChaveDoCTe(c, hoje);
    mdfeDaViagem7711(c, hoje, agora);
    cteCartaComCiot(c, hoje);
}

} // namespace bizdb::demo
