-- Version 5, from version 4: the account of a commitment's cost line for one company and cost
-- object (korva_ger.empenho_conta), which the invoice's distribution proposes when the
-- commitment has no account of its own. Described in its schema file.

ALTER TABLE korva_ger.empenho_conta ADD (codigo_conta_contabil NUMBER(10));
