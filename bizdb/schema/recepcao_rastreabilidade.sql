-- Slaughter date and plant (SIF) of a product received at the gate from another plant: the
-- traceability report of a plant that debones bought raw material takes them for the boxes
-- made of that received batch (unless the batch carries its own slaughter date).
ALTER TABLE korva_ven.item_recepcao_produto ADD (data_abate DATE, sif VARCHAR2(10));
