-- Version 12, from version 11: whether an entity is an ICMS contributor
-- (korva_ven.entidade.naocontribuinte_icms), which a CT-e's taker indicator follows, and the
-- CT-e view made again with the flag of each party. Stored entities keep an empty flag and are
-- read by their state registration as before. Then the document manager's names of the
-- manager settings and of the insurer's web-service columns. Described in their schema files.

ALTER TABLE korva_ven.entidade ADD (naocontribuinte_icms NUMBER(1));

-- The names the document manager's statements give to columns this schema keeps under others,
-- computed from them (never written): the manager's settings (korva_nfe.parametros.edoc_host,
-- edoc_porta, edoc_grupo, edoc_usuario, edoc_senha: its xml_ columns) and the insurer's
-- web-service flag, user and password (korva_fis.seguradora.utiliza_web_service,
-- usuario_web_service, senha_web_service).
ALTER TABLE korva_nfe.parametros ADD (edoc_host VARCHAR2(200) GENERATED ALWAYS AS (xml_host) VIRTUAL);
ALTER TABLE korva_nfe.parametros ADD (edoc_porta VARCHAR2(10) GENERATED ALWAYS AS (xml_porta) VIRTUAL);
ALTER TABLE korva_nfe.parametros ADD (edoc_grupo VARCHAR2(60) GENERATED ALWAYS AS (xml_grupo) VIRTUAL);
ALTER TABLE korva_nfe.parametros ADD (edoc_usuario VARCHAR2(60) GENERATED ALWAYS AS (xml_usuario) VIRTUAL);
ALTER TABLE korva_nfe.parametros ADD (edoc_senha VARCHAR2(60) GENERATED ALWAYS AS (xml_senha) VIRTUAL);
ALTER TABLE korva_fis.seguradora ADD (utiliza_web_service NUMBER(1) GENERATED ALWAYS AS (utiliza_webservice) VIRTUAL);
ALTER TABLE korva_fis.seguradora ADD (usuario_web_service VARCHAR2(60) GENERATED ALWAYS AS (usuario_webservice) VIRTUAL);
ALTER TABLE korva_fis.seguradora ADD (senha_web_service VARCHAR2(60) GENERATED ALWAYS AS (senha_webservice) VIRTUAL);

DROP VIEW korva_fis.v_cte;

CREATE VIEW korva_fis.v_cte AS
SELECT c.id_cte, c.codigo_empresa, c.chave_acesso, c.versao_modal, c.tipo_cte, c.tipo_servico, c.modal,
       SUBSTR(c.chave_acesso, 44, 1) chave_acesso_dv, c.cct, c.cfop, c.natureza_operacao cfop_descricao,
       c.forma_pagamento, '57' modelo_documento_fiscal, c.serie, c.numero_documento,
       TO_CHAR(c.data_emissao, 'YYYY-MM-DD') || 'T' || TO_CHAR(c.data_emissao, 'HH24:MI:SS') data_emissao_formatada,
       NVL(es.fuso_horario, '-04:00') fuso_horario, c.tipo_impressao, NVL(c.forma_emissao, 1) forma_emissao,
       c.tipo_ambiente, '0' processo_emissao_cte, 'KORVA 1.0' processo_emissao_cte_versao, c.retira,
       c.tomador_papel, c.cidade_inicio, c.uf_inicio, c.cidade_fim, c.uf_fim,
       (SELECT MAX(ci.codigo_ibge) FROM korva_fin.cidade ci WHERE ci.nome = c.cidade_inicio AND ci.uf = c.uf_inicio) cidade_inicio_ibge,
       (SELECT MAX(ci.codigo_ibge) FROM korva_fin.cidade ci WHERE ci.nome = c.cidade_fim AND ci.uf = c.uf_fim) cidade_fim_ibge,
       TO_CHAR(c.contingencia_data, 'YYYY-MM-DD') || 'T' || TO_CHAR(c.contingencia_data, 'HH24:MI:SS') contingencia_data,
       c.contingencia_justificativa, c.observacoes_gerais, c.observacoes_fisco,
       KORVA.SO_NUMERO(em.cgc) emitente_cnpj, em.inscricao_estadual emitente_ie, em.razao_social emitente_nome,
       em.nome_fantasia emitente_fantasia, em.cidade emitente_cidade, em.uf emitente_uf,
       (SELECT MAX(ci.codigo_ibge) FROM korva_fin.cidade ci WHERE ci.nome = em.cidade AND ci.uf = em.uf) emitente_cidade_ibge,
       CASE em.uf WHEN 'MS' THEN '50' WHEN 'MT' THEN '51' WHEN 'SP' THEN '35' WHEN 'GO' THEN '52' WHEN 'PR' THEN '41' END
         emitente_uf_codigo_ibge,
       CASE WHEN re.tipo_pessoa = 'J' THEN KORVA.SO_NUMERO(re.cpf_cnpj) END remetente_cnpj,
       CASE WHEN re.tipo_pessoa = 'F' THEN KORVA.SO_NUMERO(re.cpf_cnpj) END remetente_cpf,
       re.inscricao_estadual remetente_ie, re.nome remetente_nome, re.endereco remetente_endereco, re.numero remetente_numero,
       re.bairro remetente_bairro, re.cidade remetente_cidade, re.uf remetente_uf, re.cep remetente_cep,
       CASE WHEN de.tipo_pessoa = 'J' THEN KORVA.SO_NUMERO(de.cpf_cnpj) END destinatario_cnpj,
       CASE WHEN de.tipo_pessoa = 'F' THEN KORVA.SO_NUMERO(de.cpf_cnpj) END destinatario_cpf,
       de.inscricao_estadual destinatario_ie, de.nome destinatario_nome, de.endereco destinatario_endereco,
       de.numero destinatario_numero, de.bairro destinatario_bairro, de.cidade destinatario_cidade, de.uf destinatario_uf,
       de.cep destinatario_cep,
       CASE WHEN ex.tipo_pessoa = 'J' THEN KORVA.SO_NUMERO(ex.cpf_cnpj) END expedidor_cnpj,
       CASE WHEN ex.tipo_pessoa = 'F' THEN KORVA.SO_NUMERO(ex.cpf_cnpj) END expedidor_cpf,
       ex.nome expedidor_nome, ex.endereco expedidor_endereco, ex.cidade expedidor_cidade, ex.uf expedidor_uf,
       CASE WHEN rc.tipo_pessoa = 'J' THEN KORVA.SO_NUMERO(rc.cpf_cnpj) END recebedor_cnpj,
       CASE WHEN rc.tipo_pessoa = 'F' THEN KORVA.SO_NUMERO(rc.cpf_cnpj) END recebedor_cpf,
       rc.nome recebedor_nome, rc.endereco recebedor_endereco, rc.cidade recebedor_cidade, rc.uf recebedor_uf,
       CASE WHEN tm.tipo_pessoa = 'J' THEN KORVA.SO_NUMERO(tm.cpf_cnpj) END tomador_cnpj,
       CASE WHEN tm.tipo_pessoa = 'F' THEN KORVA.SO_NUMERO(tm.cpf_cnpj) END tomador_cpf,
       tm.inscricao_estadual tomador_ie, tm.nome tomador_nome, tm.cidade tomador_cidade, tm.uf tomador_uf,
       CASE c.tomador_papel WHEN 0 THEN re.inscricao_estadual WHEN 1 THEN ex.inscricao_estadual
            WHEN 2 THEN rc.inscricao_estadual WHEN 3 THEN de.inscricao_estadual ELSE tm.inscricao_estadual END tomador_papel_ie,
       c.valor_prestacao_servico_total, NVL(c.valor_prestacao_serv_receber, c.valor_prestacao_servico_total)
         valor_prestacao_serv_receber,
       c.icms_simples_nacional, c.icms_cst, c.icms_base_calculo, c.icms_aliquota, c.icms_aliquota_reducao, c.icms_valor,
       c.valor_total_carga, c.produto_predominante, c.mrodo_rntrc, c.chave_acesso_complemento,
       c.ctesub_ch_acesso_cte_original, c.cteanu_ch_acesso_anulada, 3 regime_tributario,
       em.endereco emitente_endereco, em.numero emitente_numero, em.bairro emitente_bairro, em.cep emitente_cep,
       em.fone emitente_fone,
       re.fone remetente_fone, re.email remetente_email, (SELECT MAX(ci.codigo_ibge) FROM korva_fin.cidade ci WHERE ci.nome = re.cidade AND ci.uf = re.uf) remetente_cidade_ibge,
       CASE WHEN NVL(re.codigo_pais, 55) IN (55, 1058) THEN '1058' ELSE TO_CHAR(re.codigo_pais) END remetente_pais_codigo,
       CASE WHEN NVL(re.codigo_pais, 55) IN (55, 1058) THEN 'BRASIL' END remetente_pais,
       ex.inscricao_estadual expedidor_ie, ex.fone expedidor_fone, ex.numero expedidor_numero, ex.bairro expedidor_bairro,
       ex.cep expedidor_cep, (SELECT MAX(ci.codigo_ibge) FROM korva_fin.cidade ci WHERE ci.nome = ex.cidade AND ci.uf = ex.uf) expedidor_cidade_ibge,
       CASE WHEN NVL(ex.codigo_pais, 55) IN (55, 1058) THEN '1058' ELSE TO_CHAR(ex.codigo_pais) END expedidor_pais_codigo,
       CASE WHEN NVL(ex.codigo_pais, 55) IN (55, 1058) THEN 'BRASIL' END expedidor_pais,
       rc.inscricao_estadual recebedor_ie, rc.fone recebedor_fone, rc.numero recebedor_numero, rc.bairro recebedor_bairro,
       rc.cep recebedor_cep, (SELECT MAX(ci.codigo_ibge) FROM korva_fin.cidade ci WHERE ci.nome = rc.cidade AND ci.uf = rc.uf) recebedor_cidade_ibge,
       CASE WHEN NVL(rc.codigo_pais, 55) IN (55, 1058) THEN '1058' ELSE TO_CHAR(rc.codigo_pais) END recebedor_pais_codigo,
       CASE WHEN NVL(rc.codigo_pais, 55) IN (55, 1058) THEN 'BRASIL' END recebedor_pais,
       de.fone destinatario_fone, de.email destinatario_email, (SELECT MAX(ci.codigo_ibge) FROM korva_fin.cidade ci WHERE ci.nome = de.cidade AND ci.uf = de.uf) destinatario_cidade_ibge,
       CASE WHEN NVL(de.codigo_pais, 55) IN (55, 1058) THEN '1058' ELSE TO_CHAR(de.codigo_pais) END destinatario_pais_codigo,
       CASE WHEN NVL(de.codigo_pais, 55) IN (55, 1058) THEN 'BRASIL' END destinatario_pais,
       tm.fone tomador_fone, tm.email tomador_email, tm.endereco tomador_endereco, tm.numero tomador_numero,
       tm.bairro tomador_bairro, tm.cep tomador_cep, (SELECT MAX(ci.codigo_ibge) FROM korva_fin.cidade ci WHERE ci.nome = tm.cidade AND ci.uf = tm.uf) tomador_cidade_ibge,
       CASE WHEN NVL(tm.codigo_pais, 55) IN (55, 1058) THEN '1058' ELSE TO_CHAR(tm.codigo_pais) END tomador_pais_codigo,
       CASE WHEN NVL(tm.codigo_pais, 55) IN (55, 1058) THEN 'BRASIL' END tomador_pais,
       NVL(c.retirada_diferente, 0) retirada_diferente, KORVA.SO_NUMERO(rt.cpf_cnpj) retirada_cnpj, rt.nome retirada_nome,
       rt.endereco retirada_endereco, rt.numero retirada_numero, rt.bairro retirada_bairro, rt.cidade retirada_cidade,
       rt.uf retirada_uf, (SELECT MAX(ci.codigo_ibge) FROM korva_fin.cidade ci WHERE ci.nome = rt.cidade AND ci.uf = rt.uf) retirada_cidade_ibge,
       c.chave_acesso_referenciado, c.ctesub_tomador_icms, c.ctesub_chv_nfe_emitido_tomador, c.ctesub_chv_cte_emitido_tomador,
       c.ctesub_inf_nfe_cte_tomador, c.ctesub_ch_acesso_nfe_tomador, c.ctesub_ch_acesso_cte_tomador,
       KORVA.SO_NUMERO(c.ctesub_cnpj_documento) ctesub_cnpj_documento, c.ctesub_modelo_documento, c.ctesub_serie_documento,
       c.ctesub_numero_documento, c.ctesub_valor_documento, c.ctesub_data_emissao, c.ctesub_ch_acesso_anulacao,
       c.cteanu_data_declara_nao_icms, c.mrodo_data_previsao_entrega, c.mrodo_lotacao, c.registro_ciot,
       c.mrodo_motorista_nome, KORVA.SO_NUMERO(c.mrodo_cpf) mrodo_cpf,
       c.difa_valor_bc_uf_destino, c.difa_aliquota_uf_destino, c.difa_aliquota_interestadual, c.difa_perc_partilha,
       c.difa_valor_icms_uf_destino, c.difa_valor_icms_uf_inicio, c.difa_perc_fcp_uf_destino, c.difa_valor_fcp_uf_destino,
       em.complemento emitente_complemento, re.nome_fantasia remetente_fantasia, re.complemento remetente_complemento,
       ex.complemento expedidor_complemento, rc.complemento recebedor_complemento,
       de.complemento destinatario_complemento, KORVA.SO_NUMERO(de.inscricao_suframa) destinatario_suframa,
       tm.nome_fantasia tomador_fantasia, tm.complemento tomador_complemento,
       re.naocontribuinte_icms rem_naocontribuinte_icms, ex.naocontribuinte_icms exp_naocontribuinte_icms,
       rc.naocontribuinte_icms rec_naocontribuinte_icms, de.naocontribuinte_icms dest_naocontribuinte_icms,
       tm.naocontribuinte_icms tom_naocontribuinte_icms
  FROM korva_fis.cte c
  LEFT JOIN korva_fis.empresa em ON em.codigo_empresa = c.codigo_empresa
  LEFT JOIN korva_mat.estado es ON es.uf = em.uf
  LEFT JOIN korva_ven.entidade re ON re.id_entidade = c.id_entidade_remetente
  LEFT JOIN korva_ven.entidade de ON de.id_entidade = c.id_entidade_destinatario
  LEFT JOIN korva_ven.entidade ex ON ex.id_entidade = c.id_entidade_expedidor
  LEFT JOIN korva_ven.entidade rc ON rc.id_entidade = c.id_entidade_recebedor
  LEFT JOIN korva_ven.entidade tm ON tm.id_entidade = c.id_entidade_tomador
  LEFT JOIN korva_ven.entidade rt ON rt.id_entidade = c.id_entidade_retirada;
