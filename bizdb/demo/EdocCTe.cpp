// Demo rows of the CT-e road of the fiscal-document manager: the CT-e company 1 issues as
// the carrier of its own loads (carrier 1 drives them).
//
// Roads: `korva-host --edoc cte:7701,7702,7703` → CT-e 7701 (closed, in typing: two NF-e and
// one paper invoice, a vehicle, a driver, insurance pending) starts ticked → "Envia" → the
// demo manager authorises it (green "Resultado" line) and the insurer's endorsement follows;
// CT-e 7702 is authorised with its freight letter and endorsed insurance; 7703 is a paper
// CT ("Conhecimento manual") that only prints. `--edoc viagem:7711` opens trip 7711 with its
// CT-e 7704 (by its order) and 7706 (named on the CT-e) in typing; company 2's CT-e 7707 on
// the same trip is of another issuer and stays out. CT-e 7705 (older layout) replaces 7702
// for another payer: the substitute's payer documents, a pick-up place and the destination
// state's ICMS share.
#include "bizdb/demo/Demo.h"

#include <QDate>
#include <QDateTime>
#include <QVariant>

namespace bizdb::demo {

namespace {

// The key of a CT-e company 1 issues in Mato Grosso do Sul (model 57).
QString chaveCTeEmpresa1(const QDate& emissao, int serie, qint64 numero, int codigo)
{
    // The parts are state 50, year and month, the 14-digit CNPJ, model 57, series, number,
    // emission form 1 and the numeric code: 2 + 4 + 14 + 2 + 3 + 9 + 1 + 8 = 43 digits. An access
    // key has 44, the last being a check digit, so completaChaveAcesso gets the key without it.
    // Series 1, number 7701 and code 4101 become 001, 000007701 and 00004101. The padding only
    // fills up and never cuts, so a number above nine digits would make the key too long.
    return completaChaveAcesso(QStringLiteral("50") + emissao.toString(QStringLiteral("yyMM")) + QStringLiteral("12345678000195")
                               + QStringLiteral("57") + QStringLiteral("%1").arg(serie, 3, 10, QLatin1Char('0'))
                               + QStringLiteral("%1").arg(numero, 9, 10, QLatin1Char('0')) + QStringLiteral("1")
                               + QStringLiteral("%1").arg(codigo, 8, 10, QLatin1Char('0')));
}

// The CT-e categories, the sender and the recipient of the loads with their billing e-mails, the
// freight components, the insurer (endorsing through its web service; password: the
// installation setting AVERBACAO_SENHA), the CT-e parameters and trip 7711, issued by the
// company's own carrier entity (its CNPJ).
void cteCadastros(platform::db::Connection& c)
{
    // Rows that others point to come first: entities before their e-mails and updates, materials
    // before the freight components that use them. The updates of company 1 and of its parameters
    // change something only if those rows already exist, and entity 7602, the issuer of the trip,
    // is not created here either. Entities 7701 and 7702 are used again by the later functions,
    // for the CT-e parties and for the recipient of the receipt invoices.
    executaLinhas(c, {
        "INSERT INTO korva_fis.categoria_cte (id_categoria_cte, descricao, documento_manual, documento_emitido_fora_sistema)"
        " VALUES (1, 'CT-e Rodoviário', 0, 0)",
        "INSERT INTO korva_fis.categoria_cte (id_categoria_cte, descricao, documento_manual, documento_emitido_fora_sistema)"
        " VALUES (2, 'Conhecimento manual', 1, 0)",
        "INSERT INTO korva_ven.entidade (id_entidade, nome, tipo_pessoa, cpf_cnpj, inscricao_estadual, uf, cidade, endereco, numero,"
        " bairro, cep, ativa) VALUES (7701, 'FRIGORIFICO VALE VERDE LTDA - FILIAL DOURADOS', 'J', '12345678000276', '283456789', 'MS',"
        " 'DOURADOS', 'RODOVIA BR 163', 'KM 256', 'ZONA RURAL', '79800000', 1)",
        "INSERT INTO korva_ven.entidade (id_entidade, nome, tipo_pessoa, cpf_cnpj, inscricao_estadual, uf, cidade, endereco, numero,"
        " bairro, cep, ativa) VALUES (7702, 'SUPERMERCADOS PANTANAL LTDA', 'J', '33444555000172', 'ISENTO', 'MS', 'CAMPO GRANDE',"
        " 'AVENIDA AFONSO PENA', '1500', 'CENTRO', '79002000', 1)",
        "INSERT INTO korva_ven.entidade_email (id_entidade_email, id_entidade, tipo_mail, email) VALUES"
        " (7701, 7701, 'FA', 'faturamento.dourados@valeverde.com.br')",
        "INSERT INTO korva_ven.entidade_email (id_entidade_email, id_entidade, tipo_mail, email) VALUES"
        " (7702, 7702, 'FA', 'fiscal@pantanal.com.br')",
        "INSERT INTO korva_mat.material (codigo_material, descricao, tipo_material) VALUES (7701, 'FRETE PESO', 'S')",
        "INSERT INTO korva_mat.material (codigo_material, descricao, tipo_material) VALUES (7702, 'PEDAGIO', 'S')",
        "INSERT INTO korva_fis.cte_componente_transporte (id_cte_componente_transporte, codigo_material) VALUES (7701, 7701)",
        "INSERT INTO korva_fis.cte_componente_transporte (id_cte_componente_transporte, codigo_material) VALUES (7702, 7702)",
        "INSERT INTO korva_fis.seguradora (id_seguradora, nome, cnpj, utiliza_webservice, usuario_webservice, senha_webservice,"
        " codigo_atm, bo_enviar_averbacao_pendente, numero_dia_envio) VALUES (7701, 'SEGURADORA CENTRO OESTE S/A',"
        " '61074175000138', 1, 'valeverde', 'AVERBACAO_SENHA', '77001', 1, 30)",
        "UPDATE korva_nfe.parametros SET versao_cte_modal = '4.00', cnpj_resp_tecnico = '12345678000195',"
        " nome_resp_tecnico = 'SUPORTE KORVA', email_resp_tecnico = 'suporte@valeverde.com.br', fone_resp_tecnico = '6733334444'"
        " WHERE codigo_empresa = 1",
        "INSERT INTO korva_fis.parametros_usuario_2via (usuario) VALUES ('KORVA')",
        // The parties' trade names, address complements and the recipient's SUFRAMA number.
        "UPDATE korva_fis.empresa SET complemento = 'BLOCO ADMINISTRATIVO' WHERE codigo_empresa = 1",
        "UPDATE korva_ven.entidade SET nome_fantasia = 'VV DOURADOS', complemento = 'GALPAO 2' WHERE id_entidade = 7701",
        "UPDATE korva_ven.entidade SET complemento = 'SALA 3', inscricao_suframa = '20.040.123-4' WHERE id_entidade = 7702",
        // Both are ICMS contributors: the sender with its registration (taker indicator 1), the
        // recipient exempt from it (2).
        "UPDATE korva_ven.entidade SET naocontribuinte_icms = 0 WHERE id_entidade IN (7701, 7702)",
        "INSERT INTO korva_fis.cte_viagem (id_cte_viagem, data_emissao, subcontratacao, id_emitente) VALUES (7711, TRUNC(SYSDATE), 0, 7602)",
    });
}

// CT-e 7701 (typing), 7702 (authorised), 7703 (a paper CT), 7704 and 7706 (typing) of company 1,
// each with its service component, load, vehicle and driver.
void cteDaEmpresa1(platform::db::Connection& c, const QDate& hoje)
{
    // Holds just what differs from one CT-e to the next; all other columns are literals in the
    // insert below and so are the same for the five documents.
    struct CTeDemo {
        qint64 id, numero;
        // "D" is a document still in typing and "A" an authorised one. The insert below tests for
        // "A" to decide whether the authorisation columns are filled.
        const char* situacao;
        // Points to a category from cteCadastros: 1 is the electronic CT-e, 2 the one flagged as a
        // manual document.
        int categoria;
        const char* especie;
    };
    // Numbers 7705 and 7707 are left out on purpose of this list, since cteSubstituto and
    // cteCartaFreteEViagem insert them with other columns; adding them here would create the same
    // ids twice.
    const CTeDemo ctes[] = {{7701, 7701, "D", 1, "CTe"}, {7702, 7702, "A", 1, "CTe"}, {7703, 7703, "D", 2, "CT"}, {7704, 7704, "D", 1, "CTe"},
                            {7706, 7706, "D", 1, "CTe"}};
    // Each pass writes the CT-e first and then its five dependent rows, which carry its id.
    for (const CTeDemo& d : ctes) {
        // The numeric code is 4100 plus the last two digits of the id, so 7702 gives 4102; it goes
        // into the key and, padded to 00004102, into cct, and both must stay equal. Date, protocol
        // and XML are bound as null unless the situation is "A", so a CT-e in typing shows no
        // trace of authorisation. The XML repeats the key stored in chave_acesso. The tax fits its
        // base: 12% of 1850 is 222.
        c.execute(QStringLiteral(
                      "INSERT INTO korva_fis.cte (id_cte, codigo_empresa, especie, serie, numero_documento, data_emissao, chave_acesso,"
                      " valor_prestacao_servico_total, valor_prestacao_serv_receber, situacao, id_entidade_remetente,"
                      " id_entidade_destinatario, id_entidade_tomador, tipo_cte, forma_emissao, tomador_papel, fechado, versao_modal,"
                      " id_categoria_cte, cct, cfop, natureza_operacao, tipo_impressao, tipo_ambiente, modal, tipo_servico, retira,"
                      " cidade_inicio, uf_inicio, cidade_fim, uf_fim, valor_total_carga, produto_predominante, icms_cst,"
                      " icms_base_calculo, icms_aliquota, icms_valor, mrodo_rntrc, data_autorizacao, numero_protocolo, arquivo_cte)"
                      " VALUES (:1, 1, :2, 1, :3, TRUNC(SYSDATE), :4, 1850, 1850, :5, 7701, 7702, 7701, 0, 1, 0, 1, '4.00', :6,"
                      " :7, '5353', 'PRESTACAO DE SERVICO DE TRANSPORTE', 1, 2, '01', 0, 1, 'DOURADOS', 'MS', 'CAMPO GRANDE', 'MS',"
                      " 98500, 'CARNE BOVINA CONGELADA', '00', 1850, 12, 222, '45723174', :8, :9, :10)"),
                  {d.id, QString::fromLatin1(d.especie), d.numero, chaveCTeEmpresa1(hoje, 1, d.numero, 4100 + int(d.id % 100)),
                   QString::fromLatin1(d.situacao), d.categoria, QStringLiteral("%1").arg(4100 + int(d.id % 100), 8, 10, QLatin1Char('0')),
                   QString::fromLatin1(d.situacao) == QLatin1String("A") ? QVariant(QDateTime(hoje, QTime(9, 30))) : QVariant(),
                   QString::fromLatin1(d.situacao) == QLatin1String("A") ? QVariant(QStringLiteral("150260000777001")) : QVariant(),
                   QString::fromLatin1(d.situacao) == QLatin1String("A")
                       ? QVariant(QStringLiteral("<cteProc versao=\"4.00\"><CTe><infCte Id=\"CTe%1\"/></CTe></cteProc>")
                                      .arg(chaveCTeEmpresa1(hoje, 1, d.numero, 4100 + int(d.id % 100))))
                       : QVariant()});
        // Component ids are the CT-e id times ten plus a position, so 7701 gets 77011 and 77012.
        // That keeps them apart between CT-e and leaves 77051 free for cteSubstituto.
        c.execute(QStringLiteral("INSERT INTO korva_fis.cte_servico_componente (id_cte_servico_componente, id_cte,"
                                 " id_cte_componente_transporte, valor) VALUES (:1, :2, 7701, 1750)"),
                  {d.id * 10 + 1, d.id});
        // The toll of 100 and the freight of 1750 above add up to the 1850 stored as the total of
        // the service. Change one of the three and the others must follow.
        c.execute(QStringLiteral("INSERT INTO korva_fis.cte_servico_componente (id_cte_servico_componente, id_cte,"
                                 " id_cte_componente_transporte, valor) VALUES (:1, :2, 7702, 100)"),
                  {d.id * 10 + 2, d.id});
        // One load per CT-e, so the CT-e id can serve as the row's own id as well; the same holds
        // for the vehicle and the driver below.
        c.execute(QStringLiteral("INSERT INTO korva_fis.cte_carga (id_cte_carga, id_cte, codigo_unidade, tipo_medida, quantidade)"
                                 " VALUES (:1, :2, '01', 'PESO BRUTO', 24500)"),
                  {d.id, d.id});
        // The load of 24500 stays below the vehicle's capacity of 27000. That capacity is passed
        // as text, while the tare and the volume are numbers.
        c.execute(QStringLiteral("INSERT INTO korva_fis.cte_veiculo (id_cte_veiculo, id_cte, codigo_interno, renavam, placa, tara,"
                                 " capacidade_kg, capacidade_m3, tipo_propriedade_veiculo, tipo_rodado, tipo_carroceria, uf)"
                                 " VALUES (:1, :2, '12', '123456789', 'HSK1A23', 8200, '27000', 90, 'P', '00', '02', 'MS')"),
                  {d.id, d.id});
        // The CPF is stored with its punctuation, unlike the entities' tax numbers, which are
        // plain digits, so a reader of this column has to cope with dots and a dash.
        c.execute(QStringLiteral("INSERT INTO korva_fis.cte_motorista (id_cte_motorista, id_cte, nome, cpf)"
                                 " VALUES (:1, :2, 'JOAO CARLOS PEREIRA', '529.982.247-25')"),
                  {d.id, d.id});
    }
}

// CT-e 7701 carries two NF-e and one paper invoice; its insurance waits for endorsement, that
// of 7702 is endorsed.
void cteDocumentosESeguros(platform::db::Connection& c)
{
    // An electronic invoice is identified by its key alone, so series, number and values stay
    // empty. The key is written out with all 44 digits, its year and month fixed at 2612, and it
    // carries the CNPJ of sender 7701.
    c.execute(QStringLiteral("INSERT INTO korva_fis.cte_documento (id_cte_documento, id_cte, modelo, nfe_chave_acesso) VALUES"
                             " (7701, 7701, 55, '50261212345678000276550010000912341000091234')"));
    c.execute(QStringLiteral("INSERT INTO korva_fis.cte_documento (id_cte_documento, id_cte, modelo, nfe_chave_acesso) VALUES"
                             " (7702, 7701, 55, '50261212345678000276550010000912351000091235')"));
    // A paper invoice has no key, so this row gives series, number, date and values instead. The
    // first 7703 is the id of the document row and has nothing to do with CT-e 7703; all three
    // documents belong to CT-e 7701.
    c.execute(QStringLiteral("INSERT INTO korva_fis.cte_documento (id_cte_documento, id_cte, modelo, serie, numero, data_emissao,"
                             " valor_base_icms, valor_icms, valor_produtos, valor_nota, cfop) VALUES"
                             " (7703, 7701, 1, '1', '4512', TRUNC(SYSDATE) - 1, 0, 0, 3200, 3200, '5101')"));
    // Three values serve four placeholders because :1 is used twice, as the row's id and as the
    // CT-e. Only 7702 gets an endorsement number together with situation "A"; 7701 and 7704 get
    // null and "P". CT-e 7703 and 7706 have no insurance row at all. The insured 98500 equals the
    // load value stored on the CT-e.
    for (qint64 id : {7701, 7702, 7704})
        c.execute(QStringLiteral("INSERT INTO korva_fis.cte_seguro (id_cte_seguro, id_cte, id_seguradora, responsavel_seguro,"
                                 " numero_apolice, numero_averbacao, valor_carga, situacao_averbacao) VALUES (:1, :1, 7701, 4,"
                                 " 'AP-2026-0771', :2, 98500, :3)"),
                  {id, id == 7702 ? QVariant(QStringLiteral("AV77020001")) : QVariant(), id == 7702 ? QStringLiteral("A") : QStringLiteral("P")});
}

// The authorised CT-e's freight letter (never printed yet); CT-e 7704 travels on trip 7711 by
// its order, 7706 without one; CT-e 7707, of company 2, names the same trip but another
// issuer, so the trip page leaves it out.
void cteCartaFreteEViagem(platform::db::Connection& c, const QDate& hoje)
{
    // The toll of 100 repeats the toll component of CT-e 7702; subcontracting and the withheld
    // taxes are zero.
    c.execute(QStringLiteral("INSERT INTO korva_fis.cte_carta_frete (sequencial_carta_frete, id_cte, valor_subcontratacao, valor_pedagio,"
                             " valor_inss, valor_sest_senat, valor_irrf) VALUES (7702, 7702, 0, 100, 0, 0, 0)"));
    // This link is the only tie between CT-e 7704 and the trip, as its own id_cte_viagem column
    // stays empty. A query on that column alone would miss it.
    c.execute(QStringLiteral("INSERT INTO korva_fis.cte_viagem_pedido (id_cte_viagem_pedido, id_cte_viagem, id_cte) VALUES (7711, 7711, 7704)"));
    // The opposite case: the trip is named on the CT-e and no link row exists. The row must
    // already have been inserted by cteDaEmpresa1, otherwise the update matches nothing and 7706
    // quietly stays off the trip.
    c.execute(QStringLiteral("UPDATE korva_fis.cte SET id_cte_viagem = 7711 WHERE id_cte = 7706"));
    // The key is put together by hand because chaveCTeEmpresa1 has the state and CNPJ of company 1
    // built in. The literal tail holds model 57, series 001, number 000007707, emission form 1 and
    // code 00004107, which again makes 43 digits before completion. This CT-e gets no components,
    // load, vehicle or driver.
    c.execute(QStringLiteral("INSERT INTO korva_fis.cte (id_cte, codigo_empresa, especie, serie, numero_documento, data_emissao,"
                             " chave_acesso, valor_prestacao_servico_total, valor_total_carga, situacao, id_entidade_remetente,"
                             " id_entidade_destinatario, id_entidade_tomador, fechado, versao_modal, id_categoria_cte, id_cte_viagem)"
                             " VALUES (7707, 2, 'CTe', 1, 7707, TRUNC(SYSDATE), :1, 1200, 64000, 'D', 7701, 7702, 7701, 1, '4.00', 1, 7711)"),
              {completaChaveAcesso(QStringLiteral("51") + hoje.toString(QStringLiteral("yyMM")) + QStringLiteral("98765432000198")
                                   + QStringLiteral("57001000007707100004107"))});
}

// CT-e 7705 (older layout, typing): it replaces CT-e 7702 for another payer, a contributor
// whose own NF-e and paper invoice it names; the load is picked up at the payer's
// warehouse and the destination state gets its ICMS share.
void cteSubstituto(platform::db::Connection& c, const QDate& hoje)
{
    // Entity 7705 is the new payer and 7706 its warehouse, which share the first eight digits of
    // the CNPJ. The two updates stand last because they change rows inserted just above them.
    executaLinhas(c, {
        "INSERT INTO korva_ven.entidade (id_entidade, nome, tipo_pessoa, cpf_cnpj, inscricao_estadual, uf, cidade, endereco, numero,"
        " bairro, cep, fone, email, codigo_pais, ativa) VALUES (7705, 'DISTRIBUIDORA CERRADO ALIMENTOS LTDA', 'J', '44555666000181',"
        " '284112233', 'MS', 'CAMPO GRANDE', 'RUA DOM AQUINO', '820', 'CENTRO', '79002180', '(67) 3321-4455',"
        " 'fiscal@cerradoalimentos.com.br', 55, 1)",
        "INSERT INTO korva_ven.entidade (id_entidade, nome, tipo_pessoa, cpf_cnpj, inscricao_estadual, uf, cidade, endereco, numero,"
        " bairro, cep, ativa) VALUES (7706, 'ARMAZEM CERRADO - DEPOSITO DOURADOS', 'J', '44555666000262', '284112241', 'MS', 'DOURADOS',"
        " 'AVENIDA MARCELINO PIRES', '4100', 'JARDIM CLIMAX', '79830000', 1)",
        "INSERT INTO korva_ven.entidade_email (id_entidade_email, id_entidade, tipo_mail, email) VALUES"
        " (7705, 7705, 'FA', 'fiscal@cerradoalimentos.com.br')",
        "UPDATE korva_ven.entidade SET nome_fantasia = 'CERRADO ALIMENTOS', complemento = 'LOJA 1' WHERE id_entidade = 7705",
        "UPDATE korva_ven.entidade SET complemento = 'PATIO DE CARGA' WHERE id_entidade = 7706",
    });
    // The key of the replaced CT-e is computed again instead of being read from the table. It
    // matches the stored one only with the same date, series 1 and code 4102, which is 4100 plus
    // the last two digits of 7702 as in cteDaEmpresa1. Change the rule there and this reference
    // points to no document.
    const QString chave7702 = chaveCTeEmpresa1(hoje, 1, 7702, 4102);
    // Bind :2 fills both the replaced and the referenced key. The payer role is 4, where the other
    // CT-e have 0 with the sender paying, because payer 7705 is neither sender nor recipient.
    // Entity 7706 is both dispatcher and pick-up place. The destination share is 17 - 12 = 5% of
    // 1850, or 92.5, and with a split of 100 the state of origin gets 0; the poverty fund takes
    // 2%, or 37. The literal '00004105' must equal the code 4105 used in the key.
    c.execute(QStringLiteral(
                  "INSERT INTO korva_fis.cte (id_cte, codigo_empresa, especie, serie, numero_documento, data_emissao, chave_acesso,"
                  " valor_prestacao_servico_total, valor_prestacao_serv_receber, situacao, id_entidade_remetente,"
                  " id_entidade_destinatario, id_entidade_tomador, id_entidade_expedidor, tipo_cte, forma_emissao, tomador_papel,"
                  " fechado, versao_modal, id_categoria_cte, cct, cfop, natureza_operacao, forma_pagamento, tipo_impressao,"
                  " tipo_ambiente, modal, tipo_servico, retira, cidade_inicio, uf_inicio, cidade_fim, uf_fim, valor_total_carga,"
                  " produto_predominante, icms_cst, icms_base_calculo, icms_aliquota, icms_valor, mrodo_rntrc, id_cte_substituido,"
                  " ctesub_ch_acesso_cte_original, chave_acesso_referenciado, retirada_diferente, id_entidade_retirada,"
                  " ctesub_tomador_icms, ctesub_chv_nfe_emitido_tomador, ctesub_ch_acesso_nfe_tomador, ctesub_inf_nfe_cte_tomador,"
                  " ctesub_cnpj_documento, ctesub_modelo_documento, ctesub_serie_documento, ctesub_numero_documento,"
                  " ctesub_valor_documento, ctesub_data_emissao, mrodo_data_previsao_entrega, mrodo_lotacao, registro_ciot,"
                  " mrodo_motorista_nome, mrodo_cpf, difa_valor_bc_uf_destino, difa_aliquota_uf_destino,"
                  " difa_aliquota_interestadual, difa_perc_partilha, difa_valor_icms_uf_destino, difa_valor_icms_uf_inicio,"
                  " difa_perc_fcp_uf_destino, difa_valor_fcp_uf_destino)"
                  " VALUES (7705, 1, 'CTe', 1, 7705, TRUNC(SYSDATE), :1, 1850, 1850, 'D', 7701, 7702, 7705, 7706, 3, 1, 4, 1, '2.00', 1,"
                  " '00004105', '5353', 'PRESTACAO DE SERVICO DE TRANSPORTE', 1, 1, 2, '01', 0, 1, 'DOURADOS', 'MS', 'CAMPO GRANDE', 'MS',"
                  " 98500, 'CARNE BOVINA CONGELADA', '00', 1850, 12, 222, '45723174', 7702, :2, :2, 1, 7706, 1, 1,"
                  " '50261244555666000181550010000033211000033210', 1, '44.555.666/0001-81', '01', '1', '3321', 4350,"
                  " TRUNC(SYSDATE) - 2, TRUNC(SYSDATE) + 1, 1, '123456789012', 'JOAO CARLOS PEREIRA', '529.982.247-25', 1850, '17.00',"
                  " 12, 100, 92.5, 0, 2, 37)"),
              {chaveCTeEmpresa1(hoje, 1, 7705, 4105), chave7702});
    // A single freight component covers the whole 1850, so there is no toll row here. The id
    // follows the same rule as in cteDaEmpresa1: 7705 x 10 + 1.
    c.execute(QStringLiteral("INSERT INTO korva_fis.cte_servico_componente (id_cte_servico_componente, id_cte,"
                             " id_cte_componente_transporte, valor) VALUES (77051, 7705, 7701, 1850)"));
    c.execute(QStringLiteral("INSERT INTO korva_fis.cte_carga (id_cte_carga, id_cte, codigo_unidade, tipo_medida, quantidade)"
                             " VALUES (7705, 7705, '01', 'PESO BRUTO', 24500)"));
    // The vehicle has its own row, but the driver does not: name and CPF stand on the CT-e itself,
    // in the mrodo_ columns, and no cte_motorista row is written for 7705.
    c.execute(QStringLiteral("INSERT INTO korva_fis.cte_veiculo (id_cte_veiculo, id_cte, codigo_interno, renavam, placa, tara,"
                             " capacidade_kg, capacidade_m3, tipo_propriedade_veiculo, tipo_rodado, tipo_carroceria, uf)"
                             " VALUES (7705, 7705, '12', '123456789', 'HSK1A23', 8200, '27000', 90, 'P', '00', '02', 'MS')"));
    // This is the same paper invoice that the ctesub_ columns name: series 1, number 3321, value
    // 4350, issued two days ago. The two places are filled separately and have to be kept equal by
    // hand.
    c.execute(QStringLiteral("INSERT INTO korva_fis.cte_documento (id_cte_documento, id_cte, modelo, serie, numero, data_emissao,"
                             " valor_base_icms, valor_icms, valor_produtos, valor_nota, cfop) VALUES"
                             " (7705, 7705, 1, '1', '3321', TRUNC(SYSDATE) - 2, 0, 0, 4350, 4350, '5101')"));
}

// Delivery receipts ("Comprovantes" on the NF-e page): NF-e 7741 (authorised, 27 item lines:
// three pages of two copies, totals on the third; two receivable titles; its order's boxes
// carry the slaughter traceability), NF-e 7742 not yet sent (situation D) of an order category
// that generates documents without fiscal value (receipt allowed), NF-e 7743 not yet sent of a
// plain order (refused). `korva-host --edoc nfe:7741` → "Comprovantes".
void comprovantesEntrega(platform::db::Connection& c, const QDate& hoje)
{
    // The last column of the category is what separates invoices 7742 and 7743 later: both are
    // unsent, but only the order of 7742 falls in the category where it is 1.
    executaLinhas(c, {
        "INSERT INTO korva_ven.categoria_pedido (sequencial_categoria_pedido, descricao, gera_doc_sem_validade_fiscal)"
        " VALUES (7741, 'VENDA ENTREGA PROPRIA', 0)",
        "INSERT INTO korva_ven.categoria_pedido (sequencial_categoria_pedido, descricao, gera_doc_sem_validade_fiscal)"
        " VALUES (7742, 'PEDIDO SEM VALIDADE FISCAL', 1)",
        "INSERT INTO korva_ven.produto (sequencial_produto, codigo_produto, descricao) VALUES (7741, 7741, 'CONTRA FILE BOVINO RESFRIADO')",
    });
    // One id serves for the electronic invoice, the order and the outgoing invoice alike, which
    // keeps the links between the three tables easy to follow.
    struct NotaComprovante {
        qint64 id;
        const char* situacao;
        // categoria is the category of the order, not of the invoice, and itens sets the number of
        // item lines and with it the total, the weight and the volumes.
        int categoria, itens;
    };
    const NotaComprovante notas[] = {{7741, "A", 7741, 27}, {7742, "D", 7742, 3}, {7743, "D", 7741, 2}};
    for (const NotaComprovante& n : notas) {
        // Summed up from the lines so that the header always agrees with them: 27 lines give 2700
        // + 378 = 3078, three give 306 and two give 203. The header can therefore only be written
        // after the item loop.
        double total = 0;
        for (int i = 1; i <= n.itens; ++i) {
            // Each line gets its own value, 101, 102 and so on, so lines of the same product can
            // be told apart on the printed pages. With a fixed quantity of 10, the unit price is a
            // tenth of it: 10.1 for the first line.
            const double valor = 100.0 + i;
            total += valor;
            // The line id is the invoice id times 100 plus the line number, 774101 to 774127 for
            // the first invoice. Above 100 lines the ids would run into those of the next invoice.
            c.execute(QStringLiteral("INSERT INTO korva_nfe.item_nota (id_item_nota, id_nota_fiscal, numero_item, codigo_produto, descricao,"
                                     " unidade, quantidade, valor_unitario, valor_total, cfop) VALUES (:1, :2, :3, '7741',"
                                     " 'CONTRA FILE BOVINO RESFRIADO', 'KG', 10, :4, :5, '5101')"),
                      {n.id * 100 + i, n.id, i, valor / 10, valor});
        }
        // Bind :1 is the id, the sequence and the document number at once, and :3 fills both the
        // product value and the total, as there are no charges on top. The recipient is entity
        // 7702 from cteCadastros, with its name and address data copied into the row. The access
        // key is left empty here.
        c.execute(QStringLiteral("INSERT INTO korva_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, sequencial_nota, situacao, forma_emissao,"
                                 " emitente, tipo_documento, data_emissao, data_criacao, serie, numero_documento, especie, origem,"
                                 " id_entidade_dest, nome_dest, cnpj_dest, uf_dest, cidade_dest, valor_produtos, valor_total)"
                                 " VALUES (:1, 1, :1, :2, 1, 0, 1, TRUNC(SYSDATE), SYSDATE, '1', :1, 'NFE', 'F', 7702,"
                                 " 'SUPERMERCADOS PANTANAL LTDA', '33444555000172', 'MS', 'CAMPO GRANDE', :3, :3)"),
                  {n.id, QString::fromLatin1(n.situacao), total});
        // The invoice itself does not hold the category; it is reached through this order, so an
        // invoice without one could not be judged by it.
        c.execute(QStringLiteral("INSERT INTO korva_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, situacao,"
                                 " sequencial_categoria_pedido) VALUES (:1, :1, 1, 'F', :2)"),
                  {n.id, n.categoria});
        // This row joins the other two, naming both the order and the electronic invoice. Gross
        // weight is 10.5 per line against a net quantity of 10, so 27 lines weigh 283.5 gross,
        // with one volume counted per line.
        c.execute(QStringLiteral("INSERT INTO korva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, serie, especie,"
                                 " sequencial_pedido, id_nota_fiscal, valor_total, peso_bruto, quantidade_volumes, placa_veiculo)"
                                 " VALUES (:1, 1, :1, '1', 'NFE', :1, :1, :2, :3, :4, 'HSK1A23')"),
                  {n.id, total, n.itens * 10.5, n.itens});
    }
    // Only the authorised invoice gets a key; 7742 and 7743 keep none. The literal part holds the
    // CNPJ, model 55, series 001, number 000007741, emission form 1 and code 00007741, so
    // completaChaveAcesso again receives 43 digits.
    c.execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET chave_acesso = :1 WHERE id_nota_fiscal = 7741"),
              {completaChaveAcesso(QStringLiteral("50") + hoje.toString(QStringLiteral("yyMM"))
                                   + QStringLiteral("1234567800019555001000007741100007741"))});
}

// The receipt NF-e's two receivable titles, its order's item and the boxes that carry the
// slaughter traceability.
void comprovantesTitulosECaixas(platform::db::Connection& c)
{
    // The counter drives the whole title: 1 gives id 7741, number 7741/1 and 30 days to pay, 2
    // gives id 7742, number 7741/2 and 60 days.
    for (int t : {1, 2}) {
        c.execute(QStringLiteral("INSERT INTO korva_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, codigo_cliente,"
                                 " numero_titulo, parcela, data_emissao, data_vencimento, valor) VALUES (:1, 1, 7702, :2, :3,"
                                 " TRUNC(SYSDATE), TRUNC(SYSDATE) + :4, 1552.50)"),
                  {7740 + t, QStringLiteral("7741/%1").arg(t), QString::number(t), 30 * t});
        // Ties the title to the outgoing invoice and to its order. Both titles belong to invoice
        // 7741, so title 7742 must not be mistaken for one of invoice 7742.
        c.execute(QStringLiteral("INSERT INTO korva_fin.relacionamento_titulo_receber (sequencial_titulo_receber, sequencial_nota_saida,"
                                 " sequencial_pedido) VALUES (:1, 7741, 7741)"),
                  {7740 + t});
    }
    // The 270 ordered equals the 27 invoice lines of 10 and also the two boxes of 135 below; the
    // three figures have to change together.
    c.execute(QStringLiteral("INSERT INTO korva_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade)"
                             " VALUES (7741, 7741, 7741, 270)"));
    // The boxes are numbered CX774101 and CX774102. The loop below builds the same numbers again,
    // so both format strings must stay alike.
    for (int b : {1, 2})
        c.execute(QStringLiteral("INSERT INTO korva_ven.item_pedido_lote (id_item_pedido_lote, sequencial_item_pedido, peso, numero_caixa)"
                                 " VALUES (:1, 7741, 135, :2)"),
                  {7740 + b, QStringLiteral("CX77410%1").arg(b)});
    // The slaughter data hangs on the box, not on the invoice: it is found from the order item
    // through its boxes, by the shared id and box number. Slaughter lies one day before
    // production, four and three days ago, and the validity runs 60 days from today.
    for (int b : {1, 2})
        c.execute(QStringLiteral("INSERT INTO korva_pcp.lote_entrada (id_lote_entrada, id_item_pedido_lote, sequencial_produto,"
                                 " numero_caixa, data_producao, data_validade, data_abate, codigo_sif) VALUES (:1, :1, 7741, :2,"
                                 " TRUNC(SYSDATE) - 3, TRUNC(SYSDATE) + 60, TRUNC(SYSDATE) - 4, '1234')"),
                  {7740 + b, QStringLiteral("CX77410%1").arg(b)});
}

} // namespace

// Runs the steps in the order their rows depend on each other, and expects company 1, its
// parameters and the carrier entity to be there already. The ids are fixed, so a second run would
// insert the same ones again.
void edocCTe(platform::db::Connection& c)
{
    // Taken once and handed on, so that all keys carry the same year and month. Asking again in
    // each step could, around midnight at the end of a month, give the substitute a different key
    // for CT-e 7702 than the stored one.
    const QDate hoje = QDate::currentDate();
    cteCadastros(c);
    // Must come before the next two steps: they add documents, insurance and the freight letter to
    // these CT-e, and one of them updates 7706.
    cteDaEmpresa1(c, hoje);
    cteDocumentosESeguros(c);
    cteCartaFreteEViagem(c, hoje);
    cteSubstituto(c, hoje);
    comprovantesEntrega(c, hoje);
    // Comes last because the titles, the order item and the boxes all refer to order and invoice
    // 7741, which the step before creates along with the product.
    comprovantesTitulosECaixas(c);
}

} // namespace bizdb::demo
