-- What an invoice's title reads of the sales orders of its occurrence bulletin: the order's
-- payment condition and the contractual discount of its items.
ALTER TABLE korva_ven.pedido ADD (id_condicao_pagamento NUMBER(10));
ALTER TABLE korva_ven.item_pedido ADD (desconto_contratual NUMBER(7,4) DEFAULT 0);
