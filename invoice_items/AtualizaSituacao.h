#pragma once
// What a call of the situation check may overwrite (all false: only the situation's own
// consequences, the shares of the invoice discount and expenses and the ICMS rate).
struct AtualizaSituacao {
    bool pergunta = false;
    bool atualiza_base = false;             // the ICMS base, even when it is not 0
    bool atualiza_valor_imposto = false;    // VALOR_ICMS_NFE
    bool atualiza_base_ipi = false;
    bool atualiza_valor_ipi = false;
    bool atualiza_base_pis_cofins = false;
    bool atualiza_base_iss = false;
    bool atualiza_valor_pis = false;
    bool atualiza_valor_cofins = false;     // and the COFINS base from the PIS base
    bool atualiza_valor_iss = false;
    bool atualiza_valor_desoneracao = false;
};
