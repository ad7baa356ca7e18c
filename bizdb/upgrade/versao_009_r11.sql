-- Version 9, from version 8: an integration API is called whenever it has an address. The APIs
-- an earlier version kept switched off (ativa = 0) lose their address, so that they stay
-- uncalled until an administrator gives them one again.

UPDATE korva_mat.integracao_api SET url = NULL WHERE ativa = 0;
