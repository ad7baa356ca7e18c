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

-- The columns of the business tables, by owner and table, as the data dictionary lists them
-- (the schema file's own definition reads the embedded file's catalogue).
CREATE OR REPLACE VIEW public.all_tab_columns AS
  SELECT UPPER(c.table_schema::text) owner, UPPER(c.table_name::text) table_name, UPPER(c.column_name::text) column_name,
         c.ordinal_position::numeric column_id
    FROM information_schema.columns c
   WHERE c.table_schema::text LIKE 'korva%' AND c.table_schema::text <> 'korva_ora';

-- The version of these routines in this database: raised with every change of this file.
CREATE OR REPLACE FUNCTION public.korva_rotinas_versao() RETURNS integer
LANGUAGE sql IMMUTABLE AS $$ SELECT 1 $$;
