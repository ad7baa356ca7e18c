-- Version 9, from version 8: the inspection number of a production table's product
-- (korva_pcp.item_tabela_pcp.sif), which a shipped box shows before its entry batch's, and the
-- checkout's reason of a card transaction (korva_ven.historico_transacao_cartao.motivo).
-- Described in their schema files.

ALTER TABLE korva_pcp.item_tabela_pcp ADD (sif VARCHAR2(10));
ALTER TABLE korva_ven.historico_transacao_cartao ADD (motivo VARCHAR2(500));
