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
