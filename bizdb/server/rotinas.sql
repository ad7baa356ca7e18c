-- The stored routines that run inside SQL, as the server's functions (PL/pgSQL). The same
-- rules as their C++ twins in bizdb/routines/, which the embedded file calls and which the
-- blocks keep calling on either engine. The dialect names a routine korva.pkg.fn as the
-- function KORVA__PKG__FN, found through the search path in the schema public.
-- The session (user, window, package variables) comes from the settings the database layer
-- gives the server before each statement: korva.user, korva.window, korva_pkg.<name>.
-- Run whole, in one transaction, when a database is created and whenever the version at the
-- end is newer than the database's.

-- A package variable of the session, or the default when the session never set it.
CREATE OR REPLACE FUNCTION public.korva_pkg_var(nome text, padrao text) RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE v text := current_setting('korva_pkg.' || nome, true);
BEGIN
    RETURN CASE WHEN v IS NULL OR v = '' THEN padrao ELSE v END;
END $$;

-- korva.pkg_korva.get_empresa: the session company, 1 until set.
CREATE OR REPLACE FUNCTION public.korva__pkg_korva__get_empresa() RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN public.korva_pkg_var('korva.pkg_korva.empresa', '1')::numeric;
END $$;

-- A user's refusal of one action in the current window: the column of
-- korva.permissao_janela for (user, window); no window, no row or a null column refuses nothing.
CREATE OR REPLACE FUNCTION public.korva_direito_janela(coluna text) RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
DECLARE
    janela text := current_setting('korva.window', true);
    v numeric;
BEGIN
    IF janela IS NULL OR janela = '' THEN RETURN 0; END IF;
    EXECUTE format('SELECT COALESCE(%I, 0) FROM korva.permissao_janela WHERE username = $1 AND UPPER(janela) = UPPER($2) LIMIT 1',
                   coluna)
        INTO v USING COALESCE(current_setting('korva.user', true), ''), janela;
    RETURN COALESCE(v, 0);
END $$;
CREATE OR REPLACE FUNCTION public.korva__pkg_korva__get_no_insert() RETURNS numeric
LANGUAGE plpgsql STABLE AS $$ BEGIN RETURN public.korva_direito_janela('no_insert'); END $$;
CREATE OR REPLACE FUNCTION public.korva__pkg_korva__get_no_update() RETURNS numeric
LANGUAGE plpgsql STABLE AS $$ BEGIN RETURN public.korva_direito_janela('no_update'); END $$;
CREATE OR REPLACE FUNCTION public.korva__pkg_korva__get_no_delete() RETURNS numeric
LANGUAGE plpgsql STABLE AS $$ BEGIN RETURN public.korva_direito_janela('no_delete'); END $$;

-- korva.pkg_rpl.replication_mode: the session flag of the payable-title checks, 0 until set.
CREATE OR REPLACE FUNCTION public.korva__pkg_rpl__replication_mode() RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN public.korva_pkg_var('korva.pkg_rpl.replication_mode', '0')::numeric;
END $$;

-- korva.permissao_empresa: 1 when the session user may work in the company: the schema
-- owner in every company, any other user in the companies of korva.usuario_empresa; a
-- session without a user in none.
CREATE OR REPLACE FUNCTION public.korva__permissao_empresa(empresa numeric) RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
DECLARE usuario text := COALESCE(current_setting('korva.user', true), '');
BEGIN
    IF usuario = '' THEN RETURN 0; END IF;
    IF usuario = 'KORVA' THEN RETURN 1; END IF;
    RETURN CASE WHEN EXISTS (SELECT 1 FROM korva.usuario_empresa u WHERE u.username = usuario AND u.codigo_empresa = empresa)
                THEN 1 ELSE 0 END;
END $$;

-- korva.so_numero: the digits of the text, in order; NULL when there is none.
CREATE OR REPLACE FUNCTION public.korva__so_numero(texto text) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    RETURN NULLIF(regexp_replace(COALESCE(texto, ''), '[^0-9]', '', 'g'), '');
END $$;
CREATE OR REPLACE FUNCTION public.korva__so_numero(valor numeric) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    RETURN public.korva__so_numero(korva_ora.ora_txt(valor));
END $$;

-- korva.formata_cnpj: 14 characters (digits, or the alphanumeric CNPJ) as
-- 99.999.999/9999-99, 11 digits as a CPF 999.999.999-99, anything else unchanged.
CREATE OR REPLACE FUNCTION public.korva__formata_cnpj(texto text) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE s text := upper(regexp_replace(COALESCE(texto, ''), '[^[:alnum:]]', '', 'g'));
BEGIN
    IF length(s) = 14 THEN
        RETURN substr(s, 1, 2) || '.' || substr(s, 3, 3) || '.' || substr(s, 6, 3) || '/' || substr(s, 9, 4) || '-' || substr(s, 13, 2);
    END IF;
    IF length(s) = 11 AND s ~ '^[0-9]+$' THEN
        RETURN substr(s, 1, 3) || '.' || substr(s, 4, 3) || '.' || substr(s, 7, 3) || '-' || substr(s, 10, 2);
    END IF;
    RETURN NULLIF(texto, '');
END $$;
CREATE OR REPLACE FUNCTION public.korva__formata_cnpj(valor numeric) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    RETURN public.korva__formata_cnpj(korva_ora.ora_txt(valor));
END $$;

-- korva.formata_cpf: 11 digits (whatever separators they come with) as 999.999.999-99,
-- anything else unchanged.
CREATE OR REPLACE FUNCTION public.korva__formata_cpf(texto text) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE s text := regexp_replace(COALESCE(texto, ''), '[^0-9]', '', 'g');
BEGIN
    IF length(s) = 11 AND COALESCE(texto, '') !~ '[[:alpha:]]' THEN
        RETURN substr(s, 1, 3) || '.' || substr(s, 4, 3) || '.' || substr(s, 7, 3) || '-' || substr(s, 10, 2);
    END IF;
    RETURN NULLIF(texto, '');
END $$;
CREATE OR REPLACE FUNCTION public.korva__formata_cpf(valor numeric) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    RETURN public.korva__formata_cpf(korva_ora.ora_txt(valor));
END $$;

-- korva.formata_rg_inscricao: (registration, person type, UF) a company's state registration
-- in its state's mask when it has as many digits as the mask; a person's ID card, a text such as
-- "ISENTO", a state without mask or another length stay as stored.
CREATE OR REPLACE FUNCTION public.korva__formata_rg_inscricao(texto text, tipo text DEFAULT NULL, uf text DEFAULT NULL)
RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    s text := regexp_replace(COALESCE(texto, ''), '[^0-9]', '', 'g');
    mascara text := CASE upper(btrim(COALESCE(uf, '')))
        WHEN 'AC' THEN '99.999.999/999-99'
        WHEN 'AM' THEN '99.999.999-9'
        WHEN 'BA' THEN '999999-99'
        WHEN 'CE' THEN '99999999-9'
        WHEN 'DF' THEN '99.999999.999-99'
        WHEN 'ES' THEN '99999999-9'
        WHEN 'GO' THEN '99.999.999-9'
        WHEN 'MT' THEN '9999999999-9'
        WHEN 'MS' THEN '99.999.999-9'
        WHEN 'MG' THEN '999.999.999/9999'
        WHEN 'PA' THEN '99-999999-9'
        WHEN 'PB' THEN '99999999-9'
        WHEN 'PR' THEN '99999999-99'
        WHEN 'PE' THEN '9999999-99'
        WHEN 'RJ' THEN '99.999.99-9'
        WHEN 'RN' THEN '99.999.999-9'
        WHEN 'RS' THEN '999/9999999'
        WHEN 'RO' THEN '9999999999999-9'
        WHEN 'RR' THEN '99999999-9'
        WHEN 'SC' THEN '999.999.999'
        WHEN 'SP' THEN '999.999.999.999'
        WHEN 'SE' THEN '99999999-9'
        END;
    r text := '';
    i int := 1;
    m text;
BEGIN
    IF upper(btrim(COALESCE(tipo, ''))) = 'F' OR mascara IS NULL
       OR length(s) <> length(regexp_replace(mascara, '[^9]', '', 'g'))
       OR length(s) <> length(regexp_replace(btrim(texto), '[.\-/ ]', '', 'g')) THEN
        RETURN CASE WHEN btrim(COALESCE(texto, '')) = '' THEN NULL ELSE texto END;
    END IF;
    FOREACH m IN ARRAY regexp_split_to_array(mascara, '') LOOP
        IF m = '9' THEN
            r := r || substr(s, i, 1);
            i := i + 1;
        ELSE
            r := r || m;
        END IF;
    END LOOP;
    RETURN r;
END $$;

-- korva_nfe.descricao_situacao: the wording of a status. Kind 'NE' is an incoming
-- invoice's status letter; any other kind, or none, the situation letter of an NF-e the
-- company issued.
CREATE OR REPLACE FUNCTION public.korva_nfe__descricao_situacao(situacao text, tipo text DEFAULT NULL) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE s text := upper(btrim(COALESCE(situacao, '')));
BEGIN
    IF upper(btrim(COALESCE(tipo, ''))) = 'NE' THEN
        RETURN CASE s WHEN 'A' THEN 'Aberta' WHEN 'D' THEN 'Divergências' WHEN 'V' THEN 'Advertências'
                      WHEN 'F' THEN 'Fechada' WHEN 'O' THEN 'Ag. Análise' WHEN 'L' THEN 'Analisado'
                      WHEN 'C' THEN 'Cancelada' WHEN 'R' THEN 'Denegada' END;
    END IF;
    RETURN CASE s WHEN 'D' THEN 'Digitação' WHEN 'P' THEN 'Processamento' WHEN 'A' THEN 'Autorizada'
                  WHEN 'G' THEN 'Denegada' WHEN 'C' THEN 'Cancelada' WHEN 'E' THEN 'Encerrada'
                  WHEN 'I' THEN 'Inutilizada' END;
END $$;

-- korva_nfe.descricao_forma_emissao: the wording of the NF-e issue mode (tpEmis 1 to 9);
-- for an incoming invoice (kind 'NE') "Normal".
CREATE OR REPLACE FUNCTION public.korva_nfe__descricao_forma_emissao(forma text, tipo text DEFAULT NULL) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE f text := upper(btrim(COALESCE(forma, '')));
BEGIN
    IF upper(btrim(COALESCE(tipo, ''))) = 'NE' THEN RETURN 'Normal'; END IF;
    IF f LIKE '%.0' THEN f := left(f, length(f) - 2); END IF;
    RETURN CASE f WHEN '1' THEN 'Normal' WHEN '2' THEN 'Contingência FS' WHEN '3' THEN 'Contingência SCAN'
                  WHEN '4' THEN 'Contingência DPEC' WHEN '5' THEN 'Contingência FS-DA' WHEN '6' THEN 'Contingência SVC-AN'
                  WHEN '7' THEN 'Contingência SVC-RS' WHEN '9' THEN 'Contingência off-line' END;
END $$;
CREATE OR REPLACE FUNCTION public.korva_nfe__descricao_forma_emissao(forma numeric, tipo text DEFAULT NULL) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    RETURN public.korva_nfe__descricao_forma_emissao(forma::text, tipo);
END $$;

-- korva_mat.pkg_item_entrada.calcula_base_dif_aliquota: the base of the rate difference
-- (form, goods value, difference rate, origin rate, internal rate, base release, base). A
-- released base (1) is kept as given. The single base ("U" or any form but "D") is the goods
-- value. The double base ("D") takes the origin state's ICMS out of the goods value and puts
-- the internal ICMS in, rounded to the cent; an internal rate of 100 or more leaves the goods
-- value.
CREATE OR REPLACE FUNCTION public.korva_mat__pkg_item_entrada__calcula_base_dif_aliquota(
    forma text, mercadoria numeric, diferencial numeric, origem numeric, interno numeric, libera numeric, base numeric)
RETURNS numeric LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    m numeric := COALESCE(mercadoria, 0);
    o numeric := COALESCE(origem, 0);
    i numeric := COALESCE(interno, 0);
BEGIN
    IF COALESCE(libera, 0) = 1 THEN RETURN COALESCE(base, 0); END IF;
    IF upper(btrim(COALESCE(forma, ''))) <> 'D' OR i >= 100 THEN RETURN m; END IF;
    RETURN round((m - m * o / 100) / (1 - i / 100), 2);
END $$;

-- korva_mat.pkg_item_entrada.calcula_valor_dif_aliquota: the value of the difference (form,
-- goods value, base, difference rate, internal rate, origin rate). Single base: base x
-- difference rate / 100. Double base: the internal ICMS on the base less the origin ICMS on
-- the goods value, never below 0. Both rounded to the cent.
CREATE OR REPLACE FUNCTION public.korva_mat__pkg_item_entrada__calcula_valor_dif_aliquota(
    forma text, mercadoria numeric, base numeric, diferencial numeric, interno numeric, origem numeric)
RETURNS numeric LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF upper(btrim(COALESCE(forma, ''))) <> 'D' THEN
        RETURN round(COALESCE(base, 0) * COALESCE(diferencial, 0) / 100, 2);
    END IF;
    RETURN greatest(0, round(COALESCE(base, 0) * COALESCE(interno, 0) / 100 - COALESCE(mercadoria, 0) * COALESCE(origem, 0) / 100, 2));
END $$;

-- korva_mat.situacao_fornecedor: the supplier's situation letter: 'B' while it is blocked,
-- else its situation ('A' active, 'I' inactive); null for a supplier that does not exist.
CREATE OR REPLACE FUNCTION public.korva_mat__situacao_fornecedor(fornecedor numeric) RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE r text;
BEGIN
    SELECT CASE WHEN COALESCE(f.bloqueado, 0) = 1 THEN 'B' ELSE f.situacao END INTO r
      FROM korva_mat.fornecedor f WHERE f.codigo_fornecedor = fornecedor;
    RETURN r;
END $$;

-- korva_mat.f_unidade_compra: the purchase unit of a material in an invoice: the unit of the
-- invoice's first item of that material, else the material's usual purchase unit, else its
-- stock unit; null for a material that does not exist.
CREATE OR REPLACE FUNCTION public.korva_mat__f_unidade_compra(nota numeric, material numeric) RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE u text;
BEGIN
    SELECT i.codigo_unidade_medida INTO u FROM korva_mat.item_entrada i
     WHERE i.sequencial_nota_entrada = nota AND i.codigo_material = material AND i.codigo_unidade_medida IS NOT NULL
     ORDER BY i.sequencial_item_entrada LIMIT 1;
    IF u IS NOT NULL THEN RETURN u; END IF;
    SELECT COALESCE(m.unidade_compra, m.codigo_unidade_medida) INTO u FROM korva_mat.material m WHERE m.codigo_material = material;
    RETURN u;
END $$;

-- korva_mat.f_fator_conversao_compra: how many stock units one purchase unit of the material
-- holds (material, unit): the factor of korva_mat.material_unidade_compra; 1 for the stock
-- unit itself and for a unit without a factor.
CREATE OR REPLACE FUNCTION public.korva_mat__f_fator_conversao_compra(material numeric, unidade text) RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
DECLARE f numeric;
BEGIN
    SELECT c.fator_conversao INTO f FROM korva_mat.material_unidade_compra c
     WHERE c.codigo_material = material AND c.codigo_unidade_medida = unidade;
    RETURN COALESCE(f, 1);
END $$;

-- korva_fis.pkg_cte.descricao_situacao: the wording of a CT-e's situation letter.
CREATE OR REPLACE FUNCTION public.korva_fis__pkg_cte__descricao_situacao(situacao text) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    RETURN CASE UPPER(TRIM(situacao)) WHEN 'D' THEN 'Digitação' WHEN 'P' THEN 'Processamento' WHEN 'A' THEN 'Autorizada'
                WHEN 'G' THEN 'Denegada' WHEN 'C' THEN 'Cancelada' WHEN 'I' THEN 'Inutilizada' ELSE NULL END;
END $$;

-- korva_fis.pkg_mdfe.descricao_situacao: the wording of a manifest's situation letter; null
-- for any other letter.
CREATE OR REPLACE FUNCTION public.korva_fis__pkg_mdfe__descricao_situacao(situacao text) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    RETURN CASE upper(btrim(COALESCE(situacao, ''))) WHEN 'D' THEN 'Digitação' WHEN 'P' THEN 'Processamento'
                WHEN 'A' THEN 'Autorizada' WHEN 'G' THEN 'Denegada' WHEN 'C' THEN 'Cancelada' WHEN 'E' THEN 'Encerrada' END;
END $$;

-- A whole number as the workstation reads a code: a number rounded, a text of digits (an
-- optional sign, blanks around) as written, any other text 0.
CREATE OR REPLACE FUNCTION public.korva_codigo_inteiro(v numeric) RETURNS bigint
LANGUAGE sql IMMUTABLE AS $$ SELECT round(v)::bigint $$;
CREATE OR REPLACE FUNCTION public.korva_codigo_inteiro(v text) RETURNS bigint
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN v IS NULL THEN NULL WHEN btrim(v) ~ '^[+-]?[0-9]{1,18}$' THEN btrim(v)::bigint ELSE 0 END
$$;

-- korva_fis.pkg_mdfe.descricao_forma_emissao: the wording of a manifest's emission form
-- (1 normal, 2 contingency); null for none or any other.
CREATE OR REPLACE FUNCTION public.korva_fis__pkg_mdfe__descricao_forma_emissao(forma numeric) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    RETURN CASE public.korva_codigo_inteiro(forma) WHEN 1 THEN 'Normal' WHEN 2 THEN 'Contingência' END;
END $$;
CREATE OR REPLACE FUNCTION public.korva_fis__pkg_mdfe__descricao_forma_emissao(forma text) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    RETURN CASE public.korva_codigo_inteiro(forma) WHEN 1 THEN 'Normal' WHEN 2 THEN 'Contingência' END;
END $$;

-- korva_fis.pkg_mdfe.descricao_tipo_emitente: the wording of a manifest's issuer type (1 a
-- transport provider, 2 own cargo, 3 a provider of a consolidated CT-e); null for none or
-- any other.
CREATE OR REPLACE FUNCTION public.korva_fis__pkg_mdfe__descricao_tipo_emitente(tipo numeric) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    RETURN CASE public.korva_codigo_inteiro(tipo) WHEN 1 THEN 'Prestador de serviço de transporte'
                WHEN 2 THEN 'Transportador de Carga Própria'
                WHEN 3 THEN 'Prestador de serviço de transporte que emitirá CT-e Globalizado' END;
END $$;
CREATE OR REPLACE FUNCTION public.korva_fis__pkg_mdfe__descricao_tipo_emitente(tipo text) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    RETURN public.korva_fis__pkg_mdfe__descricao_tipo_emitente(public.korva_codigo_inteiro(tipo)::numeric);
END $$;

-- korva_fis.pkg_conta_contabil.possui_filhos: 1 when the company's chart holds an account
-- whose number starts with the given account's number followed by a dot, else 0.
CREATE OR REPLACE FUNCTION public.korva_fis__pkg_conta_contabil__possui_filhos(empresa numeric, conta text) RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
DECLARE c text := btrim(COALESCE(conta, ''));
BEGIN
    IF c = '' THEN RETURN 0; END IF;
    RETURN CASE WHEN EXISTS (SELECT 1 FROM korva_fis.conta_contabil k
                              WHERE k.codigo_empresa = empresa AND substr(k.conta, 1, length(c) + 1) = c || '.')
                THEN 1 ELSE 0 END;
END $$;
CREATE OR REPLACE FUNCTION public.korva_fis__pkg_conta_contabil__possui_filhos(empresa numeric, conta numeric) RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN public.korva_fis__pkg_conta_contabil__possui_filhos(empresa, conta::text);
END $$;

-- korva_fin.valor_indice: (index, date) the value of the currency index on the date: 1 for
-- the national currency (korva.config_korva.moeda_nacional) and for no index, else its
-- latest quote in korva_fin.indice_valor on or before the date; null when it has none.
CREATE OR REPLACE FUNCTION public.korva_fin__valor_indice(indice numeric, dia timestamp) RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
DECLARE
    nacional numeric;
    v numeric;
BEGIN
    IF indice IS NULL THEN RETURN 1; END IF;
    SELECT c.moeda_nacional INTO nacional FROM korva.config_korva c LIMIT 1;
    IF nacional IS NOT NULL AND nacional = indice THEN RETURN 1; END IF;
    IF dia IS NULL THEN RETURN NULL; END IF;
    SELECT i.valor INTO v FROM korva_fin.indice_valor i WHERE i.codigo_indice = indice AND i.data <= dia
     ORDER BY i.data DESC LIMIT 1;
    RETURN v;
END $$;
CREATE OR REPLACE FUNCTION public.korva_fin__valor_indice(indice numeric, dia text) RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN public.korva_fin__valor_indice(indice, korva_ora.to_date(dia));
END $$;

-- The payments of a payable title up to a day (all of them without a day), in the title's
-- currency: the direct payments and the statement payments.
CREATE OR REPLACE FUNCTION public.korva_fin_liquidado(titulo numeric, dia timestamp) RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
DECLARE
    ate timestamp := COALESCE(dia, timestamp '9999-12-31');
    a numeric;
    b numeric;
BEGIN
    SELECT SUM(p.valor) INTO a FROM korva_fin.pagamento_titulo p WHERE p.sequencial_titulo_pagar = titulo AND p.data_pagamento <= ate;
    SELECT SUM(p.valor) INTO b FROM korva_fin.pagamento_fatura p WHERE p.sequencial_titulo_pagar = titulo AND p.data_pagamento <= ate;
    RETURN COALESCE(a, 0) + COALESCE(b, 0);
END $$;

-- korva_fin.pkg_titulo_pagar.valor_liquidado: (title, date, index) the payments of the title
-- up to the date, in the title's currency; with an index other than the title's converted
-- through both index values on the date. 0 without payments; null for no such title.
CREATE OR REPLACE FUNCTION public.korva_fin__pkg_titulo_pagar__valor_liquidado(titulo numeric, dia timestamp DEFAULT NULL,
                                                                               alvo numeric DEFAULT NULL) RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
DECLARE
    t record;
    soma numeric;
    de numeric;
    para numeric;
BEGIN
    SELECT * INTO t FROM korva_fin.titulo_pagar x WHERE x.sequencial_titulo_pagar = titulo;
    IF NOT FOUND THEN RETURN NULL; END IF;
    soma := public.korva_fin_liquidado(titulo, dia);
    IF alvo IS NOT NULL AND t.codigo_indice IS NOT NULL AND alvo <> t.codigo_indice THEN
        de := public.korva_fin__valor_indice(t.codigo_indice, dia);
        para := public.korva_fin__valor_indice(alvo, dia);
        IF de IS NULL OR para IS NULL OR para = 0 THEN RETURN NULL; END IF;
        soma := soma * de / para;
    END IF;
    RETURN round(soma, 2);
END $$;

-- korva_fin.pkg_titulo_pagar.valor_pago: (title) every payment of the title, in the title's
-- currency. 0 without payments; null for a title that does not exist.
CREATE OR REPLACE FUNCTION public.korva_fin__pkg_titulo_pagar__valor_pago(titulo numeric) RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM korva_fin.titulo_pagar x WHERE x.sequencial_titulo_pagar = titulo) THEN RETURN NULL; END IF;
    RETURN round(public.korva_fin_liquidado(titulo, NULL), 2);
END $$;

-- korva_fin.pkg_titulo_pagar.valor_aberto: (title, date) what is still owed: the value less
-- the payments up to the date, never below 0; 0 for a title liquidated on or before the date.
CREATE OR REPLACE FUNCTION public.korva_fin__pkg_titulo_pagar__valor_aberto(titulo numeric, dia timestamp DEFAULT NULL) RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
DECLARE t record;
BEGIN
    SELECT * INTO t FROM korva_fin.titulo_pagar x WHERE x.sequencial_titulo_pagar = titulo;
    IF NOT FOUND THEN RETURN NULL; END IF;
    IF t.data_baixa IS NOT NULL AND (dia IS NULL OR t.data_baixa::date <= dia::date) THEN RETURN 0; END IF;
    RETURN greatest(0, round(COALESCE(t.valor, 0) - public.korva_fin_liquidado(titulo, dia), 2));
END $$;

-- korva_fin.pkg_titulo_pagar.valor_atualizado: (title, date) the amount to pay on the date:
-- the value less the abatement, less the discount while the date is not after the discount
-- date, plus the expenses; after the due date also the fine and the daily interest times
-- the days late. The payments up to the date are taken off; 0 for a title liquidated on or
-- before the date; never below 0.
CREATE OR REPLACE FUNCTION public.korva_fin__pkg_titulo_pagar__valor_atualizado(titulo numeric, dia timestamp DEFAULT NULL) RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
DECLARE
    t record;
    v numeric;
BEGIN
    SELECT * INTO t FROM korva_fin.titulo_pagar x WHERE x.sequencial_titulo_pagar = titulo;
    IF NOT FOUND THEN RETURN NULL; END IF;
    IF t.data_baixa IS NOT NULL AND (dia IS NULL OR t.data_baixa::date <= dia::date) THEN RETURN 0; END IF;
    v := COALESCE(t.valor, 0) - COALESCE(t.abatimento, 0) + COALESCE(t.despesas, 0);
    IF t.data_desconto IS NOT NULL AND dia IS NOT NULL AND dia::date <= t.data_desconto::date THEN
        v := v - COALESCE(t.desconto, 0);
    END IF;
    IF t.data_vencimento IS NOT NULL AND dia IS NOT NULL AND dia::date > t.data_vencimento::date THEN
        v := v + COALESCE(t.multa, 0) + COALESCE(t.mora_diaria, 0) * (dia::date - t.data_vencimento::date);
    END IF;
    v := v - public.korva_fin_liquidado(titulo, dia);
    RETURN greatest(0, round(v, 2));
END $$;

-- korva_fin.descricao_titulo: (title) species code, number and supplier, as
-- "DUP 1234-1 - AGROPECUARIA BOA ESPERANCA LTDA"; null for a title that does not exist.
CREATE OR REPLACE FUNCTION public.korva_fin__descricao_titulo(titulo numeric) RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
    especie text;
    numero text;
    nome text;
    texto text;
BEGIN
    SELECT btrim(e.codigo_especie::text), btrim(t.numero_titulo::text), btrim(COALESCE(f.razao_social, l.razao_social)::text)
      INTO especie, numero, nome
      FROM korva_fin.titulo_pagar t
      LEFT JOIN korva_fin.especie_titulo e ON e.sequencial_especie_titulo = t.sequencial_especie_titulo
      LEFT JOIN korva_mat.fornecedor f ON f.codigo_fornecedor = t.codigo_fornecedor
      LEFT JOIN korva_fin.cliente l ON l.codigo_cliente = t.codigo_cliente
     WHERE t.sequencial_titulo_pagar = titulo;
    IF NOT FOUND THEN RETURN NULL; END IF;
    texto := concat_ws(' ', NULLIF(especie, ''), NULLIF(numero, ''));
    IF nome IS NOT NULL THEN
        texto := CASE WHEN texto = '' THEN nome ELSE texto || ' - ' || nome END;
    END IF;
    RETURN NULLIF(texto, '');
END $$;

-- The prints of an incoming invoice. The invoice's main item is the one of largest total,
-- the first typed among equals.
-- korva_mat.f_natureza_operacao: the main item's nature of operation; null without items.
CREATE OR REPLACE FUNCTION public.korva_mat__f_natureza_operacao(nota numeric) RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
DECLARE v numeric;
BEGIN
    SELECT i.codigo_natureza_operacao INTO v FROM korva_mat.item_entrada i WHERE i.sequencial_nota_entrada = nota
     ORDER BY COALESCE(i.valor_total, 0) DESC, i.sequencial_item_entrada LIMIT 1;
    RETURN v;
END $$;

-- korva_mat.f_base_icms: the sum of the items' ICMS bases; 0 without items.
CREATE OR REPLACE FUNCTION public.korva_mat__f_base_icms(nota numeric) RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN (SELECT COALESCE(SUM(i.base_calculo_icms), 0) FROM korva_mat.item_entrada i WHERE i.sequencial_nota_entrada = nota);
END $$;

-- korva_mat.f_valor_icms: the sum over the items of base times rate, each rounded to the
-- cent half away from zero.
CREATE OR REPLACE FUNCTION public.korva_mat__f_valor_icms(nota numeric) RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN (SELECT COALESCE(SUM(round(COALESCE(i.base_calculo_icms, 0) * COALESCE(i.icms, 0) / 100, 2)), 0)
              FROM korva_mat.item_entrada i WHERE i.sequencial_nota_entrada = nota);
END $$;

-- korva_mat.f_aliquota_icms: the main item's ICMS rate; 0 without items.
CREATE OR REPLACE FUNCTION public.korva_mat__f_aliquota_icms(nota numeric) RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
DECLARE v numeric;
BEGIN
    SELECT COALESCE(i.icms, 0) INTO v FROM korva_mat.item_entrada i WHERE i.sequencial_nota_entrada = nota
     ORDER BY COALESCE(i.valor_total, 0) DESC, i.sequencial_item_entrada LIMIT 1;
    RETURN COALESCE(v, 0);
END $$;

-- korva_mat.f_valor_ipi: the sum of the items' IPI values; 0 without items.
CREATE OR REPLACE FUNCTION public.korva_mat__f_valor_ipi(nota numeric) RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN (SELECT COALESCE(SUM(i.valor_ipi), 0) FROM korva_mat.item_entrada i WHERE i.sequencial_nota_entrada = nota);
END $$;

-- korva_mat.tipo_alcada: a purchase order (year, number) is approved by a special level
-- ('E') when its ALCADA_ESPECIAL is 1, by a normal one ('N') otherwise; null for no order.
CREATE OR REPLACE FUNCTION public.korva_mat__tipo_alcada(ano numeric, numero numeric) RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE v text;
BEGIN
    SELECT CASE WHEN COALESCE(o.alcada_especial, 0) = 1 THEN 'E' ELSE 'N' END INTO v FROM korva_mat.ordem_compra o
     WHERE o.ano_ordem_compra = ano AND o.numero_ordem_compra = numero;
    RETURN v;
END $$;

-- korva_mat.sequencial_alcada: the approval level (ID_ALCADA) of a purchase order; null when
-- it has none or does not exist.
CREATE OR REPLACE FUNCTION public.korva_mat__sequencial_alcada(ano numeric, numero numeric) RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
DECLARE v numeric;
BEGIN
    SELECT o.id_alcada INTO v FROM korva_mat.ordem_compra o WHERE o.ano_ordem_compra = ano AND o.numero_ordem_compra = numero;
    RETURN v;
END $$;

-- korva_fis.pkg_mde.fn_situacao_chave: (company as text, kind, key) the SEFAZ situation of a
-- document addressed to the company; "NÃO LOCALIZADA" when the key is not among them.
CREATE OR REPLACE FUNCTION public.korva_fis__pkg_mde__fn_situacao_chave(p_empresa text, p_tipo text, p_chave text) RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE s text;
BEGIN
    SELECT btrim(m.situacao_nfe::text) INTO s FROM korva_fis.mde_consultaretorno m
     WHERE m.id_mde_consultaretorno = (SELECT MAX(x.id_mde_consultaretorno) FROM korva_fis.mde_consultaretorno x
                                        WHERE x.codigo_empresa::text = btrim(p_empresa) AND x.chave = btrim(p_chave));
    RETURN COALESCE(NULLIF(s, ''), 'NÃO LOCALIZADA');
END $$;
CREATE OR REPLACE FUNCTION public.korva_fis__pkg_mde__fn_situacao_chave(p_empresa numeric, p_tipo text, p_chave text) RETURNS text
LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN public.korva_fis__pkg_mde__fn_situacao_chave(p_empresa::text, p_tipo, p_chave);
END $$;

-- korva_fin.pkg_ocorrencia_pagar.permissao_usuario: (occurrence) 0 when the occurrence is
-- restricted for the session user (korva_fin.ocorrencia_pagar_restrita), else 1.
CREATE OR REPLACE FUNCTION public.korva_fin__pkg_ocorrencia_pagar__permissao_usuario(ocorrencia numeric) RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
DECLARE v_usuario text := upper(btrim(COALESCE(current_setting('korva.user', true), '')));
BEGIN
    RETURN CASE WHEN EXISTS (SELECT 1 FROM korva_fin.ocorrencia_pagar_restrita r
                              WHERE r.id_ocorrencia_pagar = ocorrencia AND upper(r.usuario) = v_usuario) THEN 0 ELSE 1 END;
END $$;

-- korva_mat.custo_medio: (material, date, company) the unit costs of the material's items in
-- the company's invoices entered up to that day, weighted by their stock quantities, cut to
-- 6 decimals; cancelled ('C') and refused ('R') invoices do not count; 0 without items.
CREATE OR REPLACE FUNCTION public.korva_mat__custo_medio(material numeric, dia timestamp, empresa numeric) RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_valor numeric;
    v_quantidade numeric;
BEGIN
    SELECT COALESCE(SUM(i.valor_unitario * i.quantidade_und), 0), COALESCE(SUM(i.quantidade_und), 0) INTO v_valor, v_quantidade
      FROM korva_mat.item_entrada i
      JOIN korva_mat.nota_entrada n ON n.sequencial_nota_entrada = i.sequencial_nota_entrada
     WHERE i.codigo_material = material AND n.codigo_empresa = empresa AND COALESCE(n.situacao, 'A') NOT IN ('C', 'R')
       AND i.quantidade_und > 0 AND (n.data_entrada IS NULL OR n.data_entrada < dia::date + 1);
    IF v_quantidade <= 0 THEN RETURN 0; END IF;
    RETURN trunc(v_valor / v_quantidade, 6);
END $$;
CREATE OR REPLACE FUNCTION public.korva_mat__custo_medio(material numeric, dia text, empresa numeric) RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN public.korva_mat__custo_medio(material, korva_ora.to_date(dia), empresa);
END $$;

-- korva_fin.pkg_titulo_receber.tamanho_nosso_numero: (bank) the digits of the bank's own
-- number: 17 for banks 1 and 104, 11 for 237, 107 and 741, 8 for 341, 7 for 756, 12 for 33,
-- 10 otherwise.
CREATE OR REPLACE FUNCTION public.korva_fin__pkg_titulo_receber__tamanho_nosso_numero(banco numeric) RETURNS numeric
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF banco IS NULL THEN RETURN NULL; END IF;
    RETURN CASE trunc(banco)::integer WHEN 1 THEN 17 WHEN 104 THEN 17 WHEN 237 THEN 11 WHEN 107 THEN 11 WHEN 741 THEN 11
                WHEN 341 THEN 8 WHEN 756 THEN 7 WHEN 33 THEN 12 ELSE 10 END;
END $$;

-- korva_fin.pkg_titulo_receber.valor_aberto: (title, date) its value while it is not settled,
-- 0 after; the date does not change it.
CREATE OR REPLACE FUNCTION public.korva_fin__pkg_titulo_receber__valor_aberto(titulo numeric, dia timestamp DEFAULT NULL) RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN (SELECT CASE WHEN t.data_baixa IS NULL THEN t.valor ELSE 0 END FROM korva_fin.titulo_receber t
             WHERE t.sequencial_titulo_receber = titulo);
END $$;

-- korva_fin.pkg_titulo_receber.valor_atualizado: (title, date) after the due date the value
-- plus the fine (MULTA % of the value) and the daily interest per day late, rounded to the
-- cent; on or before it the value; 0 for a settled title.
CREATE OR REPLACE FUNCTION public.korva_fin__pkg_titulo_receber__valor_atualizado(titulo numeric, dia timestamp DEFAULT NULL) RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
DECLARE t record;
BEGIN
    SELECT x.valor, x.data_vencimento, COALESCE(x.multa, 0) multa, COALESCE(x.mora_diaria, 0) mora, x.data_baixa INTO t
      FROM korva_fin.titulo_receber x WHERE x.sequencial_titulo_receber = titulo;
    IF NOT FOUND THEN RETURN NULL; END IF;
    IF t.data_baixa IS NOT NULL THEN RETURN 0; END IF;
    IF t.data_vencimento IS NULL OR dia IS NULL OR dia::date <= t.data_vencimento::date THEN RETURN t.valor; END IF;
    RETURN round(t.valor + t.valor * t.multa / 100 + t.mora * (dia::date - t.data_vencimento::date), 2);
END $$;

-- korva_fin.pkg_remessa.formata_codigo_cedente: (bank, code and digit) the digits with the
-- last one apart after a "-"; a single digit or none comes back as given.
CREATE OR REPLACE FUNCTION public.korva_fin__pkg_remessa__formata_codigo_cedente(banco numeric, codigo text) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    t text := btrim(COALESCE(codigo, ''));
    d text := regexp_replace(btrim(COALESCE(codigo, '')), '[^0-9]', '', 'g');
BEGIN
    IF length(d) < 2 THEN RETURN NULLIF(t, ''); END IF;
    RETURN left(d, length(d) - 1) || '-' || right(d, 1);
END $$;

-- The NF-e text-layout export.
-- korva.codigo_uf_ibge: the IBGE code of a state abbreviation; NULL for anything else.
CREATE OR REPLACE FUNCTION public.korva__codigo_uf_ibge(uf text) RETURNS numeric
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    RETURN CASE upper(btrim(COALESCE(uf, '')))
        WHEN 'RO' THEN 11 WHEN 'AC' THEN 12 WHEN 'AM' THEN 13 WHEN 'RR' THEN 14 WHEN 'PA' THEN 15 WHEN 'AP' THEN 16
        WHEN 'TO' THEN 17 WHEN 'MA' THEN 21 WHEN 'PI' THEN 22 WHEN 'CE' THEN 23 WHEN 'RN' THEN 24 WHEN 'PB' THEN 25
        WHEN 'PE' THEN 26 WHEN 'AL' THEN 27 WHEN 'SE' THEN 28 WHEN 'BA' THEN 29 WHEN 'MG' THEN 31 WHEN 'ES' THEN 32
        WHEN 'RJ' THEN 33 WHEN 'SP' THEN 35 WHEN 'PR' THEN 41 WHEN 'SC' THEN 42 WHEN 'RS' THEN 43 WHEN 'MS' THEN 50
        WHEN 'MT' THEN 51 WHEN 'GO' THEN 52 WHEN 'DF' THEN 53 END;
END $$;

-- korva.completar_ie: the registration as the NF-e writes it: "ISENTO" when empty or written
-- so, else its digits (a producer's registration, person type 'P', keeps its letters).
CREATE OR REPLACE FUNCTION public.korva__completar_ie(ie text, uf text DEFAULT NULL, pessoa text DEFAULT NULL) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    t text := btrim(COALESCE(ie, ''));
    d text;
BEGIN
    IF t = '' OR upper(t) LIKE 'ISENT%' THEN RETURN 'ISENTO'; END IF;
    IF upper(btrim(COALESCE(pessoa, ''))) = 'P' THEN RETURN translate(upper(t), '.-/', ''); END IF;
    d := regexp_replace(t, '[^0-9]', '', 'g');
    RETURN CASE WHEN d = '' THEN 'ISENTO' ELSE d END;
END $$;
CREATE OR REPLACE FUNCTION public.korva__completar_ie(ie numeric, uf text DEFAULT NULL, pessoa text DEFAULT NULL) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    RETURN public.korva__completar_ie(ie::text, uf, pessoa);
END $$;

-- korva_ven.concatena_cfop_saida: the distinct natures of an outgoing invoice's products
-- (else of the invoice), in code order, joined by " / ".
CREATE OR REPLACE FUNCTION public.korva_ven__concatena_cfop_saida(nota numeric) RETURNS text
LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN (SELECT string_agg(x.descricao::text, ' / ' ORDER BY x.codigo_natureza_operacao) FROM (
              SELECT DISTINCT o.codigo_natureza_operacao, o.descricao FROM korva_mat.natureza_operacao o
               WHERE o.codigo_natureza_operacao IN (
                     SELECT i.codigo_natureza_operacao FROM korva_ven.item_saida_produto i WHERE i.sequencial_nota_saida = nota
                     UNION SELECT n.codigo_natureza_operacao FROM korva_mat.nota_saida n WHERE n.sequencial_nota_saida = nota
                       AND NOT EXISTS (SELECT 1 FROM korva_ven.item_saida_produto j WHERE j.sequencial_nota_saida = nota))) x);
END $$;

-- korva_ven.codigo_natureza: the operation code of an outgoing invoice: the four digits of its
-- nature's CFOP; NULL without a nature.
CREATE OR REPLACE FUNCTION public.korva_ven__codigo_natureza(nota numeric) RETURNS text
LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN (SELECT substr(public.korva__so_numero(o.cfop::text), 1, 4) FROM korva_mat.nota_saida n
              JOIN korva_mat.natureza_operacao o ON o.codigo_natureza_operacao = n.codigo_natureza_operacao
             WHERE n.sequencial_nota_saida = nota);
END $$;

-- korva_mat.concatena_cfop_entrada: the same for an incoming invoice, over its items.
CREATE OR REPLACE FUNCTION public.korva_mat__concatena_cfop_entrada(nota numeric) RETURNS text
LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN (SELECT string_agg(x.descricao::text, ' / ' ORDER BY x.codigo_natureza_operacao) FROM (
              SELECT DISTINCT o.codigo_natureza_operacao, o.descricao FROM korva_mat.natureza_operacao o
               WHERE o.codigo_natureza_operacao IN (
                     SELECT i.codigo_natureza_operacao FROM korva_mat.item_entrada i WHERE i.sequencial_nota_entrada = nota)) x);
END $$;

-- The ICMS totals of an outgoing invoice: the sums of its product lines; the substitution
-- totals those of its lines with an ST modality (0 without). The ST of an incoming invoice:
-- the sums of its items' ST bases and values.
CREATE OR REPLACE FUNCTION public.korva_fis__base_icms(nota numeric) RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN (SELECT COALESCE(SUM(i.base_icms), 0) FROM korva_ven.item_saida_produto i WHERE i.sequencial_nota_saida = nota);
END $$;
CREATE OR REPLACE FUNCTION public.korva_fis__valor_icms(nota numeric) RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN (SELECT COALESCE(SUM(i.valor_icms), 0) FROM korva_ven.item_saida_produto i WHERE i.sequencial_nota_saida = nota);
END $$;
CREATE OR REPLACE FUNCTION public.korva_fis__base_icms_substituicao(nota numeric) RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN (SELECT COALESCE(SUM(i.base_icms_st), 0) FROM korva_ven.item_saida_produto i
             WHERE i.sequencial_nota_saida = nota AND i.modalidade_base_icms_st IS NOT NULL);
END $$;
CREATE OR REPLACE FUNCTION public.korva_fis__valor_icms_substituicao(nota numeric) RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN (SELECT COALESCE(SUM(i.valor_icms_st), 0) FROM korva_ven.item_saida_produto i
             WHERE i.sequencial_nota_saida = nota AND i.modalidade_base_icms_st IS NOT NULL);
END $$;
CREATE OR REPLACE FUNCTION public.korva_fis__base_icms_substituicao_entr(nota numeric) RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN (SELECT COALESCE(SUM(i.base_calculo_icms_st), 0) FROM korva_mat.item_entrada i WHERE i.sequencial_nota_entrada = nota);
END $$;
CREATE OR REPLACE FUNCTION public.korva_fis__valor_icms_substituicao_entr(nota numeric) RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN (SELECT COALESCE(SUM(i.valor_icms_st), 0) FROM korva_mat.item_entrada i WHERE i.sequencial_nota_entrada = nota);
END $$;

-- korva_mat.natureza_devolucao: the nature an incoming invoice is returned under: the
-- highest nature of its tax lines, else of its items.
CREATE OR REPLACE FUNCTION public.korva_mat__natureza_devolucao(nota numeric) RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN COALESCE((SELECT MAX(t.codigo_natureza_operacao) FROM korva_mat.tributacao_entrada t WHERE t.sequencial_nota_entrada = nota),
                    (SELECT MAX(i.codigo_natureza_operacao) FROM korva_mat.item_entrada i WHERE i.sequencial_nota_entrada = nota));
END $$;

-- korva_mat.pkg_nota_entrada.get_nota_suprimento: the session's supply-invoice mode (set by
-- set_nota_suprimento from a block); 0 until set.
CREATE OR REPLACE FUNCTION public.korva_mat__pkg_nota_entrada__get_nota_suprimento() RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN public.korva_pkg_var('korva_mat.pkg_nota_entrada.nota_suprimento', '0')::numeric;
END $$;

-- korva_mat.gerar_numero_nfe: (company, kind) the next number of the company's own NF-e of
-- that kind: one more than the last one given out for the company and kind, never below
-- one more than the highest number of its own incoming invoices (ORIGEM 'D'); taken at once
-- in korva_mat.numeracao_nfe. Without a company or kind: NULL.
CREATE OR REPLACE FUNCTION public.korva_mat__gerar_numero_nfe(p_empresa numeric, p_tipo text) RETURNS numeric
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
    v_tipo text := upper(btrim(COALESCE(p_tipo, '')));
    v_ultimo numeric;
    v_proprias numeric;
    v_numero numeric;
BEGIN
    IF p_empresa IS NULL OR v_tipo = '' THEN RETURN NULL; END IF;
    SELECT COALESCE(MAX(x.ultimo_numero), 0) INTO v_ultimo FROM korva_mat.numeracao_nfe x
     WHERE x.codigo_empresa = p_empresa AND x.tipo_nota = v_tipo;
    SELECT COALESCE(MAX(n.nota_entrada), 0) INTO v_proprias FROM korva_mat.nota_entrada n
     WHERE n.codigo_empresa = p_empresa AND n.origem = 'D';
    v_numero := greatest(v_ultimo, v_proprias) + 1;
    DELETE FROM korva_mat.numeracao_nfe x WHERE x.codigo_empresa = p_empresa AND x.tipo_nota = v_tipo;
    INSERT INTO korva_mat.numeracao_nfe (codigo_empresa, tipo_nota, ultimo_numero) VALUES (p_empresa, v_tipo, v_numero);
    RETURN v_numero;
END $$;

-- korva_mat.pkg_ordem_compra.concatena_forma_pagamento: (order number, order year) the
-- payment forms agreed for the order's purchase process with its supplier, each once, by
-- due date then form, joined by " / "; NULL when the order has none.
CREATE OR REPLACE FUNCTION public.korva_mat__pkg_ordem_compra__concatena_forma_pagamento(p_numero numeric, p_ano numeric DEFAULT NULL)
RETURNS text LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_formas text[] := '{}';
    v_forma text;
BEGIN
    FOR v_forma IN
        SELECT btrim(f.descricao::text) FROM korva_mat.ordem_compra o
          JOIN korva_mat.pagamento_compra p ON p.ano_processo = o.ano_processo AND p.numero_processo = o.numero_processo
           AND p.codigo_fornecedor = o.codigo_fornecedor
          JOIN korva_mat.forma_pagamento f ON f.id_forma_pagamento = p.id_forma_pagamento
         WHERE o.numero_ordem_compra = p_numero AND (p_ano IS NULL OR COALESCE(o.ano_ordem_compra, p_ano) = p_ano)
         ORDER BY p.data_vencimento, f.dias, f.id_forma_pagamento
    LOOP
        IF v_forma IS NOT NULL AND v_forma <> '' AND NOT v_forma = ANY (v_formas) THEN
            v_formas := v_formas || v_forma;
        END IF;
    END LOOP;
    RETURN NULLIF(array_to_string(v_formas, ' / '), '');
END $$;

-- korva_mat.pkg_nota_entrada.verificanotareferenciada: (invoice) where the accounts of the
-- invoice's financial distribution come from: 1 when it relates an incoming invoice that has
-- distribution rows; else 2 when a client's invoice (a return) relates an outgoing invoice;
-- else 0.
CREATE OR REPLACE FUNCTION public.korva_mat__pkg_nota_entrada__verificanotareferenciada(p_nota numeric) RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
BEGIN
    IF EXISTS (SELECT 1 FROM korva_mat.nota_entrada_documentos d
                WHERE d.sequencial_nota_entrada = p_nota
                  AND EXISTS (SELECT 1 FROM korva_mat.nota_entrada_custo n WHERE n.sequencial_nota_entrada = d.nota_entrada_relacionada))
    THEN RETURN 1; END IF;
    IF EXISTS (SELECT 1 FROM korva_mat.nota_entrada_documentos d
                 JOIN korva_mat.nota_entrada n ON n.sequencial_nota_entrada = d.sequencial_nota_entrada
                WHERE d.sequencial_nota_entrada = p_nota AND d.nota_saida_relacionada IS NOT NULL AND n.codigo_cliente IS NOT NULL)
    THEN RETURN 2; END IF;
    RETURN 0;
END $$;

-- korva.pkg_erro: the wording of an error message. A package error raised as "ORA-20nnn:
-- text" has the text (up to the next Oracle code) as its own; a registered wording is the
-- first of korva.mensagem_erro (lowest id) whose original text occurs in the message.
CREATE OR REPLACE FUNCTION public.korva_texto_aplicacao(p_mensagem text) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE v text := substring(COALESCE(p_mensagem, '') FROM 'ORA-20[0-9]{3}:\s*(.*)$');
BEGIN
    IF v IS NULL THEN RETURN NULL; END IF;
    v := regexp_replace(v, '\s*ORA-[0-9]{5}.*$', '');
    RETURN NULLIF(btrim(v), '');
END $$;
CREATE OR REPLACE FUNCTION public.korva_texto_registrado(p_mensagem text) RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE v text;
BEGIN
    IF p_mensagem IS NULL OR p_mensagem = '' THEN RETURN NULL; END IF;
    SELECT m.mensagem INTO v FROM korva.mensagem_erro m WHERE strpos(p_mensagem, m.texto_original) > 0 ORDER BY m.id_mensagem LIMIT 1;
    RETURN v;
END $$;
-- korva.pkg_erro.mensagem_pkg: the package error's own text, else a registered wording.
CREATE OR REPLACE FUNCTION public.korva__pkg_erro__mensagem_pkg(p_mensagem text) RETURNS text
LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN COALESCE(public.korva_texto_aplicacao(p_mensagem), public.korva_texto_registrado(p_mensagem));
END $$;
-- korva.pkg_erro.mensagem_erro: a registered wording, else the package error's own text,
-- else the message itself.
CREATE OR REPLACE FUNCTION public.korva__pkg_erro__mensagem_erro(p_mensagem text) RETURNS text
LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN COALESCE(public.korva_texto_registrado(p_mensagem), public.korva_texto_aplicacao(p_mensagem), NULLIF(p_mensagem, ''));
END $$;

-- korva_fin.pkg_titulo_pagar.valorcompensacaoadiantamento: (title) the part of an advance
-- already used; the offsets live in korva_mat.vencimentos_nota, which the callers add: 0.
CREATE OR REPLACE FUNCTION public.korva_fin__pkg_titulo_pagar__valorcompensacaoadiantamento(p_titulo numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$ SELECT 0::numeric $$;

-- korva_fin.pkg_adiantamento_fornecedor.valor_ressarcimento: (advance) over the receivable
-- titles raised to reimburse it, each title's value less its open value today; 0 without any.
CREATE OR REPLACE FUNCTION public.korva_fin__pkg_adiantamento_fornecedor__valor_ressarcimento(p_adiantamento numeric) RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN (SELECT COALESCE(SUM(r.valor - COALESCE(public.korva_fin__pkg_titulo_receber__valor_aberto(r.sequencial_titulo_receber,
                                                                                                      localtimestamp(0)), 0)), 0)
              FROM korva_fin.adiantamento_resarcimento a
              JOIN korva_fin.titulo_receber r ON r.sequencial_titulo_receber = a.sequencial_titulo_receber
             WHERE a.id_adiantamento_fornecedor = p_adiantamento);
END $$;

-- korva_fin.procura_conta_empenho: (commitment, company, cost object) the commitment's own
-- account; null when it has none.
CREATE OR REPLACE FUNCTION public.korva_fin__procura_conta_empenho(p_empenho numeric, p_empresa numeric DEFAULT NULL,
                                                                   p_objeto numeric DEFAULT NULL) RETURNS text
LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN (SELECT e.codigo_conta_contabil::text FROM korva_ger.empenho e WHERE e.codigo_empenho = p_empenho);
END $$;
CREATE OR REPLACE FUNCTION public.korva_fin__procura_conta_empenho(p_empenho text, p_empresa numeric DEFAULT NULL,
                                                                   p_objeto numeric DEFAULT NULL) RETURNS text
LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN (SELECT e.codigo_conta_contabil::text FROM korva_ger.empenho e WHERE e.codigo_empenho::text = btrim(p_empenho));
END $$;

-- korva_mat.pkg_ordem_compra_entregue.concatena_ordem_compra: (invoice) the numbers of the
-- purchase orders the invoice delivered, ascending, joined by ", "; null without one.
CREATE OR REPLACE FUNCTION public.korva_mat__pkg_ordem_compra_entregue__concatena_ordem_compra(p_nota numeric) RETURNS text
LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN (SELECT string_agg(x.numero::text, ', ' ORDER BY x.numero) FROM (
              SELECT DISTINCT trunc(o.numero_ordem_compra) numero FROM korva_mat.ordem_compra_entregue o
               WHERE o.sequencial_nota_entrada = p_nota AND o.numero_ordem_compra IS NOT NULL) x);
END $$;

-- korva_nfe.pkg_nota_fiscal.linha_digitavel_nota: the typed line of the outgoing note's
-- boleto; none before the document manager registers a boleto.
CREATE OR REPLACE FUNCTION public.korva_nfe__pkg_nota_fiscal__linha_digitavel_nota(p_nota numeric) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT NULL::text $$;

-- korva_pdv.datavigencianotatecnica: (note, company, model, version, environment) the date
-- from which the technical note's version is in force for the model, in production ('P') or
-- homologation; null when the note is not registered. The company does not change the date.
DROP FUNCTION IF EXISTS public.korva_pdv__datavigencianotatecnica(text, text, text, text, text);
CREATE OR REPLACE FUNCTION public.korva_pdv__datavigencianotatecnica(p_nota text, p_empresa text DEFAULT NULL,
                                                                     p_modelo text DEFAULT NULL, p_versao text DEFAULT NULL,
                                                                     p_ambiente text DEFAULT NULL)
RETURNS timestamp LANGUAGE plpgsql STABLE AS $$
DECLARE v_ambiente text := upper(btrim(COALESCE(p_ambiente, '')));
BEGIN
    RETURN (SELECT MAX(CASE WHEN v_ambiente = 'P' THEN v.data_producao ELSE v.data_homologacao END)
              FROM korva_pdv.nota_tecnica_vigencia v
             WHERE v.nota_tecnica = p_nota AND v.versao = p_versao AND v.modelo = COALESCE(NULLIF(p_modelo, ''), '55'));
END $$;
-- The same with the company as a number, as the statements pass a company's code.
CREATE OR REPLACE FUNCTION public.korva_pdv__datavigencianotatecnica(p_nota text, p_empresa numeric,
                                                                     p_modelo text DEFAULT NULL, p_versao text DEFAULT NULL,
                                                                     p_ambiente text DEFAULT NULL)
RETURNS timestamp LANGUAGE sql STABLE AS $$
    SELECT public.korva_pdv__datavigencianotatecnica(p_nota, p_empresa::text, p_modelo, p_versao, p_ambiente)
$$;

-- korva_pdv.format_valor_nfce: (amount, decimals) the amount with that many decimals (2 when
-- not given), rounded half away from zero, a full stop as the separator, no grouping; a text
-- amount may carry a comma; null for null or blank.
CREATE OR REPLACE FUNCTION public.korva_pdv__format_valor_nfce(p_valor numeric, p_casas numeric DEFAULT NULL) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF p_valor IS NULL THEN RETURN NULL; END IF;
    RETURN round(p_valor, COALESCE(p_casas, 2)::integer)::text;
END $$;
CREATE OR REPLACE FUNCTION public.korva_pdv__format_valor_nfce(p_valor text, p_casas numeric DEFAULT NULL) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF btrim(COALESCE(p_valor, '')) = '' THEN RETURN NULL; END IF;
    RETURN public.korva_pdv__format_valor_nfce(replace(btrim(p_valor), ',', '.')::numeric, p_casas);
END $$;

-- The point of sale's date and time read from a text: ISO (with or without the T, or only
-- the date) or dd/mm/yyyy with an optional hh:mi:ss.
CREATE OR REPLACE FUNCTION public.korva_pdv__data_pdv(p_data text) RETURNS timestamp
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE t text := btrim(COALESCE(p_data, ''));
BEGIN
    IF t = '' THEN RETURN NULL; END IF;
    IF t ~ '^[0-9]{2}/[0-9]{2}/[0-9]{4}' THEN
        RETURN CASE WHEN length(t) > 10 THEN to_timestamp(t, 'DD/MM/YYYY HH24:MI:SS')::timestamp
                    ELSE to_timestamp(t, 'DD/MM/YYYY')::timestamp END;
    END IF;
    RETURN replace(t, 'T', ' ')::timestamp;
END $$;

-- korva_pdv.format_date_nfce: the emission date and time as the NFC-e writes it, with the
-- offset of Brasília (2026-12-17T10:15:00-03:00); null for null.
CREATE OR REPLACE FUNCTION public.korva_pdv__format_date_nfce(p_data timestamp) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF p_data IS NULL THEN RETURN NULL; END IF;
    RETURN to_char(p_data, 'YYYY-MM-DD"T"HH24:MI:SS') || '-03:00';
END $$;
CREATE OR REPLACE FUNCTION public.korva_pdv__format_date_nfce(p_data text) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    RETURN public.korva_pdv__format_date_nfce(public.korva_pdv__data_pdv(p_data));
END $$;

-- korva_pdv.format_date_pdv: a date and time written as dd/mm/yyyy hh:mi:ss (or ISO) read
-- back as a date; null for null or blank.
CREATE OR REPLACE FUNCTION public.korva_pdv__format_date_pdv(p_data timestamp) RETURNS timestamp
LANGUAGE sql IMMUTABLE AS $$ SELECT p_data $$;
CREATE OR REPLACE FUNCTION public.korva_pdv__format_date_pdv(p_data text) RETURNS timestamp
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    RETURN public.korva_pdv__data_pdv(p_data);
END $$;

-- korva_pdv.so_numero: the digits of a text, in order; null when it has none.
CREATE OR REPLACE FUNCTION public.korva_pdv__so_numero(p_texto text) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    RETURN NULLIF(regexp_replace(COALESCE(p_texto, ''), '[^0-9]', '', 'g'), '');
END $$;
CREATE OR REPLACE FUNCTION public.korva_pdv__so_numero(p_valor numeric) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    RETURN public.korva_pdv__so_numero(korva_ora.ora_txt(p_valor));
END $$;

-- korva_pdv.descricao_situacao: the wording of a coupon's situation letter; null for any
-- other letter.
CREATE OR REPLACE FUNCTION public.korva_pdv__descricao_situacao(p_situacao text) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    RETURN CASE upper(btrim(COALESCE(p_situacao, ''))) WHEN 'D' THEN 'Em Digitação' WHEN 'P' THEN 'Processamento'
                WHEN 'A' THEN 'Autorizada' WHEN 'G' THEN 'Denegada' WHEN 'C' THEN 'Cancelada' WHEN 'R' THEN 'Rejeitada' END;
END $$;

-- korva_pdv.retorna_forma_pgto_nfce: (coupon) the payment indicator of layout 3.10: '0' when
-- every receipt is in cash (or there is none), '1' otherwise.
CREATE OR REPLACE FUNCTION public.korva_pdv__retorna_forma_pgto_nfce(p_cupom numeric) RETURNS text
LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN CASE WHEN EXISTS (SELECT 1 FROM korva_pdv.cupom_recebimento r
                               JOIN korva_pdv.forma_pagamento f ON f.id_forma_pagamento = r.id_forma_pagamento
                              WHERE r.id_cupom = p_cupom AND COALESCE(f.codigo_forma_pgto_sefaz, '99') <> '01')
                THEN '1' ELSE '0' END;
END $$;

-- korva_ven.pkg_conta_corrente_produto.quantidade_convertida: (product, quantity) the
-- quantity in the stock unit of the product's material: as it is in the material's own unit,
-- else times quantidade_caixa (1 when not set); an unknown product keeps the quantity.
CREATE OR REPLACE FUNCTION public.korva_ven__pkg_conta_corrente_produto__quantidade_convertida(p_produto numeric, p_quantidade numeric)
RETURNS numeric LANGUAGE plpgsql STABLE AS $$
DECLARE
    r record;
    q numeric := COALESCE(p_quantidade, 0);
BEGIN
    SELECT p.codigo_unidade_medida un_produto, m.codigo_unidade_medida un_material, p.quantidade_caixa caixa INTO r
      FROM korva_ven.produto p LEFT JOIN korva_mat.material m ON m.codigo_material = p.codigo_material
     WHERE p.sequencial_produto = p_produto;
    IF NOT FOUND THEN RETURN q; END IF;
    IF COALESCE(r.un_produto, '') = COALESCE(r.un_material, '') THEN RETURN q; END IF;
    RETURN q * CASE WHEN COALESCE(r.caixa, 0) > 0 THEN r.caixa ELSE 1 END;
END $$;

-- korva_ven.pkg_pedido.busca_valor_pre_autorizacao: (order) the order's lines, each its
-- weight (the quantity when it has none) times its unit price, plus the order's surcharge
-- percentage, rounded to the cent; null for an order without lines.
CREATE OR REPLACE FUNCTION public.korva_ven__pkg_pedido__busca_valor_pre_autorizacao(p_pedido numeric) RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN (SELECT round(SUM(COALESCE(CASE WHEN COALESCE(i.quantidade_peso, 0) = 0 THEN i.quantidade ELSE i.quantidade_peso END, 0)
                             * COALESCE(i.valor_unitario, 0)) * (1 + COALESCE(MAX(p.perc_acresc_pre_autorizado), 0) / 100), 2)
              FROM korva_ven.item_pedido i JOIN korva_ven.pedido p ON p.sequencial_pedido = i.sequencial_pedido
             WHERE i.sequencial_pedido = trunc(p_pedido));
END $$;

-- korva_mat.calcula_valor_unitario: (invoice, material, invoice discount, products total) over
-- the invoice's items of the material, the item total plus its expenses, freight and ST,
-- less its discount share and the ICMS and IPI it credits; the discount share is the item's
-- DESCONTO_NOTA, else total x discount / products total (in cents) when both are above 0.
CREATE OR REPLACE FUNCTION public.korva_mat__calcula_valor_unitario(p_nota numeric, p_material numeric,
                                                                    p_descontos numeric DEFAULT 0, p_produtos numeric DEFAULT 0)
RETURNS numeric LANGUAGE plpgsql STABLE AS $$
DECLARE
    r record;
    v_custo numeric := 0;
    v_desconto numeric;
    v_descontos numeric := COALESCE(p_descontos, 0);
    v_produtos numeric := COALESCE(p_produtos, 0);
BEGIN
    FOR r IN SELECT COALESCE(i.valor_total, 0) total, i.desconto_nota, COALESCE(i.despesas_acessorias, 0) despesas,
                    COALESCE(i.valor_frete, 0) frete, COALESCE(i.valor_icms_st, 0) st,
                    CASE WHEN i.credita_icms = 1 THEN COALESCE(i.valor_icms_nfe, 0) ELSE 0 END icms,
                    CASE WHEN i.credita_ipi = 1 THEN COALESCE(i.valor_ipi, 0) ELSE 0 END ipi
               FROM korva_mat.item_entrada i WHERE i.sequencial_nota_entrada = p_nota AND i.codigo_material = p_material
    LOOP
        v_desconto := COALESCE(r.desconto_nota, 0);
        IF r.desconto_nota IS NULL AND v_descontos > 0 AND v_produtos > 0 THEN
            v_desconto := round(r.total * v_descontos / v_produtos, 2);
        END IF;
        v_custo := v_custo + r.total - v_desconto + r.despesas + r.frete + r.st - r.icms - r.ipi;
    END LOOP;
    RETURN round(v_custo, 2);
END $$;

-- korva_mat.pkg_conta_corrente_estoque.quantidade_convertida: (material, quantity, unit) the
-- quantity times the unit's factor of korva_mat.material_unidade_compra (1 for the stock unit
-- and a unit without a factor); 0 for a material that does not exist.
CREATE OR REPLACE FUNCTION public.korva_mat__pkg_conta_corrente_estoque__quantidade_convertida(p_material numeric, p_quantidade numeric,
                                                                                               p_unidade text)
RETURNS numeric LANGUAGE plpgsql STABLE AS $$
DECLARE v_fator numeric;
BEGIN
    IF NOT EXISTS (SELECT 1 FROM korva_mat.material m WHERE m.codigo_material = p_material) THEN RETURN 0; END IF;
    SELECT u.fator_conversao INTO v_fator FROM korva_mat.material_unidade_compra u
     WHERE u.codigo_material = p_material AND u.codigo_unidade_medida = p_unidade;
    RETURN COALESCE(p_quantidade, 0) * COALESCE(v_fator, 1);
END $$;

-- korva_mat.composicao_virtual: 1 when the material is a virtual composition.
CREATE OR REPLACE FUNCTION public.korva_mat__composicao_virtual(p_material numeric) RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN COALESCE((SELECT COALESCE(m.composicao_virtual, 0) FROM korva_mat.material m WHERE m.codigo_material = p_material), 0);
END $$;

-- korva_mat.chave_acesso_nfe: (invoice, kind) the 44-digit access key of an invoice the
-- company issues, kind 'S' outgoing, else incoming: state of the company, year and month of
-- issue, company CNPJ, model 55, series (3), number (9), emission form 1, the sequence number
-- as the numeric code (8) and the modulo-11 check digit. A stored key of an incoming invoice
-- is returned as it is.
CREATE OR REPLACE FUNCTION public.korva_mat__chave_acesso_nfe(p_nota numeric, p_tipo text) RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
    r record;
    v_serie text;
    v_chave text;
    v_soma integer := 0;
    v_peso integer := 2;
    v_resto integer;
BEGIN
    IF upper(btrim(COALESCE(p_tipo, ''))) = 'S' THEN
        SELECT e.uf, n.data_emissao, e.cgc, n.serie, n.nota_saida numero, NULL::text guardada INTO r
          FROM korva_mat.nota_saida n JOIN korva_fis.empresa e ON e.codigo_empresa = n.codigo_empresa
         WHERE n.sequencial_nota_saida = p_nota;
    ELSE
        SELECT e.uf, n.data_emissao, e.cgc, n.serie, n.nota_entrada numero, n.chave_acesso_nfe::text guardada INTO r
          FROM korva_mat.nota_entrada n JOIN korva_fis.empresa e ON e.codigo_empresa = n.codigo_empresa
         WHERE n.sequencial_nota_entrada = p_nota;
    END IF;
    IF NOT FOUND THEN RETURN NULL; END IF;
    IF length(btrim(COALESCE(r.guardada, ''))) = 44 THEN RETURN btrim(r.guardada); END IF;
    v_serie := regexp_replace(COALESCE(r.serie::text, ''), '[^0-9]', '', 'g');
    IF v_serie = '' THEN v_serie := '1'; END IF;
    v_chave := lpad(COALESCE(public.korva__codigo_uf_ibge(r.uf::text), 0)::text, 2, '0')
               || COALESCE(to_char(r.data_emissao, 'YYMM'), '0000')
               || right(lpad(regexp_replace(COALESCE(r.cgc::text, ''), '[^0-9]', '', 'g'), 14, '0'), 14) || '55'
               || right(lpad(v_serie, 3, '0'), 3) || right(lpad(trunc(COALESCE(r.numero, 0))::text, 9, '0'), 9)
               || '1' || right(lpad(trunc(p_nota)::text, 8, '0'), 8);
    FOR k IN REVERSE length(v_chave)..1 LOOP
        v_soma := v_soma + substr(v_chave, k, 1)::integer * v_peso;
        v_peso := CASE WHEN v_peso = 9 THEN 2 ELSE v_peso + 1 END;
    END LOOP;
    v_resto := v_soma % 11;
    RETURN v_chave || CASE WHEN v_resto < 2 THEN 0 ELSE 11 - v_resto END;
END $$;

-- korva.extenso: (value) the amount in Portuguese words, reais and centavos, as cheques and
-- duplicatas print it: a group of thousands joins the one before it with " e " when it is
-- under a hundred or a round hundred, else with ", "; a round million takes "de reais";
-- null gives null.
CREATE OR REPLACE FUNCTION public.korva_centena_extenso(n integer) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    unidades text[] := ARRAY['um', 'dois', 'três', 'quatro', 'cinco', 'seis', 'sete', 'oito', 'nove', 'dez', 'onze', 'doze', 'treze',
                             'quatorze', 'quinze', 'dezesseis', 'dezessete', 'dezoito', 'dezenove'];
    dezenas text[] := ARRAY['', 'vinte', 'trinta', 'quarenta', 'cinquenta', 'sessenta', 'setenta', 'oitenta', 'noventa'];
    centenas text[] := ARRAY['cento', 'duzentos', 'trezentos', 'quatrocentos', 'quinhentos', 'seiscentos', 'setecentos',
                             'oitocentos', 'novecentos'];
    partes text[] := '{}';
    resto integer := n % 100;
BEGIN
    IF n = 100 THEN RETURN 'cem'; END IF;
    IF n >= 100 THEN partes := partes || centenas[n / 100]; END IF;
    IF resto >= 20 THEN
        partes := partes || dezenas[resto / 10];
        IF resto % 10 > 0 THEN partes := partes || unidades[resto % 10]; END IF;
    ELSIF resto > 0 THEN
        partes := partes || unidades[resto];
    END IF;
    RETURN array_to_string(partes, ' e ');
END $$;

CREATE OR REPLACE FUNCTION public.korva_inteiro_extenso(n bigint) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    grupos bigint[] := ARRAY[1000000000, 1000000, 1000, 1];
    singulares text[] := ARRAY['bilhão', 'milhão', 'mil', ''];
    plurais text[] := ARRAY['bilhões', 'milhões', 'mil', ''];
    partes text[] := '{}';
    valores integer[] := '{}';
    q integer;
    texto text;
    r text;
BEGIN
    IF n = 0 THEN RETURN 'zero'; END IF;
    FOR g IN 1..4 LOOP
        q := (n / grupos[g])::integer;
        n := n % grupos[g];
        CONTINUE WHEN q = 0;
        texto := CASE WHEN grupos[g] = 1000 AND q = 1 THEN '' ELSE public.korva_centena_extenso(q) END;
        IF grupos[g] > 1 THEN
            texto := CASE WHEN texto = '' THEN '' ELSE texto || ' ' END || CASE WHEN q = 1 THEN singulares[g] ELSE plurais[g] END;
        END IF;
        partes := partes || texto;
        valores := valores || q;
    END LOOP;
    r := partes[1];
    FOR i IN 2..coalesce(array_length(partes, 1), 1) LOOP
        r := r || CASE WHEN valores[i] < 100 OR valores[i] % 100 = 0 THEN ' e ' ELSE ', ' END || partes[i];
    END LOOP;
    RETURN r;
END $$;

CREATE OR REPLACE FUNCTION public.korva__extenso(p_valor numeric) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    v_total bigint;
    v_inteiro bigint;
    v_centavos integer;
    r text := '';
BEGIN
    IF p_valor IS NULL THEN RETURN NULL; END IF;
    v_total := round(abs(p_valor) * 100)::bigint;
    v_inteiro := v_total / 100;
    v_centavos := (v_total % 100)::integer;
    IF v_inteiro > 0 THEN
        r := public.korva_inteiro_extenso(v_inteiro)
             || CASE WHEN v_inteiro >= 1000000 AND v_inteiro % 1000000 = 0 THEN ' de reais'
                     WHEN v_inteiro = 1 THEN ' real' ELSE ' reais' END;
    END IF;
    IF v_centavos > 0 THEN
        IF r <> '' THEN r := r || ' e '; END IF;
        r := r || public.korva_centena_extenso(v_centavos) || CASE WHEN v_centavos = 1 THEN ' centavo' ELSE ' centavos' END;
    END IF;
    RETURN CASE WHEN r = '' THEN 'zero real' ELSE r END;
END $$;

-- korva.extenso_espanhol: (value) the amount in Spanish words: the whole part in words (the
-- long scale, "mil millones" for a thousand million; "un" before "mil" and "millón"), then,
-- with cents, " con NN/100"; the sign is dropped; null gives null.
CREATE OR REPLACE FUNCTION public.korva_centena_espanhol(n integer, apocope boolean) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    unidades text[] := ARRAY['uno', 'dos', 'tres', 'cuatro', 'cinco', 'seis', 'siete', 'ocho', 'nueve', 'diez', 'once', 'doce',
                             'trece', 'catorce', 'quince', 'dieciséis', 'diecisiete', 'dieciocho', 'diecinueve', 'veinte',
                             'veintiuno', 'veintidós', 'veintitrés', 'veinticuatro', 'veinticinco', 'veintiséis', 'veintisiete',
                             'veintiocho', 'veintinueve'];
    dezenas text[] := ARRAY['', '', 'treinta', 'cuarenta', 'cincuenta', 'sesenta', 'setenta', 'ochenta', 'noventa'];
    centenas text[] := ARRAY['ciento', 'doscientos', 'trescientos', 'cuatrocientos', 'quinientos', 'seiscientos', 'setecientos',
                             'ochocientos', 'novecientos'];
    partes text[] := '{}';
    resto integer := n % 100;
    t text;
BEGIN
    IF n = 100 THEN RETURN 'cien'; END IF;
    IF n >= 100 THEN partes := partes || centenas[n / 100]; END IF;
    IF resto >= 30 THEN
        partes := partes || (dezenas[resto / 10] || CASE WHEN resto % 10 > 0 THEN ' y ' || unidades[resto % 10] ELSE '' END);
    ELSIF resto > 0 THEN
        partes := partes || unidades[resto];
    END IF;
    t := array_to_string(partes, ' ');
    IF apocope THEN
        IF t LIKE '%veintiuno' THEN
            t := left(t, length(t) - 3) || 'ún';
        ELSIF t LIKE '%uno' THEN
            t := left(t, length(t) - 1);
        END IF;
    END IF;
    RETURN t;
END $$;

CREATE OR REPLACE FUNCTION public.korva_inteiro_espanhol(n bigint, apocope boolean) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    milhoes bigint := n / 1000000;
    resto bigint := n % 1000000;
    milhares integer := (resto / 1000)::integer;
    unidades integer := (resto % 1000)::integer;
    t text := '';
BEGIN
    IF n = 0 THEN RETURN 'cero'; END IF;
    IF milhoes > 0 THEN
        t := CASE WHEN milhoes = 1 THEN 'un millón' ELSE public.korva_inteiro_espanhol(milhoes, true) || ' millones' END;
    END IF;
    IF milhares > 0 THEN
        t := t || CASE WHEN t = '' THEN '' ELSE ' ' END
               || CASE WHEN milhares = 1 THEN 'mil' ELSE public.korva_centena_espanhol(milhares, true) || ' mil' END;
    END IF;
    IF unidades > 0 THEN
        t := t || CASE WHEN t = '' THEN '' ELSE ' ' END || public.korva_centena_espanhol(unidades, apocope);
    END IF;
    RETURN t;
END $$;

CREATE OR REPLACE FUNCTION public.korva__extenso_espanhol(p_valor numeric) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    v_total bigint;
BEGIN
    IF p_valor IS NULL THEN RETURN NULL; END IF;
    v_total := round(abs(p_valor) * 100)::bigint;
    RETURN public.korva_inteiro_espanhol(v_total / 100, false)
           || CASE WHEN v_total % 100 > 0 THEN ' con ' || lpad((v_total % 100)::text, 2, '0') || '/100' ELSE '' END;
END $$;

-- korva.extenso_ingles: (value) the amount in English words: the whole part in words (the
-- short scale, "forty-two", "one hundred five"), then, with cents, " and NN/100"; the sign is
-- dropped; null gives null.
CREATE OR REPLACE FUNCTION public.korva_centena_ingles(n integer) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    unidades text[] := ARRAY['one', 'two', 'three', 'four', 'five', 'six', 'seven', 'eight', 'nine', 'ten', 'eleven', 'twelve',
                             'thirteen', 'fourteen', 'fifteen', 'sixteen', 'seventeen', 'eighteen', 'nineteen'];
    dezenas text[] := ARRAY['', 'twenty', 'thirty', 'forty', 'fifty', 'sixty', 'seventy', 'eighty', 'ninety'];
    partes text[] := '{}';
    resto integer := n % 100;
BEGIN
    IF n >= 100 THEN partes := partes || (unidades[n / 100] || ' hundred'); END IF;
    IF resto >= 20 THEN
        partes := partes || (dezenas[resto / 10] || CASE WHEN resto % 10 > 0 THEN '-' || unidades[resto % 10] ELSE '' END);
    ELSIF resto > 0 THEN
        partes := partes || unidades[resto];
    END IF;
    RETURN array_to_string(partes, ' ');
END $$;

CREATE OR REPLACE FUNCTION public.korva_inteiro_ingles(n bigint) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    escalas bigint[] := ARRAY[1000000000000, 1000000000, 1000000, 1000, 1];
    nomes text[] := ARRAY[' trillion', ' billion', ' million', ' thousand', ''];
    partes text[] := '{}';
    q bigint;
BEGIN
    IF n = 0 THEN RETURN 'zero'; END IF;
    FOR g IN 1..5 LOOP
        q := n / escalas[g];
        n := n % escalas[g];
        CONTINUE WHEN q = 0;
        partes := partes || (CASE WHEN q >= 1000 THEN public.korva_inteiro_ingles(q) ELSE public.korva_centena_ingles(q::integer) END
                             || nomes[g]);
    END LOOP;
    RETURN array_to_string(partes, ' ');
END $$;

CREATE OR REPLACE FUNCTION public.korva__extenso_ingles(p_valor numeric) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    v_total bigint;
BEGIN
    IF p_valor IS NULL THEN RETURN NULL; END IF;
    v_total := round(abs(p_valor) * 100)::bigint;
    RETURN public.korva_inteiro_ingles(v_total / 100)
           || CASE WHEN v_total % 100 > 0 THEN ' and ' || lpad((v_total % 100)::text, 2, '0') || '/100' ELSE '' END;
END $$;

-- korva_fis.pkg_comprovante_retencao_iva.retorna_titulos_comprovante: (relationship) the
-- titles a VAT-withholding receipt covers, their numbers in the order of the titles' keys
-- joined with ", "; null without titles.
CREATE OR REPLACE FUNCTION public.korva_fis__pkg_comprovante_retencao_iva__retorna_titulos_comprovante(relacionamento numeric)
RETURNS text LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN (SELECT string_agg(t.numero_titulo::text, ', ' ORDER BY t.sequencial_titulo_pagar)
              FROM korva_fis.comprovante_retencao_iva_tit r
              JOIN korva_fin.titulo_pagar t ON t.sequencial_titulo_pagar = r.sequencial_titulo_pagar
             WHERE r.id_relacionamento_retencao_iva = relacionamento);
END $$;

-- The columns of the business tables, by owner and table, as the data dictionary lists them
-- (the schema file's own definition reads the embedded file's catalogue).
CREATE OR REPLACE VIEW public.all_tab_columns AS
  SELECT UPPER(c.table_schema::text) owner, UPPER(c.table_name::text) table_name, UPPER(c.column_name::text) column_name,
         c.ordinal_position::numeric column_id
    FROM information_schema.columns c
   WHERE c.table_schema::text LIKE 'korva%' AND c.table_schema::text <> 'korva_ora';

-- The version of these routines in this database: raised with every change of this file.
CREATE OR REPLACE FUNCTION public.korva_rotinas_versao() RETURNS integer
LANGUAGE sql IMMUTABLE AS $$ SELECT 17 $$;
