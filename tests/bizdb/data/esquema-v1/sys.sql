-- The data-dictionary views Oracle keeps in SYS that the screens read: ALL_TAB_COLUMNS (the
-- columns of the business tables) and ALL_USERS (the database users).

-- The columns of the business tables, by owner and table, as the data dictionary lists them
-- (the field editor of the boleto layout offers and checks the columns of
-- korva_fin.titulo_pagar_modalidade through it).
CREATE VIEW all_tab_columns AS
  SELECT UPPER(SUBSTR(m.name, 1, INSTR(m.name, '.') - 1)) owner, UPPER(SUBSTR(m.name, INSTR(m.name, '.') + 1)) table_name,
         UPPER(p.name) column_name, p.cid + 1 column_id
    FROM sqlite_master m, pragma_table_info(m.name) p
   WHERE m.type = 'table' AND INSTR(m.name, '.') > 0;

-- The database's users, as Oracle's dictionary view lists them.
CREATE VIEW all_users AS SELECT UPPER(name) username, user_id FROM ora_user;
